#include "home/presentation/logic/sound/sound_desk.h"

#include "core/platform/audio_player.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"
#include "core/platform/speech_engine.h"
#include "core/platform/typed_log.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"

#include <algorithm>

namespace {

constexpr int settleMs = 50;
constexpr int afterOneCharacterMs = 100;

Scheduler& scheduler()
{
    return *Platform::current().scheduler;
}

QString courseLanguageLower()
{
    return Constants::getCurrentCourseLanguage().value_or(QString()).toLower().trimmed();
}

// A text that is one punctuation mark is spoken by its name in the English and German courses.
QString spokenForm(const QString& text)
{
    static const KeyCodeMapping mapping;
    const QString language = courseLanguageLower();
    if (language == QLatin1String("en_mr") || language == QLatin1String("en_hi") || language == QLatin1String("en")
        || language == QLatin1String("en_kn"))
        return mapping.punctuationToEnglishNameMap.value(text, text);
    if (language == QLatin1String("de"))
        return mapping.punctuationToGermanNameMap.value(text, text);
    return text;
}

} // namespace

struct SoundDesk::Utterance {
    qint64 generation = 0;
    bool carriesLesson = false;
    // Speaking has begun (the settle is over).
    bool started = false;
    bool done = false;
    // The games mark the player completed after onDone has run.
    bool playerLast = false;
    QPointer<AudioPlayer> player;
    Step onDone;
};

SoundDesk::SoundDesk(ScreenPart part, QObject* parent)
    : QObject(parent)
    , part_(part)
    , idleTimer_(scheduler().createTimer([this] {
        if (onIdle_)
            onIdle_();
    }))
{
}

SoundDesk::~SoundDesk()
{
    releaseAll();
}

// ---------------------------------------------------------------- players

AudioPlayer* SoundDesk::createPlayer()
{
    players_.push_back(Platform::current().audio->create());
    AudioPlayer* player = players_.back().get();
    connect(player, &AudioPlayer::stateChanged, this, [this, player](PlayerState state) { onPlayerState(player, int(state)); });
    connect(player, &AudioPlayer::failed, this, [this, player] { onPlayerFailed(player); });
    if (released_)
        player->release();
    return player;
}

void SoundDesk::onPlayerState(AudioPlayer* player, int rawState)
{
    const auto state = PlayerState(rawState);
    if (state == PlayerState::Stopped || state == PlayerState::Disposed) {
        followUps_.erase(player);
        return;
    }
    if (state != PlayerState::Completed)
        return;
    const auto found = followUps_.find(player);
    Step followUp;
    if (found != followUps_.end()) {
        followUp = std::move(found->second.step);
        followUps_.erase(found);
    }
    emit playerCompleted(player);
    if (followUp)
        followUp();
}

void SoundDesk::onPlayerFailed(AudioPlayer* player)
{
    const auto found = followUps_.find(player);
    if (found == followUps_.end())
        return;
    FollowUp followUp = std::move(found->second);
    followUps_.erase(found);
    if (followUp.onFailed)
        followUp.onFailed();
    else if (followUp.step)
        followUp.step();
}

AudioPlayer* SoundDesk::renewPlayer(AudioPlayer* player)
{
    const auto found = std::find_if(players_.begin(), players_.end(), [player](const auto& p) { return p.get() == player; });
    if (found != players_.end()) {
        if (player == typedPlayer_)
            forgetTyped();
        followUps_.erase(player);
        if (!isReleased(player)) {
            if (player->state() == PlayerState::Playing)
                noteCut();
            player->stop();
            player->release();
        }
        // It may be the sender of the signal being handled: it goes once that is over.
        AudioPlayer* retired = found->release();
        players_.erase(found);
        disconnect(retired, nullptr, this, nullptr);
        retired->setParent(this);
        retired->deleteLater();
        if (lastPlayer_ == player)
            lastPlayer_ = nullptr;
        if (idlePlayer_ == player)
            idlePlayer_ = nullptr;
        if (background_ == player)
            background_ = nullptr;
    }
    return createPlayer();
}

bool SoundDesk::isReleased(const AudioPlayer* player)
{
    return !player || player->state() == PlayerState::Disposed;
}

bool SoundDesk::playFile(AudioPlayer* player, const QString& folder, const QString& fileName, Step followUp,
    Step onFailed, bool carries)
{
    return playPath(player, isReleased(player) ? std::nullopt : contentFilePath(folder, fileName), std::move(followUp),
        std::move(onFailed), carries);
}

