/*
 * Keeps or undoes cursor moves that the field has already made by itself. The first sub-task shown
 * loads the text once; after that judge() compares a released key's code with the code looked up
 * from the expected input. A right key stores the field's selection in currentSelection_, while a
 * wrong or blocked one restores the field from it, so that member is the link between one key and
 * the next.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_navigation_practice_controller.h"

#include "core/platform/log.h"
#include "core/platform/typed_log.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"

namespace {

const QString tabCode = QString::number(LogicalKeys::tab);
const QString wordLeft = QStringLiteral("LeftArrow");
const QString wordRight = QStringLiteral("RightArrow");

// Differs from the word lessons' traits in two places: each key is judged instead of Enter alone,
// and a Control prefix swallows the next release.
LessonRunnerTraits navigationTraits()
{
    return LessonRunnerTraits {
        .keyCode = {.controlPrefix = true, .prefixSwallowsNextRelease = true},
        .judgedReleases = JudgedReleases::everyKey,
        .rightAnswerSound = RightAnswerSound::none,
        .reinforcementRounds = false,
        .feedbackFailure = FeedbackFailure::afterSpokenMessage,
        .helpReturnKeyboardMs = 2000,
        .helpReturnRepeatMs = 1000,
    };
}

} // namespace

WordNavigationPracticeController::WordNavigationPracticeController(const UseCases& useCases, QObject* parent)
    : FieldLessonController(typeCounters(), useCases, navigationTraits(), this, parent)
{
    // Gives putSelectionBack() a selection to restore before any key has been right.
    currentSelection_ = textEditingController().selection();
    textEditingController().requestFocus();
    init();
}

LessonCounters& WordNavigationPracticeController::typeCounters()
{
    // Shared by every instance and built on first use, so it already exists when the constructor
    // hands it to the base class.
    static LessonCounters counters;
    return counters;
}

std::optional<QString> WordNavigationPracticeController::expectedKeyCodeOf(
    const QString& expectedInput, const QString& courseLanguage)
{
    const QString trimmed = expectedInput.trimmed();
    const auto jump = KeyCodeMapping().controlArrowKeyCodeMap.constFind(trimmed);
    // The jump table comes first and keeps letter case; an entry holding the text "null" counts as
    // absent and falls through to the key names, which are looked up in lower case.
    if (jump != KeyCodeMapping().controlArrowKeyCodeMap.constEnd() && jump.value() != QLatin1String("null"))
        return jump.value();
    const QHash<QString, QString> names = KeyCode::isGermanCourse(courseLanguage)
        ? KeyCodeMappingGerman().lowerCaseKeyNameToKeyCodeMap
        : KeyCodeMapping().lowerCaseKeyNameToKeyCodeMap;
    const auto named = names.constFind(trimmed.toLower());
    if (named == names.constEnd())
        return std::nullopt;
    return named.value();
}

Verdict WordNavigationPracticeController::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters&, const QString& courseLanguage) const
{
    Verdict verdict;
    if (subTask)
        verdict.expectedKeyCode = expectedKeyCodeOf(subTask->expectedInput, courseLanguage);
    TypedLog::write(QStringLiteral("keycode of expected input is ") + verdict.expectedKeyCode.value_or(QStringLiteral("null"))
        + QStringLiteral(" and keycode of user input is ") + key.code);
    // Without a sub-task, or with a name in neither table, there is no expected code and no key
    // can be right.
    verdict.isRight = verdict.expectedKeyCode && KeyCode::matches(key.code, *verdict.expectedKeyCode);
    return verdict;
}

bool WordNavigationPracticeController::onKeyCode(const QString& code)
{
    if (code == tabCode) {
        // Tab took the focus away from the field: beep and give it back. The key is judged as any.
        playBeepSound();
        textEditingController().requestFocus();
    }
    return false;
}

void WordNavigationPracticeController::onRight()
{
    const AnswerFieldModel& field = textEditingController();
    currentSelection_ = field.selection();
    const QString expected = viewState().subTask ? viewState().subTask->expectedInput : QString();
    // With "one two", 7 units long, a RightArrow step ending at 7 beeps and one ending at 4 does
    // not; a plain arrow key reaching the same edge sets no beep.
    const int cursor = field.cursorOffset();
    // A word jump that has reached an edge of the text says so, before the praise.
    beepsBeforeRightDialog_ = (expected == wordLeft && cursor == 0) || (expected == wordRight && cursor == field.text().size());
    if (beepsBeforeRightDialog_)
        playBeepSound();
}

void WordNavigationPracticeController::putSelectionBack()
{
    // Clamped to a text that Backspace or Delete may have shortened.
    textEditingController().setSelection(currentSelection_);
}

void WordNavigationPracticeController::onSubTaskShown()
{
    if (loaded_)
        return; // the text and the cursor go on from where the last right key left them
    // Set before the task is checked: if the first sub-task comes without a task, no later one
    // loads a text and the field stays off the page.
    loaded_ = true;
    if (!viewState().task)
        return;
    firstTaskText_ = viewState().task->preloadedText;
    textEditingController().setTextAndSelection(firstTaskText_, AnswerFieldModel::Selection::collapsed(0));
}
