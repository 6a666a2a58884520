/*
 * Loads the key stroke rows for the current course language and, for a chosen row, plays the key's
 * sound followed by its description. Each of the two has its own player and falls back to speech
 * when its file cannot be read or played. The path runs from speakCurrentInstruction() through
 * playKeySound() to playDescriptionSound(), which starts on the player's Completed state or at the
 * end of the spoken key. keySoundEntry_ and descriptionEntry_ hold the row whose sound was
 * started, and generation_ tells speech of the present request from that of an older one.
 */
#include "home/presentation/logic/other_controller/key_strokes_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/speech_engine.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/screen_voices.h"

#include <exception>

namespace {
// Decimal text, since the recognizer is given key codes as QString::number() writes them.
const QString f4KeyCode = QStringLiteral("4294969348");

bool isInstructionRow(const OtherMasterKeyStrokesTableData& row)
{
    return row.key.trimmed().toLower() == QLatin1String("instruction");
}
}

KeyStrokesController::KeyStrokesController(FetchKeyStrokesDataUsecase fetchKeyStrokesDataUsecase, QObject* parent)
    : QObject(parent)
    , fetchKeyStrokesDataUsecase_(std::move(fetchKeyStrokesDataUsecase))
    , doublePress_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
    , tts_(newSpeechEngine())
{
    init();
}

KeyStrokesController::~KeyStrokesController()
{
    disposeAudioObjects();
}

void KeyStrokesController::init()
{
    doublePress_.reset();
    keyPlayer_ = Platform::current().audio->create();
    descriptionPlayer_ = Platform::current().audio->create();
    connect(keyPlayer_.get(), &AudioPlayer::stateChanged, this, &KeyStrokesController::onKeyPlayerStateChanged);
    // The entry is taken out before the fallback starts, so a repeated failure of the same sound
    // does not speak twice, and a failure after the entry was cleared does nothing.
    connect(keyPlayer_.get(), &AudioPlayer::failed, this, [this] {
        if (const std::optional<int> index = std::exchange(keySoundEntry_, std::nullopt))
            speakKey(*index);
    });
    connect(descriptionPlayer_.get(), &AudioPlayer::failed, this, [this] {
        if (const std::optional<int> index = std::exchange(descriptionEntry_, std::nullopt))
            speakDescription(*index);
    });
    fetchKeyStrokesData();
}

void KeyStrokesController::fetchKeyStrokesData()
{
    if (viewState_.isLoading) {
        Log::write(QStringLiteral("fetchKeyStrokesData :- Already busy in fetching data"));
        return;
    }
    try {
        publish({true, true, false, std::nullopt});
        const std::optional<QString> code = CommonFunctionUtil::getCurrentCourseLanguage();
        if (!code) {
            Log::write(QStringLiteral("Current Lang id is null in fetchKeyStrokesData in key strokes controller"));
            return;
        }
        const QList<OtherMasterKeyStrokesTableData> rows = fetchKeyStrokesDataUsecase_.call(*code);
        // Instruction rows go to the front, each before the ones found earlier.
        keyStrokes_.clear();
        // With A and B as plain rows and X and Y as instructions, A X B Y becomes Y X A B. The
        // index given to the play and speak methods counts in this order.
        for (const auto& row : rows) {
            if (isInstructionRow(row))
                keyStrokes_.prepend(row);
            else
                keyStrokes_.append(row);
        }
        publish({true, false, true, rows});
        Platform::current().scheduler->singleShot(firstItemFocusDelayMs, this, [this] {
            if (!keyStrokes_.isEmpty())
                emit firstItemFocusRequested();
        });
    } catch (const std::exception& e) {
        publish({true, false, false, std::nullopt});
        Log::write(QStringLiteral("Exception accur in fetchKeyStrokesData ") + QString::fromUtf8(e.what()));
    }
}

void KeyStrokesController::publish(KeyStrokesViewState state)
{
    viewState_ = std::move(state);
    emit viewStateChanged(viewState_);
}

void KeyStrokesController::speakCurrentInstruction(int index)
{
    // The generation is raised and the entries cleared before anything is stopped, so that what
    // the players and the engine report while stopping is not taken for a finished or failed sound
    // and cannot start the old row's description.
    ++generation_;
    keySoundEntry_.reset();
    descriptionEntry_.reset();
    if (isLive(keyPlayer_.get()))
        keyPlayer_->stop();
    if (isLive(descriptionPlayer_.get()))
        descriptionPlayer_->stop();
    if (tts_)
        tts_->stop();
    playKeySound(index);
}

void KeyStrokesController::playKeySound(int index)
{
    if (index < 0 || index >= keyStrokes_.size() || !isLive(keyPlayer_.get()))
        return;
    const auto& row = keyStrokes_.at(index);
    keyPlayer_->stop();
    const std::optional<QString> path = contentFilePath(getPathForKeyAudio(), row.keyAudio);
    const std::optional<QByteArray> bytes = path ? CommonFunctionUtil::getFileFromPath(*path) : std::nullopt;
    if (bytes) {
        // Set before playing starts, so a failure reported from within playBytes() already finds
        // its row.
        keySoundEntry_ = index;
        keyPlayer_->playBytes(*bytes, *path);
        return;
    }
    speakKey(index);
}

