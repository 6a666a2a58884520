/*
 * Runs the word-navigation lesson, in which a sub-task may ask for the Control key itself.
 * alsoJudges() admits a release of Control for such a sub-task, and judge() then accepts the left
 * or the right one. Other sub-tasks go to the shared expected-key judge, which reads the input in
 * lower case.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/word_navigation_acquaintance_controller.h"

#include <utility>

namespace {

const QString controlLeftCode = QStringLiteral("8589934848");
const QString controlRightCode = QStringLiteral("8589934849");
const QString control = QStringLiteral("control");

bool isControl(const QString& code)
{
    return code == controlLeftCode || code == controlRightCode;
}

} // namespace

WordNavigationAcquaintanceController::WordNavigationAcquaintanceController(
    const UseCases& useCases, QObject* parent)
    : AcquaintanceController(typeCounters(), useCases,
        lessonTraits(), LessonPolicies {.judge = this}, parent)
{
    init();
}

LessonCounters& WordNavigationAcquaintanceController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

LessonRunnerTraits WordNavigationAcquaintanceController::lessonTraits()
{
    LessonRunnerTraits traits = restingFamilyTraits();
    traits.feedbackFailure = FeedbackFailure::afterSpokenMessage;
    traits.keySoundFailureLog = QStringLiteral(
        "Exception accur in playing charcater audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller");
    return traits;
}

// A missing sub-task gives false before its input is read.
bool WordNavigationAcquaintanceController::alsoJudges(
    const QString& code, const std::optional<SubTaskTableData>& subTask) const
{
    // Decided at the release, on the trimmed input.
    return isControl(code) && subTask && subTask->expectedInput.trimmed().toLower() == control;
}

Verdict WordNavigationAcquaintanceController::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters& counters, const QString& courseLanguage) const
{
    // The judging reads the input untrimmed: " control" is an ordinary sub-task here.
    if (subTask && subTask->expectedInput.toLower() == control) {
        Verdict verdict;
        verdict.isRight = isControl(key.code);
        return verdict;
    }
    Verdict verdict = expectedKey(ExpectedInputReading::lowerCase).judge(key, subTask, counters, courseLanguage);
    verdict.countsAsAttempt = false;
    return verdict;
}
