/*
 * Sets up the lesson on editing keys as the shared acquaintance flow with a few settings changed.
 * The constructor hands the base this lesson's counters, its traits and an expected-key judge,
 * then starts the lesson with init(). Counters and traits come from static functions because the
 * base is built before this class is.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_editing_acquaintance_controller.h"

#include <utility>

CharacterEditingAcquaintanceController::CharacterEditingAcquaintanceController(
    const UseCases& useCases, QObject* parent)
    : AcquaintanceController(typeCounters(), useCases,
        lessonTraits(), LessonPolicies {.judge = &expectedKey()}, parent)
{
    init();
}

LessonCounters& CharacterEditingAcquaintanceController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

LessonRunnerTraits CharacterEditingAcquaintanceController::lessonTraits()
{
    LessonRunnerTraits traits = restingFamilyTraits();
    traits.feedbackFailure = FeedbackFailure::afterSpokenMessage;
    // Left and Right arrow.
    traits.silentRightKeys = {QStringLiteral("4294968066"), QStringLiteral("4294968067")};
    traits.keySoundInCharacterLocale = false;
    traits.keySoundFailureLog = QStringLiteral(
        "Exception accur in playing charcater audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller");
    return traits;
}
