#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/keycode_mapping.h"

namespace {

const QString tabCode = QStringLiteral("4294967305");

} // namespace

FieldPracticeController::FieldPracticeController(LessonCounters& counters,
    const UseCases& useCases,
    FeedbackFailure feedbackFailure, QObject* parent)
    : LessonRunner(counters, useCases,
        LessonRunnerTraits {
            .keyCode = {.controlPrefix = true},
            .rightDialogDelayMs = 2000,
            .reinforcementRounds = false,
            .feedbackFailure = feedbackFailure,
        },
        LessonPolicies {.field = this, .presentation = this}, parent)
    , beepAudioPlayer_(sound().createPlayer())
{
    textEditingController_.setTextAndSelection(QString(), AnswerFieldModel::Selection::collapsed(0));
    currentSelection_ = textEditingController_.selection();
}

void FieldPracticeController::rememberField(const QString& text, AnswerFieldModel::Selection selection)
{
    savedText_ = text;
    currentSelection_ = selection;
}

void FieldPracticeController::putFieldBack()
{
    textEditingController_.setTextAndSelection(savedText_, currentSelection_);
    // Clamped to the text that came back.
    currentSelection_ = textEditingController_.selection();
}

void FieldPracticeController::onKeyCode(const QString& code)
{
    if (code != tabCode)
        return;
    // Tab took the focus away from the field: beep and give it back. The key is judged as any.
    playBeepSound();
    textEditingController_.requestFocus();
}

void FieldPracticeController::playBeepSound()
{
    Platform::current().scheduler->singleShot(300, this, [this] {
        sound().playAsset(beepAudioPlayer_, QStringLiteral("sound/beep.mp3"));
    });
}

QString FieldPracticeController::checkForSyllableAndReturnString() const
{
    const QString syllable = textEditingController_.syllableAtCursor(KeyCodeMapping().combiningSignList);
    Log::write(QStringLiteral("In checkForSyllableAndReturnString --------------       ") + syllable);
    return syllable;
}

void FieldPracticeController::speakTextAfterCurrentCursorPosition()
{
    const int offset = textEditingController_.cursorOffset();
    if (offset < textEditingController_.text().size()) {
        const QString syllable = checkForSyllableAndReturnString();
        speakTextOnScreenAfterCursor(
            textEditingController_.text().at(offset) == u' ' ? QStringLiteral("space") : syllable);
        return;
    }
    playBeepSound();
}

void FieldPracticeController::speakTextOnScreenAfterCursor(const QString& text)
{
    speakCharacter(SpokenEditing::forSyllable(text, Constants::otherMasterCharactersTableData),
        QStringLiteral("Exception accur in playing charcater audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller"));
}

void FieldPracticeController::speakCharacter(const SpokenCharacter& spoken, const QString& failureLog)
{
    AudioPlayer* player = characterAudioPLayer();
    sound().stop(player);
    const auto speak = [this, player, text = spoken.text] { playTextToSpeech({}, player, text, false, true); };
    if (spoken.audio.isEmpty() || isNullAudioName(spoken.audio)) {
        speak();
        return;
    }
    if (SoundDesk::isReleased(player))
        return;
    if (sound().playFile(player, Constants::getCharacterAudioFilePath(), spoken.audio))
        return;
    Log::write(failureLog);
    speak();
}