bool SoundDesk::playPath(
    AudioPlayer* player, const std::optional<QString>& path, Step followUp, Step onFailed, bool carries)
{
    return play(player, path, std::move(followUp), std::move(onFailed), carries, false);
}

bool SoundDesk::play(
    AudioPlayer* player, const std::optional<QString>& path, Step followUp, Step onFailed, bool carries, bool typed)
{
    const std::optional<QByteArray> bytes = isReleased(player) || suspended_ || !path || path->isEmpty()
        ? std::nullopt
        : CommonFunctionUtil::getFileFromPath(*path);
    if (!bytes) {
        if (onFailed)
            onFailed();
        return false;
    }
    if (!typed && player != background_)
        stopTyped();
    stop(player);
    if (!silenceOthers(player, true) || isReleased(player))
        return true;
    if (followUp || onFailed)
        followUps_[player] = FollowUp {std::move(followUp), std::move(onFailed), carries};
    ++soundsStarted_;
    player->playBytes(*bytes, *path);
    return true;
}

void SoundDesk::playAsset(AudioPlayer* player, const QString& asset)
{
    if (isReleased(player) || suspended_)
        return;
    if (player != background_)
        stopTyped();
    stop(player);
    if (!silenceOthers(player, true) || isReleased(player))
        return;
    ++soundsStarted_;
    player->playAsset(asset);
}

bool SoundDesk::silenceOthers(const AudioPlayer* keep, bool speechToo)
{
    // The background goes on under everything.
    if (keep && keep == background_)
        return true;
    const quint64 startedBefore = soundsStarted_;
    // A copy: an end that carries the screen on may make players.
    std::vector<QPointer<AudioPlayer>> playing;
    for (const auto& player : players_)
        if (player.get() != keep && player.get() != background_ && player->state() == PlayerState::Playing)
            playing.emplace_back(player.get());
    // What an ended sound leads to is the screen's own next sound: it is left to play.
    const auto movedOn = [this, startedBefore] { return soundsStarted_ != startedBefore; };
    for (const QPointer<AudioPlayer>& player : playing) {
        if (movedOn())
            return false;
        if (!player || player->state() != PlayerState::Playing)
            continue;
        const auto found = followUps_.find(player.data());
        if (found != followUps_.end() && found->second.carries) {
            noteCut();
            player->markCompleted();
        } else
            stop(player.data());
    }
    if (movedOn())
        return false;
    if (speechToo && current_ && !current_->done) {
        stopEngine();
        const std::shared_ptr<Utterance> silenced = current_;
        if (silenced->carriesLesson)
            complete(silenced);
        else
            silenced->done = true;
    }
    return !movedOn();
}

void SoundDesk::stop(AudioPlayer* player)
{
    if (isReleased(player))
        return;
    if (typedHeard_ != 0 && player == typedPlayer_)
        forgetTyped();
    followUps_.erase(player);
    if (player->state() == PlayerState::Playing)
        noteCut();
    player->stop();
}

void SoundDesk::noteCut()
{
    lastCutMs_ = scheduler().nowMs();
}

bool SoundDesk::isSounding() const
{
    if (current_ && !current_->done)
        return true;
    return std::any_of(players_.begin(), players_.end(), [this](const auto& player) {
        return player.get() != background_ && player->state() == PlayerState::Playing;
    });
}

void SoundDesk::stopAll()
{
    stopTyped();
    for (const auto& player : players_)
        stop(player.get());
    stopSpeech();
}

void SoundDesk::suspend()
{
    suspended_ = true;
    forgetTyped();
    followUps_.clear();
    if (current_)
        current_->done = true;
    for (const auto& player : players_)
        stop(player.get());
    stopEngine();
}

void SoundDesk::resume()
{
    suspended_ = false;
}

void SoundDesk::releaseAll()
{
    released_ = true;
    idleTimer_->stop();
    // Nothing may complete once the desk lets go, not even speech that carried the lesson.
    ++generation_;
    current_.reset();
    forgetTyped();
    followUps_.clear();
    for (const auto& player : players_) {
        if (isReleased(player.get()))
            continue;
        player->stop();
        player->release();
    }
    followUps_.clear();
    stopEngine();
}

// ---------------------------------------------------------------- decoding ahead

void SoundDesk::preloadFile(const QString& folder, const QString& fileName)
{
    if (released_)
        return;
    const std::optional<QString> path = contentFilePath(folder, fileName);
    if (!path)
        return;
    if (const std::optional<QByteArray> bytes = CommonFunctionUtil::getFileFromPath(*path))
        Platform::current().audio->preload(*bytes, *path);
}

