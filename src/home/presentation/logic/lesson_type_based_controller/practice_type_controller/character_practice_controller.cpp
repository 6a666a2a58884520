#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"

#include "core/platform/log.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"

CharacterPracticeController::CharacterPracticeController(const UseCases& useCases, QObject* parent)
    : LessonRunner(typeCounters(), useCases, {}, parent)
{
    init();
}

LessonCounters& CharacterPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

void CharacterPracticeController::playCharPositionAudio(const QString& expectedKeyCode)
{
    AudioPlayer* player = characterPositionAudioPLayer();
    stopPlayer(player);
    const std::optional<QString> keyName = keyNameOf(expectedKeyCode);
    if (!keyName) {
        Log::write(QStringLiteral("Key name is null in showKeySymbolWithSoundOnScreen in charcater_acquaintance_controller"));
        return;
    }
    QString recording;
    QString description;
    for (const auto& row : Constants::otherMasterCharactersTableData) {
        if (row.englishCharacter == *keyName || row.symbol == *keyName) {
            recording = row.positionAudio;
            description = row.position.isEmpty() ? row.translatedCharacter : row.position;
            break;
        }
    }
    const QString spoken = description.isEmpty() ? *keyName : description;
    cancelIdleTimer();
    if (recording.isEmpty() || isNullAudioName(recording)) {
        playTextToSpeech({}, player, spoken);
        return;
    }
    if (isReleased(player))
        return;
    if (playFile(player, Constants::getCharacterPositionFilePath(), recording, [this] {
            stopPlayer(characterPositionAudioPLayer());
            setTimerForIdleScenario();
        }))
        return;
    Log::write(QStringLiteral("Exception occur in playing character position audio in char practice controller"));
    playTextToSpeech({}, player, spoken);
}
