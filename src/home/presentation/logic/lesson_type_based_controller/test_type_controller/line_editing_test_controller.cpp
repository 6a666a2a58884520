/*
 * Runs a multi-line editing test that keeps two views of the text: the field, which is edited and
 * judged, and lines_, which Down and Up read aloud by index. onSubTaskShown() fills both, and the
 * key handlers rebuild lines_ from the field after edits. The index and its upper bound are static
 * and so shared by successive controllers, while lines_ belongs to one controller.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_editing_test_controller.h"

#include "core/platform/log.h"
#include "core/platform/typed_log.h"
#include "core/util/key_code.h"
#include "home/presentation/logic/components/prepared_text.h"

namespace {

const QString downCode = QString::number(LogicalKeys::arrowDown);
const QString upCode = QString::number(LogicalKeys::arrowUp);
const QString backspaceCode = QString::number(LogicalKeys::backspace);
const QString danda = QStringLiteral("\u0964");

} // namespace

LineEditingTestController::LineEditingTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 30, .refocusAfterWrongAnswer = false, .unblockAfterJudging = false, .spellsOnF7 = false},
        parent)
{
    textEditingController().setMultiLine(true);
    // The static indices still hold the previous screen's position. Only the current line is reset
    // here; lastLineIndex keeps its old value until a task is shown.
    lineIndices().currentLineIndex = 0;
    init();
}

LessonCounters& LineEditingTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

LineIndices& LineEditingTestController::lineIndices()
{
    static LineIndices indices;
    return indices;
}

QString LineEditingTestController::answerOf(const QString& fieldText)
{
    // For example, "ab।\ncd।" becomes "ab | cd।": the loop stops before the last row, which is
    // appended unchanged. Splitting an empty text still gives one empty row, so last() has an
    // element to return.
    const QStringList rows = fieldText.trimmed().split(u'\n');
    QString answer;
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        QString row = rows.at(i);
        answer += row.remove(danda) + QStringLiteral(" | ");
    }
    return answer + rows.last();
}

Verdict LineEditingTestController::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    Verdict verdict;
    if (!subTask) {
        verdict.judged = false;
        return verdict;
    }
    const QString answer = answerOf(textEditingController().text());
    // Only the ends are trimmed. Blanks inside a line count, unlike in judgeWithoutBlanks(), and
    // the expected input must hold the same " | " separators that answerOf() produces.
    const QString expected = subTask->expectedInput.trimmed();
    TypedLog::write(QStringLiteral("Expected input is ") + expected + QStringLiteral(" User input is ") + answer);
    verdict.isRight = expected == answer;
    return verdict;
}

void LineEditingTestController::linesFromField()
{
    lines_ = textEditingController().text().split(u'\n');
}

void LineEditingTestController::onKeyDown(const KeyEvent& event)
{
    // Comparing the text before and after shows whether the key edited it. Rebuilding on every key
    // would replace the first task's stored pieces, blanks included, before the learner had
    // changed anything.
    const QString before = textEditingController().text();
    TestRunner::onKeyDown(event);
    if (textEditingController().text() != before)
        linesFromField();
}

bool LineEditingTestController::onKeyCode(const QString& code)
{
    if (code != downCode && code != upCode) {
        const bool ended = TestRunner::onKeyCode(code);
        // The rebuild follows the base handler so that it sees the handler's result. It happens
        // even if Backspace removed nothing.
        if (code == backspaceCode)
            linesFromField();
        return ended;
    }
    // After the arrows' step (which starts the Left count again), Down and Up end the release.
    arrowStep(code);
    LineIndices& indices = lineIndices();
    // With three lines lastLineIndex is 2, so Down at 2 and Up at 0 leave the index as it is and
    // the same line is spoken again.
    if (code == downCode && indices.currentLineIndex < indices.lastLineIndex)
        ++indices.currentLineIndex;
    else if (code == upCode && indices.currentLineIndex > 0)
        --indices.currentLineIndex;
    Log::write(QStringLiteral("current line number is ") + QString::number(indices.currentLineIndex));
    // Edits change the number of lines but not lastLineIndex, so the index can pass the end of
    // lines_; nothing is spoken then.
    if (indices.currentLineIndex < lines_.size())
        playTextDisplayedOnScreen(lines_.at(indices.currentLineIndex));
    setSavedCursorOffset(textEditingController().cursorOffset());
    return true;
}

void LineEditingTestController::playTextDisplayedOnScreen(const QString& text)
{
    playTextToSpeech({}, nullptr, text, false, true, true);
}

void LineEditingTestController::speakRemovedByBackspace(const QString& entry)
{
    if (entry != danda)
        TestRunner::speakRemovedByBackspace(entry);
}

void LineEditingTestController::onSubTaskShown()
{
    // A further sub-task of the task: the field is emptied and hidden; the lines stay.
    if (!viewState().task) {
        emptyField();
        return;
    }
    const QString& preloadedText = viewState().task->preloadedText;
    const QStringList pieces = PreparedText::pieces(preloadedText);
    const int start = viewState().subTask ? viewState().subTask->startingCursorPos : 0;
    prepareField(PreparedText::asLines(preloadedText), start);
    Log::write(textEditingController().typedCharacters().join(u','));
    LineIndices& indices = lineIndices();
    indices.lastLineIndex = int(pieces.size()) - 1;
    if (typeCounters().taskIndex == 0) {
        // The first task speaks its pieces as stored, blanks and all.
        lines_ = pieces;
        // The starting position is also used as a line index, held within the lines: a start of 5
        // with three lines gives 2.
        indices.currentLineIndex = qBound(0, start, indices.lastLineIndex);
    } else {
        // Reads the field, so prepareField() must have run first.
        linesFromField();
        indices.currentLineIndex = 0;
    }
}
