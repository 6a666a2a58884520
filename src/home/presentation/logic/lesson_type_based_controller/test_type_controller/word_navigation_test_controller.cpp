/*
 * Runs a test of moving through a prepared text by keyboard, judged by where the cursor stands.
 * TestRunner supplies the sequence and hands over key codes; onKeyCode() then restores the text if
 * needed and speaks what lies at the cursor. Control with an arrow takes its own path and speaks a
 * whole word or part of one. onSubTaskShown() sets the text and the starting position for each
 * step.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_navigation_test_controller.h"

#include "core/platform/log.h"
#include "core/util/input_flags.h"
#include "core/util/key_code.h"
#include "home/presentation/logic/components/prepared_text.h"

namespace {

const QString tabCode = QString::number(LogicalKeys::tab);
const QString enterCode = QString::number(LogicalKeys::enter);
const QString leftCode = QString::number(LogicalKeys::arrowLeft);
const QString rightCode = QString::number(LogicalKeys::arrowRight);
// S and C stand for Shift and Control held with the key; the keyCode options given to TestRunner
// in the constructor have to produce the same form.
const QString shiftLeftCode = u'S' + leftCode;
const QString controlLeftCode = u'C' + leftCode;
const QString controlRightCode = u'C' + rightCode;
const QString f3Code = QString::number(LogicalKeys::function(3));
const QString f6Code = QString::number(LogicalKeys::function(6));
const QString f10Code = QString::number(LogicalKeys::function(10));

// Everything except a plain blank and the listed marks counts, digits included. As the apostrophe
// and the hyphen are marks, "don't" falls into two words here, whereas wordAt() cuts at blanks
// only.
bool isWordCharacter(QChar c)
{
    return c != u' ' && !WordNavigationTestController::isPunctuation(c);
}

// The text from an offset up to the next blank.
QString wordAt(const QString& text, qsizetype from)
{
    const qsizetype blank = text.indexOf(u' ', from);
    return text.mid(from, blank < 0 ? -1 : blank - from);
}

} // namespace

WordNavigationTestController::WordNavigationTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 30, .refocusAfterWrongAnswer = false, .unblockAfterJudging = false,
            .keyCode = {.controlPrefix = true, .prefixSwallowsNextRelease = true, .controlWinsOverShift = true},
            .spellsOnF7 = false},
        parent)
{
    init();
}

// Static inside the function, so it is ready when the constructor passes it to the base class, and
// shared by all screens of this test.
LessonCounters& WordNavigationTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

bool WordNavigationTestController::isPunctuation(QChar c)
{
    static const QString marks = QStringLiteral(".,!?;:()[]{}\"'-");
    return marks.contains(c);
}

Verdict WordNavigationTestController::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    // One code unit either side of the expected position still counts.
    return judgeCursor(subTask, 1);
}

// Returns true just for the two Control arrows, which do all their work here. Tab beeps, takes the
// focus and then runs on through the general part.
bool WordNavigationTestController::onKeyCode(const QString& code)
{
    AnswerFieldModel& field = textEditingController();
    if (code == tabCode) {
        playBeepSound();
        field.requestFocus();
    }
    // Read before the field is filled again, so that both the refill and the speech use the
    // position the key has left.
    const int cursor = field.cursorOffset();
    if (code == controlRightCode) {
        speakNextWord();
        return true;
    }
    if (code == controlLeftCode) {
        speakPreviousWord();
        return true;
    }
    // Puts the prepared text back at the same cursor position, so typed characters do not stay. A
    // further sub-task has no task to take it from and reuses the field's own text.
    if (code != enterCode && code != rightCode && code != shiftLeftCode)
        PreparedText::fill(field, viewState().task ? viewState().task->preloadedText : field.text(), cursor);
    // F6 on a free keyboard, F3, F10 on a free keyboard and F1 to the help keys end their release
    // with their own action: nothing more is said.
    const bool blocked = InputFlags::isKeyboardBlocked();
    if (code == f3Code || (!blocked && (code == f6Code || code == f10Code)) || opensHelpKeys(code))
        return false;
    speakAfterKey(code, cursor);
    return false;
}

// At the start of a word the word itself is spoken: in "one two" with the cursor at 4, the
// character before it is a blank and "two" is heard. Elsewhere only the plain arrows speak,
// reading the text after the cursor.
void WordNavigationTestController::speakAfterKey(const QString& code, int cursor)
{
    const QString text = textEditingController().text().trimmed();
    if (cursor == 0 || (cursor > 0 && cursor <= text.size() && text.at(cursor - 1) == u' ')) {
        const QString word = wordAt(text, cursor);
        Log::write(word);
        speakWord(word);
        return;
    }
    if (code == leftCode || code == rightCode)
        speakTextAfterCurrentCursorPosition();
}

void WordNavigationTestController::speakWord(const QString& word)
{
    if (word.isEmpty())
        return;
    SpeechRequest request;
    request.text = word;
    request.style = SpeechStyle::plain;
    request.rememberForRepeat = false;
    sound().speak(std::move(request));
}

// Skips the rest of the current word, then the blanks: in "one two" from 0 it stops at 4 and
// speaks "two". From 5 it reaches the end and beeps. The cursor is only read, not set.
void WordNavigationTestController::speakNextWord()
{
    const QString& text = textEditingController().text();
    qsizetype at = textEditingController().cursorOffset();
    if (at < 0 || at >= text.size()) {
        playBeepSound();
        return;
    }
    while (at < text.size() && text.at(at) != u' ')
        ++at;
    while (at < text.size() && text.at(at) == u' ')
        ++at;
    const QString word = wordAt(text, at).trimmed();
    if (word.isEmpty()) {
        playBeepSound();
        return;
    }
    speakTextDueToControlNavigationPressed(word);
}

void WordNavigationTestController::speakPreviousWord()
{
    AnswerFieldModel& field = textEditingController();
    const QString& text = field.text();
    const int cursor = field.cursorOffset();
    if (cursor < 0) {
        playBeepSound();
        return;
    }
    // In "one two" with the cursor at 6, start runs back from 5 to 4, "tw" is spoken and the
    // cursor goes to 4.
    if (cursor > 0 && cursor <= text.size() && isWordCharacter(text.at(cursor - 1))) {
        // Inside or at the end of a word: its part before the cursor, and the cursor to its start.
        int start = cursor - 1;
        while (start > 0 && isWordCharacter(text.at(start - 1)))
            --start;
        speakTextDueToControlNavigationPressed(text.mid(start, cursor - start));
        field.setSelection(AnswerFieldModel::Selection::collapsed(start));
        return;
    }
    // At the start, or after a blank or a mark: the word that begins here, if one does.
    int end = cursor;
    while (end < text.size() && isWordCharacter(text.at(end)))
        ++end;
    // No word begins here, for instance before a mark or at the end of the text, so a beep
    // replaces the speech.
    if (end == cursor) {
        playBeepSound();
        return;
    }
    speakTextDueToControlNavigationPressed(text.mid(cursor, end - cursor));
    field.setSelection(AnswerFieldModel::Selection::collapsed(cursor));
}

void WordNavigationTestController::onSubTaskShown()
{
    // A further sub-task of the task: an empty field, the cursor at 0.
    if (!viewState().task) {
        emptyField();
        return;
    }
    // The first task shows its text trimmed, later ones in the form asDandaLines() gives it.
    // Without a sub-task the cursor starts at 0.
    const QString& text = viewState().task->preloadedText;
    PreparedText::fill(textEditingController(), counters().taskIndex == 0 ? text.trimmed() : PreparedText::asDandaLines(text),
        viewState().subTask ? viewState().subTask->startingCursorPos : 0);
}