void KeyStrokesController::speakKey(int index)
{
    if (index < 0 || index >= keyStrokes_.size())
        return;
    const auto& row = keyStrokes_.at(index);
    Log::write(QStringLiteral("Error accur in playing key sound in key strokes controller"));
    tts_ = newSpeechEngine();
    tts_->stop();
    // Keeps the generation of this request: if it is 4 here and speakCurrentInstruction() has
    // since raised it to 5, a late completion is dropped instead of starting the old row's
    // description over the new row.
    connect(tts_.get(), &SpeechEngine::completed, this, [this, index, generation = generation_] {
        if (generation != generation_)
            return;
        if (isLive(keyPlayer_.get()))
            keyPlayer_->stop();
        playDescriptionSound(index);
    });
    tts_->speak(row.key);
}

void KeyStrokesController::onKeyPlayerStateChanged(PlayerState state)
{
    if (state != PlayerState::Completed || !keySoundEntry_)
        return;
    const int index = *keySoundEntry_;
    // Cleared before stop(), so a further Completed report cannot start the description a second
    // time.
    keySoundEntry_.reset();
    keyPlayer_->stop();
    playDescriptionSound(index);
}

void KeyStrokesController::playDescriptionSound(int index)
{
    if (index < 0 || index >= keyStrokes_.size() || !isLive(descriptionPlayer_.get()))
        return;
    const auto& row = keyStrokes_.at(index);
    descriptionPlayer_->stop();
    const std::optional<QString> path = contentFilePath(getPathForDescriptionAudio(), row.descriptionAudio);
    const std::optional<QByteArray> bytes = path ? CommonFunctionUtil::getFileFromPath(*path) : std::nullopt;
    if (bytes) {
        descriptionEntry_ = index;
        descriptionPlayer_->playBytes(*bytes, *path);
        return;
    }
    speakDescription(index);
}

void KeyStrokesController::speakDescription(int index)
{
    if (index < 0 || index >= keyStrokes_.size())
        return;
    const auto& row = keyStrokes_.at(index);
    Log::write(QStringLiteral("Error accur in playing description sound in key strokes controller"));
    // Last step of the chain: nothing here is connected to the new engine's completion, so no
    // other sound follows the description.
    tts_ = newSpeechEngine();
    tts_->stop();
    descriptionPlayer_->stop();
    tts_->speak(row.description);
}

std::unique_ptr<SpeechEngine> KeyStrokesController::newSpeechEngine()
{
    auto engine = ScreenVoices::speechFor(ScreenPart::helpKeys);
    // Read anew for each engine, so a fallback speaks in the language set at that moment.
    engine->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
    return engine;
}

QString KeyStrokesController::getPathForKeyAudio()
{
    return Constants::contentFolderPath(QStringLiteral("keystrokes"), QStringLiteral("keys"));
}

QString KeyStrokesController::getPathForDescriptionAudio()
{
    return Constants::contentFolderPath(QStringLiteral("keystrokes"), QStringLiteral("descriptions"));
}

bool KeyStrokesController::onKeyPressedByUser(const std::function<void()>& removeKeyboardHandler,
    const KeyEvent& event, const std::function<void()>& onReturn)
{
    // Every path returns true, so the page claims all keys, also those it does nothing with.
    if (!event.isUp())
        return true;
    // Escape leaves as the other screens do: a learner who does not know the double F4 is not
    // kept here.
    if (event.logicalKey == LogicalKeys::escape) {
        exitFromCurrentPage(removeKeyboardHandler, onReturn);
        return true;
    }
    // No Shift prefix here: F4 counts with or without Shift.
    const QString code = QString::number(event.logicalKey);
    const std::optional<QString> doublePressed = doublePress_.keyReleased(code);
    if (doublePressed && *doublePressed == f4KeyCode)
        exitFromCurrentPage(removeKeyboardHandler, onReturn);
    return true;
}

void KeyStrokesController::exitFromCurrentPage(
    const std::function<void()>& removeKeyboardHandler, const std::function<void()>& onReturn)
{
    if (removeKeyboardHandler)
        removeKeyboardHandler();
    // The audio is let go before the screen is popped, and onReturn runs ahead of the pop too.
    disposeAudioObjects();
    if (onReturn)
        onReturn();
    Platform::current().navigator->pop();
}

// Runs on exit and again from the destructor; isLive() makes a later pass skip players already
// disposed. Raising the generation drops a speech completion still on its way, which would
// otherwise go on to the description.
void KeyStrokesController::disposeAudioObjects()
{
    ++generation_;
    keySoundEntry_.reset();
    for (AudioPlayer* player : {keyPlayer_.get(), descriptionPlayer_.get()}) {
        if (isLive(player)) {
            player->stop();
            player->release();
        }
    }
    if (tts_)
        tts_->stop();
}

bool KeyStrokesController::isLive(const AudioPlayer* player)
{
    return player && player->state() != PlayerState::Disposed;
}
