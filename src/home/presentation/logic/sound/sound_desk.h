#pragma once

#include "core/database/tables/all_tables.h"
#include "core/util/screen_voices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AudioPlayer;
class SpeechEngine;
class Timer;

enum class SpeechStyle {
    // The lessons' routine: speaking starts after a 50 ms settle (speech that carries the lesson: at
    // the end of its turn, unless the desk cut a sound less than the settle ago; see settleFor);
    // rate 0.3 up to three characters
    // (pitch 1.0 for one) and 0.5 from four; a one-character text completes 100 ms after it was
    // spoken; a text that is one punctuation mark is spoken by its name in the English and German
    // courses.
    lesson,
    // Spoken at once with only the language set (and whatever the request sets besides).
    plain,
    // The games' routine: spoken at once; rate 0.3 up to three characters and 0.5 from four,
    // pitch as it is; a text that is one punctuation mark is spoken by its name in the English and
    // German courses. At the end onDone runs first and the player is marked completed after it;
    // an empty text only marks the player completed.
    game,
};

// One utterance for SoundDesk::speak.
struct SpeechRequest {
    QString text;
    SpeechStyle style = SpeechStyle::lesson;
    // The locale for a spoken character rather than the course's instruction locale.
    bool characterLocale = false;
    // Instead of the course's locale, when not empty.
    QString language;
    std::optional<double> rate;
    std::optional<double> pitch;
    std::optional<double> volume;
    bool awaitCompletion = false;
    // The completion moves the lesson on: a stop or newer speech completes the utterance at once
    // instead of dropping it, so the lesson never waits for an end that cannot come.
    bool carriesLesson = false;
    // Kept, when asked for, as the text that repeatLast() speaks again.
    bool rememberForRepeat = true;
    // The text goes to the log before it is spoken.
    bool logged = true;
    // The text is what the learner typed (a key's name, a read or removed part of the field): it
    // goes to the log as such a line (TypedLog::write).
    bool typed = false;
    // A text that is one punctuation mark is spoken by its name in the English and German courses
    // (always so in the lesson style).
    bool punctuationByName = false;
    // Marked completed when the utterance completes (callers follow the player, not the speech).
    AudioPlayer* player = nullptr;
};