void SoundDesk::preloadForSubTask(const std::optional<SubTaskTableData>& subTask)
{
    if (!subTask)
        return;
    static const KeyCodeMapping mapping;
    static const KeyCodeMappingGerman german;
    const QString language = courseLanguageLower();
    const bool isGerman = language == QLatin1String("de");
    QStringList keyCodes;
    if (subTask->expectedInput.trimmed() == QLatin1String("Any(list_of_home_row_key)"))
        keyCodes = isGerman ? german.homeRowKeyCodeList : mapping.homeRowKeyCodeList;
    else if (const std::optional<QString> code = KeyCode::forExpectedInput(subTask->expectedInput, language))
        keyCodes << *code;
    const QString characters = Constants::getCharacterAudioFilePath();
    for (const QString& code : keyCodes) {
        const std::optional<QString> keyName = (isGerman ? german.keyCodeToKeyNameMap : mapping.keyCodeToKeyNameMap).value(code);
        if (!keyName)
            continue;
        // The row the typed character's sound is looked up in.
        for (const auto& row : Constants::otherMasterCharactersTableData) {
            if (row.englishCharacter == *keyName || row.symbol == *keyName) {
                preloadFile(characters, row.translatedAudio);
                break;
            }
        }
    }
    const QString messages = Constants::getRightWrongAudioMessagePath();
    for (const QStringList* names : {&Constants::listOfAppreciationAudio, &Constants::listOfWarningAudio})
        for (const QString& name : *names)
            preloadFile(messages, name);
}

// ---------------------------------------------------------------- speech

void SoundDesk::replaceEngine()
{
    stopEngine();
    if (engine_) {
        // The old handle may be the sender of the signal being handled: it goes once that is over.
        SpeechEngine* retired = engine_.release();
        disconnect(retired, nullptr, this, nullptr);
        retired->setParent(this);
        retired->deleteLater();
    }
    engine_ = ScreenVoices::speechFor(part_);
}

void SoundDesk::speak(SpeechRequest request, Step onDone)
{
    say(std::move(request), std::move(onDone), false, false);
}

std::shared_ptr<SoundDesk::Utterance> SoundDesk::say(SpeechRequest request, Step onDone, bool typed, bool afterTyped)
{
    // Nothing of a covered screen is heard; what it waits for is kept by its continuation.
    if (released_ || suspended_)
        return nullptr;
    if (!typed)
        stopTyped();
    auto utterance = std::make_shared<Utterance>();
    utterance->carriesLesson = request.carriesLesson;
    utterance->player = request.player;
    utterance->playerLast = request.style == SpeechStyle::game;
    utterance->onDone = std::move(onDone);
    // One voice: the players fall silent (the utterance spoken before is overtaken below).
    if (!silenceOthers(nullptr, false)) {
        // The screen went on to a sound of its own: this one is not heard, but what it carries goes on.
        if (utterance->carriesLesson)
            complete(utterance);
        return nullptr;
    }
    ++soundsStarted_;
    utterance->generation = ++generation_;
    if (typed)
        typedUtterance_ = utterance;
    // What was asked for last is what a repeat says, even when a key cut it before it began.
    if (request.rememberForRepeat)
        lastSpokenText_ = request.text;
    const std::shared_ptr<Utterance> overtaken = std::exchange(current_, utterance);
    replaceEngine();
    if (overtaken && !overtaken->done) {
        if (overtaken->carriesLesson)
            complete(overtaken);
        else
            overtaken->done = true;
        // The lesson, moved on by that step, has spoken again: this utterance is overtaken in turn.
        if (current_ != utterance)
            return utterance;
    }
    if (request.style == SpeechStyle::lesson) {
        const int settle = settleFor(request, afterTyped);
        scheduler().singleShot(settle, this, [this, utterance, request = std::move(request)] { start(utterance, request); });
        return utterance;
    }
    start(utterance, request);
    return utterance;
}

int SoundDesk::settleFor(const SpeechRequest& request, bool afterTyped) const
{
    // A typed character that follows another one heard to its end: nothing was cut, and nothing
    // may collapse it.
    if (afterTyped)
        return 0;
    // The settle lets a burst of requests collapse to the last: nothing of speech overtaken within
    // it reaches the speech daemon, which says what it has begun for a moment at least. Speech that
    // carries the lesson is the lesson's own next step, asked for while its keys are held off and
    // its delayed steps dropped: what could overtake it is asked for in the same turn, so it waits
    // for the end of the turn only. Only a sound the desk has just cut (this request's or one
    // before) keeps it to the rest of the settle, so that the cut sound has left the sound server
    // before it speaks.
    if (!request.carriesLesson)
        return settleMs;
    if (!lastCutMs_)
        return 0;
    return int(std::clamp<qint64>(*lastCutMs_ + settleMs - scheduler().nowMs(), 0, settleMs));
}

