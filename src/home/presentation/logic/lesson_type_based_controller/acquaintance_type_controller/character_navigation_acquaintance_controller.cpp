/*
 * Runs the cursor-key lesson on the shared acquaintance flow, changing two of the resting traits
 * and adding no behaviour of its own. The constructor passes counters, traits and the expected-key
 * judge to the base, and init() then starts the lesson.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_navigation_acquaintance_controller.h"

#include <utility>

CharacterNavigationAcquaintanceController::CharacterNavigationAcquaintanceController(
    const UseCases& useCases, QObject* parent)
    : AcquaintanceController(typeCounters(), useCases,
        lessonTraits(), LessonPolicies {.judge = &expectedKey()}, parent)
{
    init();
}

LessonCounters& CharacterNavigationAcquaintanceController::typeCounters()
{
    // Shared by every instance of this class, so two live controllers would count together.
    static LessonCounters counters;
    return counters;
}

LessonRunnerTraits CharacterNavigationAcquaintanceController::lessonTraits()
{
    LessonRunnerTraits traits = restingFamilyTraits();
    traits.feedbackFailure = FeedbackFailure::afterSpokenMessage;
    traits.idleTimerAtAdvance = false;
    return traits;
}