// The sound of one screen's controller: its players, its speech, the repeat of the last
// instruction (F6) and the idle prompt. Every continuation it runs is owned by it: destroying the
// desk (or releaseAll) ends every sound and drops every follow-up.
//
// One voice: the learner hears one sound of the screen at a time. A sound that starts silences
// every other sound of the desk (the background, such as a game's clock, aside). A silenced sound
// that carries the screen on counts as ended, as a stopped utterance that carries the lesson
// does; any other is cut, its follow-up dropped. When that end moves the screen on to a sound of
// its own, the sound that silenced it yields: it is not heard.
//
// Rules of the speech: each utterance has a generation; only the newest one may speak and
// complete. An overtaken or stopped utterance stays silent and never completes, unless it carries
// the lesson: then it completes once, right away. Of the lesson speech asked for within its settle,
// only the last is heard: nothing of one overtaken before it begins is said.
//
// Typed characters are the exception to both: each is heard whole, in the order typed (sayTyped).
class SoundDesk final : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    // Its speech is the part's (ScreenVoices).
    explicit SoundDesk(ScreenPart part, QObject* parent = nullptr);
    ~SoundDesk() override;

    // ---- players
    // A player of the desk; it lives as long as the desk, released by releaseAll().
    AudioPlayer* createPlayer();
    // Releases a player of the desk (it goes once no signal of it can arrive) and gives a new one.
    AudioPlayer* renewPlayer(AudioPlayer* player);
    static bool isReleased(const AudioPlayer* player);
    // Plays a content file (a bare file name inside the folder); followUp runs at this playback's
    // completion only (a stop drops it). False when it cannot be played: no name, "null", a name
    // that is not a bare file name, an unreadable file, a released player, a covered screen.
    // onFailed is the caller's answer to a sound that cannot be played, run instead of followUp:
    // at once when the answer is false, or later when the player cannot decode or output the
    // sound. Without onFailed such a failure runs followUp, so nobody waits for an end that
    // cannot come. carries: the recording carries the screen on, so a newer sound that silences
    // it marks its player completed (followUp runs) instead of dropping followUp.
    bool playFile(AudioPlayer* player, const QString& folder, const QString& fileName, Step followUp = {},
        Step onFailed = {}, bool carries = false);
    bool playPath(AudioPlayer* player, const std::optional<QString>& path, Step followUp = {}, Step onFailed = {},
        bool carries = false);
    // Plays one of the program's own sounds ("sound/beep.mp3").
    void playAsset(AudioPlayer* player, const QString& asset);
    // Stops the player and drops its follow-up.
    void stop(AudioPlayer* player);
    // The player's sound goes on under the others by design (a game's clock): it is no second
    // voice, and nothing else silences it.
    void setBackground(AudioPlayer* player) { background_ = player; }
    // Something of the desk is heard or about to be (a player playing, speech settling or spoken),
    // the background aside.
    bool isSounding() const;
    // Every player and the speech; a carried utterance completes.
    void stopAll();
    // Another screen covers this one, or it is left: every player and the speech stop, nothing
    // completes, and nothing more sounds until resume(). What the screen waited for is kept by its
    // LessonContinuation, not here.
    void suspend();
    void resume();
    bool isSuspended() const { return suspended_; }
    // Stops and releases every player and the speech and cancels the idle timer: nothing of this
    // desk sounds, and no follow-up or utterance completes, afterwards.
    void releaseAll();
    bool isReleased() const { return released_; }

    // ---- decoding ahead
    // Gets a content file (a bare file name inside the folder) ready to play at once; nothing
    // happens when it cannot be read.
    void preloadFile(const QString& folder, const QString& fileName);
    // What a judged key of this sub-task is likely to play: the expected character's recording
    // (every home-row key's when any of them is right) and the right and wrong sounds.
    void preloadForSubTask(const std::optional<SubTaskTableData>& subTask);

    // ---- speech
    // onDone runs when the utterance completes (after its player has been marked completed).
    void speak(SpeechRequest request, Step onDone = {});
    // Stops what is being spoken, which then never completes; an utterance that carries the lesson
    // completes at once, even one still settling. (Speech that has yet to begin is left to begin,
    // and a typed character is left to be heard: it answers a key, it is not what a key cuts.)
    void stopSpeech();
    // An utterance that carries the lesson is under way.
    bool isCarryingLesson() const;
    QString lastSpokenText() const { return lastSpokenText_; }

    // ---- typed characters
    // The sound of a character the learner typed: its recording, else its speech.
    struct TypedCharacter {
        AudioPlayer* player = nullptr;
        // No recording when empty; one that cannot be played is logged (recordingFailureLog) and
        // the speech said instead.
        QString folder;
        QString recording;
        QString recordingFailureLog;
        SpeechRequest spoken;
        // Asked as its turn comes: false drops it (the answer it was typed into has been taken).
        std::function<bool()> stillWanted;
    };
    // A fast typist's characters are each heard whole, in the order typed: one asked for while
    // another is heard waits for that one's end and begins right after it, with no settle; one
    // asked for on a quiet desk begins as any sound does. Any other sound of the desk cuts the
    // character heard and drops those waiting, as do a stop of its player, stopTyped, stopAll,
    // suspend and releaseAll.
    void sayTyped(TypedCharacter character);
    // Cuts the typed character heard and drops those waiting.
    void stopTyped();

    // ---- repeat (F6)
    // The recording that repeatLast() plays again, on its player (a name that is not a bare file
    // name is remembered as no recording).
    void rememberPlayback(AudioPlayer* player, const QString& folder, const QString& fileName);
    AudioPlayer* lastPlayer() const { return lastPlayer_; }
    const QString& lastPlayedPath() const { return lastPlayedPath_; }
    // Plays the remembered recording again on its player, or else speaks the last spoken text;
    // afterEnd follows either at its end.
    void repeatLast(Step afterEnd);

    // ---- the idle prompt
    // What the idle timer runs when it expires.
    void setIdleHandler(Step onIdle) { onIdle_ = std::move(onIdle); }
    void armIdleTimer(int ms);
    void cancelIdleTimer();
    bool isIdleTimerActive() const;
    // The prompt: its recording on the idle player, else the message spoken plainly (failureLog is
    // logged then). onEnded runs at its natural end only, never after a stop.
    void playIdlePrompt(const QString& folder, const std::optional<QString>& audioName,
        const std::optional<QString>& message, Step onEnded, const QString& failureLog);
    // Made at its first use.
    AudioPlayer* idlePlayer();