void SoundDesk::start(const std::shared_ptr<Utterance>& utterance, const SpeechRequest& request)
{
    if (utterance != current_ || utterance->done || released_)
        return;
    utterance->started = true;
    SpeechEngine* engine = engine_.get();
    engine->setLanguage(request.language.isEmpty()
            ? CommonFunctionUtil::ttsLocaleFor(Constants::getCurrentCourseLanguage(), request.characterLocale)
            : request.language);
    const qsizetype length = request.text.size();
    if (request.style == SpeechStyle::lesson || request.style == SpeechStyle::game)
        engine->setSpeechRate(length >= 4 ? 0.5 : 0.3);
    if (request.style == SpeechStyle::lesson && length == 1)
        engine->setPitch(1.0);
    if (request.rate)
        engine->setSpeechRate(*request.rate);
    if (request.pitch)
        engine->setPitch(*request.pitch);
    if (request.volume)
        engine->setVolume(*request.volume);
    engine->awaitSpeakCompletion(request.awaitCompletion);
    const bool pauseAfter = request.style == SpeechStyle::lesson && length == 1;
    // Only the engine of the newest utterance is connected. Its line is over once: at its end, or
    // when another voice of the program (an alert's) speaks in its place, which reports no end of
    // it: what waits for it goes on either way. The desk's own stops are its own.
    const auto over = [this, utterance, pauseAfter] {
        if (!std::exchange(engineSpeaking_, false))
            return;
        if (utterance != current_)
            return;
        if (pauseAfter)
            scheduler().singleShot(afterOneCharacterMs, this, [this, utterance] {
                if (utterance == current_)
                    complete(utterance);
            });
        else
            complete(utterance);
    };
    connect(engine, &SpeechEngine::completed, this, over);
    connect(engine, &SpeechEngine::lineOver, this, over);
    if (request.text.isEmpty()) {
        // The games' routine has nothing to say and only reports the player's end.
        if (request.style == SpeechStyle::game)
            utterance->onDone = {};
        complete(utterance);
        return;
    }
    if (request.logged && request.typed)
        TypedLog::write(request.text);
    else if (request.logged)
        Log::write(request.text);
    const bool byName = request.style != SpeechStyle::plain || request.punctuationByName;
    engineSpeaking_ = true;
    engine->speak(byName ? spokenForm(request.text) : request.text);
}

void SoundDesk::complete(const std::shared_ptr<Utterance>& utterance)
{
    if (utterance->done)
        return;
    utterance->done = true;
    const QPointer<AudioPlayer> player = utterance->player;
    const auto markPlayer = [player] {
        if (player && !isReleased(player))
            player->markCompleted();
    };
    if (!utterance->playerLast)
        markPlayer();
    if (Step onDone = std::move(utterance->onDone))
        onDone();
    if (utterance->playerLast)
        markPlayer();
}

void SoundDesk::stopEngine()
{
    if (std::exchange(engineSpeaking_, false))
        noteCut();
    if (engine_)
        engine_->stop();
}

void SoundDesk::stopSpeech()
{
    // A typed character answers its key: the release of that key, or of one rolled over it, is no
    // reason to cut it.
    if (current_ && current_ == typedUtterance_ && !current_->done)
        return;
    stopEngine();
    const std::shared_ptr<Utterance> stopped = current_;
    if (!stopped || stopped->done)
        return;
    if (stopped->carriesLesson)
        complete(stopped);
    else if (stopped->started)
        stopped->done = true;
}

bool SoundDesk::isCarryingLesson() const
{
    return current_ && current_->carriesLesson && !current_->done;
}

// ---------------------------------------------------------------- typed characters

void SoundDesk::sayTyped(TypedCharacter character)
{
    if (released_ || suspended_)
        return;
    // One heard that was cut without the desk knowing: those waiting for it go with it.
    if (typedHeard_ != 0 && !isTypedHeard())
        forgetTyped();
    typedWaiting_.push_back(std::move(character));
    sayNextTyped(false);
}

void SoundDesk::sayNextTyped(bool afterTyped)
{
    while (typedHeard_ == 0 && !typedWaiting_.empty() && !released_ && !suspended_) {
        TypedCharacter next = std::move(typedWaiting_.front());
        typedWaiting_.pop_front();
        if (next.stillWanted && !next.stillWanted())
            continue;
        beginTyped(std::move(next), afterTyped);
    }
}

