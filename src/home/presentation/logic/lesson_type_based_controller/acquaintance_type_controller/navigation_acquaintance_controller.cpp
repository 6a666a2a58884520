/*
 * Runs the navigation-key lesson on the shared acquaintance flow, with the expected input read as
 * stored. The controller passes itself as the key policy, so double presses come to it first.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/navigation_acquaintance_controller.h"

#include "core/util/input_flags.h"

#include <utility>

NavigationAcquaintanceController::NavigationAcquaintanceController(
    const UseCases& useCases, QObject* parent)
    : AcquaintanceController(typeCounters(), useCases,
        lessonTraits(), LessonPolicies {.judge = &expectedKey(ExpectedInputReading::asStored), .keys = this}, parent)
{
    // The block is kept in InputFlags, outside this object, so one left over from before would
    // carry into this lesson. It is lifted before init() starts the lesson.
    InputFlags::unblockKeyboard();
    init();
}

LessonCounters& NavigationAcquaintanceController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

LessonRunnerTraits NavigationAcquaintanceController::lessonTraits()
{
    LessonRunnerTraits traits = restingFamilyTraits();
    traits.spokenFeedbackClosesAtOnce = true;
    traits.keySoundFailureLog = QStringLiteral(
        "Exception accur in playing charcater audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller");
    return traits;
}

// True means the press is taken here; for any other key the answer is false.
bool NavigationAcquaintanceController::takesDoublePress(const QString& code)
{
    // A double F4 does not leave this lesson.
    return code == QLatin1String("4294969348");
}
