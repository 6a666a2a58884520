/*
 * Loads the lines once, then follows the learner through them with a counter of its own.
 * onSubTaskShown() fills both the field and lines_, and onRight() moves currentLineIndex_ by the
 * key's code and speaks that line. The index is not read from the field's cursor, so the two agree
 * only as long as each right arrow key passes through onRight().
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/line_navigation_practice_controller.h"

#include "core/platform/log.h"

namespace {

const QString downArrowCode = QStringLiteral("4294968065");
const QString upArrowCode = QStringLiteral("4294968068");

} // namespace

LineNavigationPracticeController::LineNavigationPracticeController(
    const UseCases& useCases, QObject* parent)
    : FieldPracticeController(typeCounters(), useCases,
        FeedbackFailure::afterSpokenMessage, parent)
{
    textEditingController().setMultiLine(true);
    textEditingController().requestFocus();
    init();
}

LessonCounters& LineNavigationPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

void LineNavigationPracticeController::onSubTaskShown()
{
    // The first task's lines serve the whole sub-lesson.
    if (linesLoaded_ || !viewState().task)
        return;
    // Set only once a task has come, so a sub-task shown without one leaves the loading to a later
    // one.
    linesLoaded_ = true;
    // Splitting keeps empty parts and blanks: "a| b" gives "a" and " b" here, while the field
    // shows "a" and "b" on two rows.
    lines_ = viewState().task->preloadedText.split(u'|');
    QStringList rows;
    for (const QString& line : lines_)
        rows << line.trimmed();
    AnswerFieldModel& field = textEditingController();
    field.setTextAndSelection(rows.join(u'\n'), AnswerFieldModel::Selection::collapsed(0));
    rememberField(field.text(), field.selection());
}

void LineNavigationPracticeController::onRight()
{
    const AnswerFieldModel& field = textEditingController();
    // From here on a wrong key puts the field back to this cursor, not to the one before the key.
    rememberField(field.text(), field.selection());
    const QString code = pressedKeyCode().trimmed();
    if (code == downArrowCode) {
        // With no lines loaded the bound is -1, so Down beeps and no line is looked up.
        if (currentLineIndex_ < lines_.size() - 1) {
            ++currentLineIndex_;
            Log::write(QStringLiteral("DOWN: ") + lines_.at(currentLineIndex_));
            speakLine();
        } else {
            playBeepSound();
        }
    } else if (code == upArrowCode) {
        if (currentLineIndex_ <= 0) {
            playBeepSound();
        } else {
            --currentLineIndex_;
            Log::write(QStringLiteral("UP: ") + lines_.at(currentLineIndex_));
            speakLine();
        }
    }
}

void LineNavigationPracticeController::speakLine()
{
    // Lines have no recordings; only the line's text is spoken, as split.
    playTextToSpeech({}, nullptr, lines_.at(currentLineIndex_));
}