void SoundDesk::beginTyped(TypedCharacter character, bool afterTyped)
{
    const quint64 typed = ++typedCount_;
    typedHeard_ = typed;
    const Step ended = [this, typed] { typedEnded(typed); };
    const Step speakInstead = [this, typed, ended, afterTyped, spoken = character.spoken] {
        if (typedHeard_ != typed)
            return;
        typedPlayer_ = nullptr;
        if (!say(spoken, ended, true, afterTyped) && typedHeard_ == typed)
            forgetTyped();
    };
    if (character.recording.isEmpty() || isNullAudioName(character.recording)) {
        speakInstead();
        return;
    }
    const Step failed = [speakInstead, log = character.recordingFailureLog] {
        if (!log.isEmpty())
            Log::write(log);
        speakInstead();
    };
    AudioPlayer* player = character.player;
    if (play(player, isReleased(player) ? std::nullopt : contentFilePath(character.folder, character.recording), ended,
            failed, false, true)
        && typedHeard_ == typed) {
        if (player->state() == PlayerState::Playing)
            typedPlayer_ = player;
        else
            forgetTyped();
    }
}

void SoundDesk::typedEnded(quint64 typed)
{
    if (typed != typedHeard_)
        return;
    typedHeard_ = 0;
    typedPlayer_ = nullptr;
    typedUtterance_.reset();
    sayNextTyped(true);
}

bool SoundDesk::isTypedHeard() const
{
    if (typedHeard_ == 0)
        return false;
    if (typedUtterance_)
        return typedUtterance_ == current_ && !typedUtterance_->done;
    return typedPlayer_ && typedPlayer_->state() == PlayerState::Playing;
}

void SoundDesk::forgetTyped()
{
    typedHeard_ = 0;
    typedPlayer_ = nullptr;
    typedUtterance_.reset();
    typedWaiting_.clear();
}

void SoundDesk::stopTyped()
{
    typedWaiting_.clear();
    if (typedHeard_ == 0)
        return;
    const QPointer<AudioPlayer> player = typedPlayer_;
    const std::shared_ptr<Utterance> utterance = typedUtterance_;
    forgetTyped();
    if (player)
        stop(player);
    if (utterance && utterance == current_ && !utterance->done) {
        stopEngine();
        utterance->done = true;
    }
}

// ---------------------------------------------------------------- repeat

void SoundDesk::rememberPlayback(AudioPlayer* player, const QString& folder, const QString& fileName)
{
    lastPlayer_ = player;
    lastPlayedPath_ = contentFilePath(folder, fileName).value_or(QString());
}

void SoundDesk::repeatLast(Step afterEnd)
{
    stop(lastPlayer_);
    const auto speakAgain = [this, afterEnd] {
        Log::write(QStringLiteral("Exception accur in playing last audio in char acquaintance"));
        SpeechRequest again;
        again.text = lastSpokenText_;
        again.player = lastPlayer_;
        speak(std::move(again), afterEnd);
    };
    if (lastPlayedPath_.isEmpty())
        speakAgain();
    else
        playPath(lastPlayer_, lastPlayedPath_, afterEnd, speakAgain);
}

// ---------------------------------------------------------------- idle prompt

void SoundDesk::armIdleTimer(int ms)
{
    if (released_)
        return;
    idleTimer_->start(ms);
}

void SoundDesk::cancelIdleTimer()
{
    idleTimer_->stop();
}

bool SoundDesk::isIdleTimerActive() const
{
    return idleTimer_->isActive();
}

AudioPlayer* SoundDesk::idlePlayer()
{
    if (!idlePlayer_)
        idlePlayer_ = createPlayer();
    return idlePlayer_;
}

void SoundDesk::playIdlePrompt(const QString& folder, const std::optional<QString>& audioName,
    const std::optional<QString>& message, Step onEnded, const QString& failureLog)
{
    const auto speakInstead = [this, audioName, message, onEnded, failureLog] {
        Log::write(failureLog + QStringLiteral("cannot play ") + audioName.value_or(QStringLiteral("null")));
        stop(idlePlayer());
        if (!message)
            return;
        SpeechRequest prompt;
        prompt.text = *message;
        prompt.style = SpeechStyle::plain;
        prompt.rememberForRepeat = false;
        prompt.logged = false;
        speak(std::move(prompt), onEnded);
    };
    if (!audioName) {
        speakInstead();
        return;
    }
    playFile(idlePlayer(), folder, *audioName, [this, onEnded] {
        stop(idlePlayer_);
        if (onEnded)
            onEnded();
    }, speakInstead);
}