signals:
    // A player of the desk reached the end of its sound (or was marked completed).
    void playerCompleted(AudioPlayer* player);

private:
    struct Utterance;

    // speak, playPath: a typed character's own sound neither cuts nor drops the typed characters.
    std::shared_ptr<Utterance> say(SpeechRequest request, Step onDone, bool typed, bool afterTyped);
    bool play(AudioPlayer* player, const std::optional<QString>& path, Step followUp, Step onFailed, bool carries,
        bool typed);
    // Begins the next typed character, when none is heard (afterTyped: one has just ended).
    void sayNextTyped(bool afterTyped);
    void beginTyped(TypedCharacter character, bool afterTyped);
    // The typed character heard has just ended by itself.
    void typedEnded(quint64 typed);
    // Something of the typed character heard still sounds (or settles).
    bool isTypedHeard() const;
    // The typed characters no longer concern the desk: the one heard is cut elsewhere or has ended.
    void forgetTyped();

    void onPlayerState(AudioPlayer* player, int state);
    void onPlayerFailed(AudioPlayer* player);
    // One voice: silences every player but keep and the background, and the speech with
    // speechToo. False when a silenced sound's end started another sound, which the caller's then
    // yields to.
    bool silenceOthers(const AudioPlayer* keep, bool speechToo);
    // How long lesson speech waits before it begins.
    int settleFor(const SpeechRequest& request, bool afterTyped) const;
    void start(const std::shared_ptr<Utterance>& utterance, const SpeechRequest& request);
    // Stops the speech engine; what it was saying counts as cut.
    void stopEngine();
    // A sound of the desk that was heard has just been cut.
    void noteCut();
    void complete(const std::shared_ptr<Utterance>& utterance);
    void replaceEngine();

    const ScreenPart part_;
    std::vector<std::unique_ptr<AudioPlayer>> players_;
    struct FollowUp {
        Step step;
        Step onFailed;
        bool carries = false;
    };
    std::map<const AudioPlayer*, FollowUp> followUps_;
    // A fresh engine per utterance: the end of speech is reported to the handle made last.
    std::unique_ptr<SpeechEngine> engine_;
    // The engine has been given a text and has not reported its end.
    bool engineSpeaking_ = false;
    // When the desk last cut a sound that was heard (the scheduler's clock).
    std::optional<qint64> lastCutMs_;
    qint64 generation_ = 0;
    // Sounds started on the desk, so far.
    quint64 soundsStarted_ = 0;
    std::shared_ptr<Utterance> current_;
    QString lastSpokenText_;
    AudioPlayer* lastPlayer_ = nullptr;
    QString lastPlayedPath_;
    AudioPlayer* idlePlayer_ = nullptr;
    AudioPlayer* background_ = nullptr;
    std::unique_ptr<Timer> idleTimer_;
    Step onIdle_;
    bool released_ = false;
    bool suspended_ = false;
    // The typed character heard (by its number), its player and its speech, and those waiting.
    quint64 typedCount_ = 0;
    quint64 typedHeard_ = 0;
    QPointer<AudioPlayer> typedPlayer_;
    std::shared_ptr<Utterance> typedUtterance_;
    std::deque<TypedCharacter> typedWaiting_;
};
