/*
 * Speaks what stands at the cursor of a lesson's answer field, or beeps when no text follows it. A
 * cursor request looks up the syllable, turns it into a spoken character and ends in
 * speakCharacter, which chooses between recording and speech. Characters share the runner's
 * character player; the beep has its own.
 */
#include "home/presentation/logic/lesson_type_based_controller/field_lesson_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/typed_log.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/keycode_mapping.h"

// LessonRunner is built before the AnswerFieldPolicy and LessonPresentation bases, so its
// constructor may keep these pointers but must not call through them.
FieldLessonController::FieldLessonController(LessonCounters& counters, const UseCases& useCases,
    LessonRunnerTraits traits, const KeyJudge* judge, QObject* parent)
    : LessonRunner(counters, useCases, std::move(traits),
        LessonPolicies {.judge = judge, .field = this, .presentation = this}, parent)
    , beepAudioPlayer_(sound().createPlayer())
{
    textEditingController_.setTextAndSelection(QString(), AnswerFieldModel::Selection::collapsed(0));
}

void FieldLessonController::playBeepSound()
{
    Platform::current().scheduler->singleShot(beepDelayMs, this, [this] {
        sound().playAsset(beepAudioPlayer_, QStringLiteral("sound/beep.mp3"));
    });
}

QString FieldLessonController::checkForSyllableAndReturnString() const
{
    // Static, so the sign list is built on the first call and reused afterwards.
    static const QStringList combiningSigns = KeyCodeMapping().combiningSignList;
    const QString syllable = textEditingController_.syllableAtCursor(combiningSigns);
    TypedLog::write(QStringLiteral("In checkForSyllableAndReturnString --------------       ") + syllable);
    return syllable;
}

void FieldLessonController::speakTextAfterCurrentCursorPosition()
{
    // With the two-letter text "ab", offset 1 speaks from "b", while offset 2 equals the size and
    // falls through to the beep.
    const int offset = textEditingController_.cursorOffset();
    if (offset < textEditingController_.text().size()) {
        const QString syllable = checkForSyllableAndReturnString();
        speakTextOnScreenAfterCursor(
            textEditingController_.text().at(offset) == u' ' ? QStringLiteral("space") : syllable);
        return;
    }
    playBeepSound();
}

void FieldLessonController::speakTextOnScreenAfterCursor(const QString& text)
{
    speakCharacter(SpokenEditing::forSyllable(text, Constants::otherMasterCharactersTableData),
        QStringLiteral("Exception accur in playing charcater audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller"));
}

void FieldLessonController::speakCharacter(const SpokenCharacter& spoken, const QString& failureLog)
{
    AudioPlayer* player = characterAudioPLayer();
    sound().stop(player);
    // Copies the text, because the failure callback below may run after the caller's spoken
    // reference has gone. The flags mark it as typed speech in the character locale that does not
    // carry the lesson on.
    const auto speak = [this, player, text = spoken.text] { playTextToSpeech({}, player, text, false, true, true); };
    if (spoken.audio.isEmpty() || isNullAudioName(spoken.audio)) {
        speak();
        return;
    }
    if (SoundDesk::isReleased(player))
        return;
    sound().playFile(player, Constants::getCharacterAudioFilePath(), spoken.audio, {}, [speak, failureLog] {
        Log::write(failureLog);
        speak();
    });
}
