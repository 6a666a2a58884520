/*
 * Runs a lesson in which right answers build up one line of text that can be corrected with the
 * editing keys. The constructor empties the shared saved text and the field before it starts the
 * lesson. After that, each right key goes through one handler, which updates the text, saves it
 * together with the selection, and then picks the sound: the key, the removed text, the syllable
 * after the cursor, or a beep.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_editing_practice_controller.h"

#include "core/platform/log.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"

namespace {

const QString backspaceCode = QStringLiteral("4294967304");
const QString deleteCode = QStringLiteral("4294967423");
const QString leftArrowCode = QStringLiteral("4294968066");
const QString rightArrowCode = QStringLiteral("4294968067");
const QString enterCode = QStringLiteral("4294967309");
const QString tabCode = QStringLiteral("4294967305");

} // namespace

CharacterEditingPracticeController::CharacterEditingPracticeController(
    const UseCases& useCases, QObject* parent)
    : FieldPracticeController(typeCounters(), useCases,
        FeedbackFailure::closesAtOnce, parent)
{
    // Every screen of this lesson starts with an empty field.
    savedAnswerText().clear();
    rememberField(savedAnswerText(), AnswerFieldModel::Selection::collapsed(0));
    textEditingController().requestFocus();
    // Comes last, so that the lesson loads with the field already emptied and focused.
    init();
}

LessonCounters& CharacterEditingPracticeController::typeCounters()
{
    // Static, so the counts outlive each screen and the reference is valid while the base class is
    // still being constructed.
    static LessonCounters counters;
    return counters;
}

QString& CharacterEditingPracticeController::savedAnswerText()
{
    static QString text;
    return text;
}

void CharacterEditingPracticeController::onRight()
{
    AnswerFieldModel& field = textEditingController();
    const QString code = pressedKeyCode().trimmed();
    const bool isArrow = code == leftArrowCode || code == rightArrowCode;
    const bool isDeletion = code == backspaceCode || code == deleteCode;
    const QString expectedInput = viewState().subTask ? viewState().subTask->expectedInput : QString();
    // Space and Enter put a blank; keys that type nothing (the arrows, the deletions, Tab) leave
    // the text as the field made it, rather than writing their names into it.
    if (code == enterCode
        || CommonFunctionUtil::checkSpaceTapped(CommonFunctionUtil::getCurrentCourseLanguage(), code))
        field.appendText(QStringLiteral(" "));
    else if (!isArrow && !isDeletion && code != tabCode)
        field.appendTyped(expectedInput);
    // Saved after the append, so the stored copy includes the character just answered.
    savedAnswerText() = field.text();
    rememberField(field.text(), field.selection());

    if (isDeletion) {
        // What the field removed when the key went down is what is spoken.
        const std::optional<AnswerFieldModel::Edit>& edit = field.lastEdit();
        const int offset = field.cursorOffset();
        Log::write((code == backspaceCode ? QStringLiteral("Backspace is pressed by user at index :- ")
                                          : QStringLiteral("Delete is pressed by user at index :- "))
            + QString::number(offset));
        // A deletion that removed nothing, such as Backspace at the start of the line, plays no
        // sound here.
        if (edit && !edit->removedText.isEmpty()) {
            field.removeTypedAt(offset);
            playCharSoundDeletedByEditingKeys(edit->removedText == QLatin1String(" ") ? QStringLiteral("space")
                                                                                       : edit->removedText);
        }
    } else if (!isArrow) {
        // The follow-up is empty: no step of this method waits for the sound to end.
        playCharacterSoundPressedByUser(pressedKeyCode(), [] {});
    }

    // Counts consecutive Left keys that leave the cursor at 0. From offset 1, the first Left gives
    // 1 and speaks the syllable, the second gives 2 and beeps; any other right key resets the
    // count.
    if (field.cursorOffset() == 0 && code == leftArrowCode)
        ++leftArrowAtStartCount_;
    else
        leftArrowAtStartCount_ = 0;
    if (leftArrowAtStartCount_ >= 2)
        playBeepSound();
    else if (isArrow)
        speakTextAfterCurrentCursorPosition();
}

void CharacterEditingPracticeController::playCharSoundDeletedByEditingKeys(const QString& text)
{
    speakCharacter(SpokenEditing::forRemovedText(text, Constants::otherMasterCharactersTableData),
        QStringLiteral("Exception occur in playing character audio in playCharSoundDeletedByEditingKeys"));
}
