/*
 * Edits a text key by key and judges either the key, the text or the cursor, depending on the
 * sub-task's type name. A release is first kept by swallowsRelease(); onKeyCode() then picks
 * answerMode_ and, outside exact mode, edits the field before judge() looks at it. In exact mode
 * the order is reversed: judge() compares the key and onRight() makes the edit. The field's list
 * of typed characters, the saved cursor offset and currentTask_ are what wrong keys and blocked
 * releases are undone from.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_editing_practice_controller.h"

#include "core/platform/log.h"
#include "core/platform/typed_log.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"

namespace {

const QString tabCode = QString::number(LogicalKeys::tab);
const QString backspaceCode = QString::number(LogicalKeys::backspace);
const QString deleteCode = QString::number(LogicalKeys::deleteKey);

LessonRunnerTraits editingTraits(LessonRunnerTraits traits)
{
    // The release of Shift or Control after a combination is not a key of its own.
    traits.keyCode.prefixSwallowsNextRelease = true;
    // The right dialog waits 2 s; the other word lesson traits stay as passed in.
    traits.rightDialogDelayMs = 2000;
    return traits;
}

// One entry for each UTF-16 unit, so positions in the list equal cursor offsets in the text. A
// Devanagari letter with a vowel sign makes two entries.
QStringList codeUnits(const QString& text)
{
    QStringList units;
    units.reserve(text.size());
    for (const QChar unit : text)
        units << QString(unit);
    return units;
}

// The character a key code types in the course: the English table for the English courses, the
// German one for "de", InScript for Marathi and Hindi.
std::optional<QString> characterOfKeyCode(const QString& keyCode, const QString& courseLanguage)
{
    const QString code = courseLanguage.toLower();
    QHash<QString, QString> table;
    if (code == QLatin1String("en") || code == QLatin1String("en_mr") || code == QLatin1String("en_hi")
        || code == QLatin1String("en_kn"))
        table = KeyCodeMapping(courseLanguage).keyCodeToEnglishCharacterMap;
    else if (code == QLatin1String("de"))
        table = KeyCodeMappingGerman().keyCodeToGermanCharacterMap;
    else if (code == QLatin1String("mr") || code == QLatin1String("hi"))
        table = KeyCodeMapping(courseLanguage).keyCodeToInscriptCharacterMap;
    // A course outside the three groups leaves the table empty, so none of its keys types a
    // character here.
    const auto found = table.constFind(keyCode.trimmed());
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

WordEditingPracticeController::WordEditingPracticeController(const UseCases& useCases, QObject* parent)
    : WordLessonController(typeCounters(), useCases, editingTraits(wordTraits()), characterSoundDelayMs, parent)
{
    init();
}

LessonCounters& WordEditingPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

// ---------------------------------------------------------------- the answer mode

std::optional<QString> WordEditingPracticeController::typeName() const
{
    // No sub-task and an unknown type id both give no name. The name is lowered because callers
    // search it for lower-case parts.
    if (!viewState().subTask)
        return std::nullopt;
    const auto found = Constants::expectedInputTypeWithIdMap.constFind(viewState().subTask->expectedInputTypeId);
    if (found == Constants::expectedInputTypeWithIdMap.constEnd())
        return std::nullopt;
    return found.value().toLower();
}

// The first match wins, so a name holding both "exact" and "delete" is exact. Without a name the
// mode is freeKey when there is no preloaded text, otherwise none.
void WordEditingPracticeController::chooseAnswerMode()
{
    const std::optional<QString> name = typeName();
    const auto has = [&name](const char* word) { return name && name->contains(QLatin1String(word)); };
    if (hasNoPreloadedText_)
        answerMode_ = has("exact") ? AnswerMode::exact : AnswerMode::freeKey;
    else if (has("exact"))
        answerMode_ = AnswerMode::exact;
    else if (has("cursor"))
        answerMode_ = AnswerMode::cursor;
    else if (has("back_space"))
        answerMode_ = AnswerMode::backSpace;
    else if (has("delete"))
        answerMode_ = AnswerMode::deleteKey;
    else
        answerMode_ = AnswerMode::none;
}

// In the cursor and none modes an answer is built up over several keys, so Enter hands it in. In
// the others each key is an answer in itself.
JudgedReleases WordEditingPracticeController::judgedReleases(JudgedReleases) const
{
    return answerMode_ == AnswerMode::cursor || answerMode_ == AnswerMode::none ? JudgedReleases::enterOnly
                                                                               : JudgedReleases::everyKey;
}

Verdict WordEditingPracticeController::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters&, const QString& courseLanguage) const
{
    Verdict verdict;
    if (subTask)
        verdict.expectedKeyCode = KeyCode::forExpectedInput(subTask->expectedInput, courseLanguage);
    TypedLog::write(QStringLiteral("keycode of expected input is ") + verdict.expectedKeyCode.value_or(QStringLiteral("null"))
        + QStringLiteral(" and keycode of user input is ") + key.code);
    // The switch below reads the sub-task, so a missing one has to end here as wrong.
    if (!subTask) {
        verdict.isRight = false;
        return verdict;
    }
    const AnswerFieldModel& field = textEditingController();
    // Blanks around the field's text do not count in the text comparisons below.
    const QString text = field.text().trimmed();
    switch (answerMode_) {
    case AnswerMode::exact:
    case AnswerMode::freeKey:
        // An expected input without a key code matches no key.
        verdict.isRight = verdict.expectedKeyCode && KeyCode::matches(key.code, *verdict.expectedKeyCode);
        break;
    case AnswerMode::cursor:
        verdict.isRight = field.cursorOffset() == subTask->expectedCursorPos;
        break;
    case AnswerMode::backSpace:
        // The key and the resulting text must both fit. The edit has already been made by
        // editAtRelease(): Backspace at the end of "cats" leaves "cat", which is right if "cat" is
        // expected.
        verdict.isRight = key.code.trimmed() == backspaceCode && text == subTask->expectedInput;
        break;
    case AnswerMode::deleteKey:
        verdict.isRight = key.code.trimmed() == deleteCode && text == subTask->expectedInput;
        break;
    case AnswerMode::none:
        verdict.isRight = text == subTask->expectedInput;
        break;
    }
    return verdict;
}

// ---------------------------------------------------------------- keys

bool WordEditingPracticeController::swallowsRelease(const KeyEvent& event)
{
    // Nothing is swallowed; the release is kept for the character it may type.
    releasedKey_ = event;
    return false;
}

bool WordEditingPracticeController::onReleasedWhileBlocked()
{
    // Whatever the field did by itself during a dialog or a transition is undone.
    AnswerFieldModel& field = textEditingController();
    // The typed characters are the record of the text; what the field shows is rebuilt from them.
    field.setText(field.typedCharacters().join(QString()));
    TypedLog::write(QStringLiteral("639 ") + field.text());
    return true;
}

bool WordEditingPracticeController::onKeyCode(const QString& code)
{
    // Tab gets no special treatment beyond the focus and goes through the steps below like other
    // keys.
    if (code == tabCode)
        textEditingController().requestFocus();
    // A key taken here makes no edit and leaves answerMode_ as the previous key set it.
    if (speakNavigationKey(code))
        return true;
    // Chosen before the edit because editAtRelease() and the judging both go by it.
    chooseAnswerMode();
    // In exact mode the key acts on the text only once it is judged right.
    if (answerMode_ != AnswerMode::exact)
        editAtRelease(code);
    return false;
}

void WordEditingPracticeController::editAtRelease(const QString& code)
{
    const std::optional<QString> name = typeName();
    const std::optional<QString> courseLanguage = Constants::getCurrentCourseLanguage();
    const bool free = !InputFlags::isKeyboardBlocked();
    const auto has = [&name](const char* word) { return name && name->contains(QLatin1String(word)); };
    // Characters are typed only in the cursor and none modes, and only with a known type name. A
    // name with "back_space" or "delete" in it bars typing, as the text may then change by
    // deleting alone.
    if (answerMode_ != AnswerMode::freeKey && name && !has("back_space") && !has("delete") && free && courseLanguage) {
        if (const auto character = CommonFunctionUtil::getLanguageSpecificCharacter(releasedKey_, courseLanguage))
            typeCharacter(*character, code);
    }
    // The deleting keys go by the type name, not by the mode: "any" allows both, while "delete"
    // alone leaves Backspace without effect. A blocked keyboard stops them all.
    if (code == backspaceCode && courseLanguage && (has("back_space") || has("any")) && free)
        backspace();
    if (code == deleteCode && courseLanguage && (has("delete") || has("any")) && free)
        deleteForward();
}

void WordEditingPracticeController::typeCharacter(const QString& character, const QString& keyCode)
{
    sayTypedCharacter(keyCode);
    AnswerFieldModel& field = textEditingController();
    field.typeAtCursor(character);
    TypedLog::write(QStringLiteral("Text on screen is ") + field.text());
}

void WordEditingPracticeController::onReleaseHandled()
{
    // In exact mode only onRight() saves the offset, so a wrong key cannot shift the place to
    // which the cursor returns.
    if (answerMode_ != AnswerMode::exact)
        setSavedCursorOffset(textEditingController().cursorOffset());
}

// ---------------------------------------------------------------- answers

void WordEditingPracticeController::onRight()
{
    const QString code = pressedKeyCode().trimmed();
    if (answerMode_ == AnswerMode::exact) {
        // The right key now does to the text what it stands for.
        if (const auto character = characterOfKeyCode(code, courseLanguageLower()))
            typeCharacter(*character, code);
        if (code == backspaceCode)
            backspace();
        else if (code == deleteCode)
            deleteForward();
    }
    // Saved after the edit, so the offset counts the character just typed or removed.
    setSavedCursorOffset(textEditingController().cursorOffset());
}

void WordEditingPracticeController::afterRightAnswer()
{
    // The edited text stays for the next sub-task.
    textEditingController().requestFocus();
}

// Three ways back: the preloaded text with the sub-task's starting cursor, an empty field with
// that cursor, or the characters typed so far with the cursor at its last saved offset.
void WordEditingPracticeController::onWrong()
{
    AnswerFieldModel& field = textEditingController();
    const int start = viewState().subTask ? int(viewState().subTask->startingCursorPos) : 0;
    if (!hasNoPreloadedText_) {
        // The task's text as it was given, whatever the sub-tasks before made of it.
        loadText(currentTask_.preloadedText, start);
    } else if (field.typedCharacters().isEmpty()) {
        field.setSelection(AnswerFieldModel::Selection::collapsed(start));
    } else {
        // The typed characters are kept as they are; it is the shown text and the cursor that go
        // back.
        field.setTyped(field.typedCharacters(), savedCursorOffset());
    }
}

void WordEditingPracticeController::loadText(const QString& text, int offset)
{
    textEditingController().setTyped(codeUnits(text), offset);
}

// ---------------------------------------------------------------- the task's text

void WordEditingPracticeController::onViewStatePublishing(const LessonViewState& state)
{
    // Publications for later sub-tasks carry no task, so the last one is kept for onWrong() to
    // reload its text.
    if (state.task)
        currentTask_ = *state.task;
}

void WordEditingPracticeController::onSubTaskShown()
{
    const LessonViewState& state = viewState();
    if (!state.task)
        return; // the next sub-task of a task goes on from where the last one left the text
    AnswerFieldModel& field = textEditingController();
    const QString& text = state.task->preloadedText;
    if (!loaded_) {
        loaded_ = true;
        // Decided by the first task only; chooseAnswerMode() and onWrong() go by it for the later
        // tasks too.
        hasNoPreloadedText_ = text.isEmpty() || text == QLatin1String("null");
        // The end of the text is a valid start: for "cat" the check below lets 0 to 3 through.
        const int start = state.subTask ? int(state.subTask->startingCursorPos) : 0;
        // A cursor the text cannot hold is broken content: the load fails.
        if (start < 0 || start > text.size())
            throw std::runtime_error("the starting cursor position is beyond the task's text");
        loadText(text, start);
        Log::write(field.typedCharacters().join(QStringLiteral(", ")));
        // Gives later steps an offset to return to before any key has been handled.
        setSavedCursorOffset(start);
        return;
    }
    // The next task: its text, unless it has none or the last answer was an exact key.
    if (!text.isEmpty() && answerMode_ != AnswerMode::exact) {
        loadText(text, state.subTask ? int(state.subTask->startingCursorPos) : 0);
        // Read back from the field, so the saved offset is where the cursor really stands.
        setSavedCursorOffset(field.cursorOffset());
    } else {
        // The text left by the last answer stays, and only the cursor is set, to where that answer
        // left it.
        field.setSelection(AnswerFieldModel::Selection::collapsed(savedCursorOffset()));
    }
}
