/*
 * Turns the word lesson into a scored and timed test. testTraits() reshapes the word lesson's
 * settings, and a subclass keeps the exact judge() or builds its own on judgeWithoutBlanks() or
 * judgeCursor(). onAnswerTaken() adds each result to subtaskStatusList_, and
 * saveProgressAndMoveOn() averages that list and opens the next screen. The position in the test
 * lives in Constants, so it carries over from one screen's controller to the next.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

#include "core/platform/log.h"
#include "core/platform/navigator.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"
#include "core/platform/typed_log.h"
#include "core/util/common_function_util.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/components/prepared_text.h"

namespace {

LessonRunnerTraits testTraits(const TestRunner::Kind& kind)
{
    // Starting from the word lesson's traits keeps each setting not named below the same as in the
    // word lessons.
    LessonRunnerTraits traits = WordLessonController::wordTraits();
    traits.keyCode = kind.keyCode;
    traits.answerFeedback = AnswerFeedback::none;
    traits.marks = Marks::test;
    traits.shiftF2Skips = false;
    traits.idleTimerAtAdvance = false;
    traits.subLessonSuccessMessage = false;
    traits.unblockAfterJudging = kind.unblockAfterJudging;
    return traits;
}

qint64 now()
{
    return Platform::current().scheduler->nowMs();
}

} // namespace

TestRunner::TestRunner(LessonCounters& counters, const UseCases& useCases, Kind kind, QObject* parent)
    : WordLessonController(counters, useCases, testTraits(kind), kind.echoDelayMs, parent)
    , kind_(kind)
    // The first answer's time includes the loading and the instructions.
    , testStartTime_(now())
{
}

Verdict TestRunner::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    return judgeTextExactly(subTask);
}

Verdict TestRunner::judgeWithoutBlanks(const std::optional<SubTaskTableData>& subTask) const
{
    Verdict verdict;
    if (!subTask) {
        verdict.judged = false;
        return verdict;
    }
    // Blanks are dropped wherever they stand, so "a b c" matches "abc". The trimming also takes
    // other white space, such as a line break, off the ends of the answer.
    QString answer = textEditingController().text();
    answer = answer.remove(u' ').trimmed();
    QString expected = subTask->expectedInput;
    expected.remove(u' ');
    TypedLog::write(QStringLiteral("Expected input is ") + expected + QStringLiteral(" User input is ") + answer);
    verdict.isRight = answer == expected;
    return verdict;
}

Verdict TestRunner::judgeCursor(const std::optional<SubTaskTableData>& subTask, int tolerance) const
{
    Verdict verdict;
    if (!subTask) {
        verdict.judged = false;
        return verdict;
    }
    const int cursor = textEditingController().cursorOffset();
    Log::write(QStringLiteral("Expected cursor position is - ") + QString::number(subTask->expectedCursorPos)
        + QStringLiteral("Current cursor position is - ") + QString::number(cursor));
    // The tolerance applies both ways: with 1, an expected position of 5 accepts 4 to 6; with 0,
    // only 5.
    verdict.isRight = qAbs(cursor - subTask->expectedCursorPos) <= tolerance;
    Log::write(verdict.isRight ? QStringLiteral("Success") : QStringLiteral("Failure"));
    return verdict;
}

bool TestRunner::actsAtOnce(const QString& code)
{
    // With spellsOnF7 off the answer is false for every code, not just for F7.
    return kind_.spellsOnF7 && WordLessonController::actsAtOnce(code);
}

void TestRunner::prepareField(const QString& text, int cursorOffset)
{
    AnswerFieldModel& field = textEditingController();
    PreparedText::fillTyped(field, text, cursorOffset);
    // The offset is read back from the field, so the saved value matches the cursor even if
    // filling adjusted it.
    setSavedCursorOffset(field.cursorOffset());
}

int TestRunner::wordsPerMinute(qsizetype length, qint64 elapsedMs)
{
    // Whole seconds only: 1999 ms counts as 1, and 999 ms as 0, which returns early and avoids
    // dividing by zero. For example, 50 code units in 30 seconds are 10 words in half a minute,
    // giving 20; a fraction in the result is cut off.
    const qint64 seconds = elapsedMs / 1000;
    if (seconds <= 0)
        return 0;
    return int((double(length) / 5.0) / (double(seconds) / 60.0));
}

void TestRunner::onAnswerTaken(const Verdict& verdict)
{
    // One clock reading both ends this answer's time and starts the next one's, so no time falls
    // between the two.
    const qint64 time = now();
    // The length is that of the whole field, preloaded text included, so this must run before the
    // field is emptied. Wrong answers are timed as well.
    const int wpm = wordsPerMinute(textEditingController().text().size(), time - testStartTime_);
    // Accuracy is all or nothing for one answer, which makes the mean a percentage: three right
    // out of four give 75.
    subtaskStatusList_.append(SubLessonStatus {verdict.isRight ? 100.0 : 0.0, wpm});
    testStartTime_ = time;
    if (!verdict.isRight && kind_.refocusAfterWrongAnswer)
        textEditingController().requestFocus();
}

double TestRunner::calculateAccuracy() const
{
    if (subtaskStatusList_.isEmpty())
        return 0;
    double sum = 0;
    for (const SubLessonStatus& status : subtaskStatusList_)
        sum += status.accuracy;
    return sum / double(subtaskStatusList_.size());
}

double TestRunner::calculateWPM() const
{
    if (subtaskStatusList_.isEmpty())
        return 0;
    // The speeds are summed as integers but divided as doubles, so 20 and 25 average to 22.5.
    qint64 sum = 0;
    for (const SubLessonStatus& status : subtaskStatusList_)
        sum += status.wordsPerMinute;
    return double(sum) / double(subtaskStatusList_.size());
}

void TestRunner::saveProgressAndMoveOn()
{
    const SubLessonTableData row = Constants::subLessonList.value(Constants::currentSubLessonIndex);
    const double accuracy = calculateAccuracy();
    const double wpm = calculateWPM();
    // With three sub-lessons, indexes 0 and 1 save and go on to the next; index 2 skips this
    // branch and hands its means to the summary.
    if (Constants::currentSubLessonIndex + 1 < Constants::subLessonList.size()) {
        CommonFunctionUtil(useCases()).saveCurrentUserProgressOnServerAndDatabase(
            false, row.serverId, accuracy, 0, wpm, false, this, [] {
                // The index advances in the callback, not before the call, so it still names the
                // finished sub-lesson when saving starts. The lambda captures nothing and so does
                // not depend on this controller's members.
                ++Constants::currentSubLessonIndex;
                Platform::current().navigator->replace(Routes::welcomeToSubLesson(false));
            });
        return;
    }
    Log::write(QStringLiteral("Marks obtained is ") + QString::number(Constants::testMarksObtained)
        + QStringLiteral(" out of ") + QString::number(Constants::testTotalMarks));
    // The summary gets the means as values: this controller goes with the test screen.
    Platform::current().navigator->replace(Routes::testSummary(accuracy, wpm));
}

void TestRunner::moveToNextLesson(const UseCases& useCases)
{
    Constants::moveToNextLesson(useCases);
}

void TestRunner::retry()
{
    // Set before navigating, so that the welcome screen opens with the first sub-lesson as the
    // current one.
    Constants::currentSubLessonIndex = 0;
    // A new start: the welcome screen sets the test marks to 0.
    Platform::current().navigator->replace(Routes::welcomeToSubLesson(true));
}
