#pragma once

#include "core/database/tables/sub_lesson_table.h"
#include "core/database/tables/sub_task_table.h"
#include "core/database/tables/task_table.h"
#include "core/platform/audio_player.h"
#include "core/platform/key_event.h"
#include "core/platform/scheduler.h"
#include "core/platform/speech_engine.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/domain/usecase/use_cases.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Counters that one lesson type keeps from one lesson screen to the next. Each concrete lesson
// type owns one static instance and hands it to the runner.
struct LessonCounters {
    int wrongAttemptCount = 0;
    int taskIndex = 0;
    int subTaskIndex = 0;
    bool isTaskAudioPending = false;
    int idleMessagesPlayed = 0;
    int reinforcementRound = 0;
};

// What the screen draws; the runner replaces it whole.
struct LessonViewState {
    bool isInitialised = false;
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<TaskTableData> task;
    std::optional<SubTaskTableData> subTask;
    bool showSubTaskInfoSuccess = false;
    bool showReinforcementText = false;
    QString reinforcementText;
    bool showSubLessonInfoSuccess = false;
    QString subLessonInfoSuccessText;
};

// What tells one lesson family from another, given as data.
struct LessonRunnerTraits {
    // After the help-keys screen: the practice lessons give the key handler back first (1 s) and
    // repeat the last audio after (2 s); other families swap the two delays.
    int helpReturnHandlerDelayMs = 1000;
    int helpReturnRepeatDelayMs = 2000;
};

// The method set of the practice, acquaintance and help lessons: loading, the instruction chain,
// speech, idle prompts, the key pipeline with the evaluation timer and double press, the
// right/wrong dialog, human help, advancing, reinforcement and the end of a sub-lesson.
//
// Every continuation (timer, play follow-up, speech completion, dialog result) is owned by the
// runner: destroying it ends them all, so a screen removed by any road leaves nothing behind.
class LessonRunner : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    LessonRunner(LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits = {}, QObject* parent = nullptr);
    ~LessonRunner() override;

    const LessonViewState& viewState() const { return viewState_; }
    LessonCounters& counters() { return counters_; }

    // Set by the screen: register and remove its key handler.
    Step startKeyboardListener;
    Step stopKeyboardListener;

    // Loading and releasing.
    void init();
    bool fetchTaskAndSubTaskData(const QString& subLessonId);
    void disposeAudioObject();

    // Instructions, speech and idle prompts.
    void playTaskAndSubTaskAudio();
    void playTaskAudio();
    void playSubTaskAudio();
    // carriesLesson: the callback moves the lesson on, so a key that stops this speech still runs it.
    void playTextToSpeech(Step callback, AudioPlayer* player, const QString& text, bool carriesLesson = false);
    void setTimerForIdleScenario();
    void playIdleScenarioAudio();
    void stopTimerAndAudioOfIdleScenario();
    void repeatLastPlayedAudio();
    void stopCurrentPlayingAudio();
    void replayInstructions();

    // Keys, evaluation and feedback.
    void onKeyPressedByUser(const KeyEvent& event);
    void migrateToShowHelpKeys();
    void onResumeAfterGettingFocusAgain();
    void evaluateUserInput();
    void callRightWrongDialogWithAudio(bool isRightAnswer, Step onClosed);
    void playRightWrongAudio(bool isRightAnswer);
    void playCharacterSoundPressedByUser(const QString& keyCode, Step followUp);

    // Advancing and the end of the sub-lesson.
    void moveToNextTask_SubTask_SubLesson();
    void playReinforcementAudio(const QString& audioName, const QString& text);
    void playSublessonInstructionAndMoveToNextScreen();
    void moveToNextLessonOnCompletionOfCurrentLesson();

    // The players, for the lesson types and the screen.
    AudioPlayer* taskAudioPlayer() const { return taskAudioPlayer_.get(); }
    AudioPlayer* rightWrongAudioPlayer() const { return rightWrongAudioPlayer_.get(); }
    AudioPlayer* characterPositionAudioPLayer() const { return characterPositionAudioPLayer_.get(); }
    QString pressedKeyCode() const { return pressedKeyCode_.value_or(QString()); }
    bool isEvaluationArmed() const { return recognizer_.isEvaluationArmed(); }

signals:
    void viewStateChanged();

protected:
    // A wrong key reached this count of wrong attempts below the human-help count, with the
    // expected key known: the lesson type may guide to the key (4 s after the wrong dialog).
    virtual void onPositionGuidanceDue(const QString& expectedKeyCode);

    // ---- Hooks for the practice lessons that differ from the character practice.
    // Sees every view state just before it is announced: a lesson type derives its own fields.
    virtual void onViewStatePublishing(const LessonViewState&) {}
    // Runs after each view state that makes a sub-task current, before its audio starts.
    virtual void onSubTaskShown() {}
    // Runs at every end of the sub-task instruction: played, spoken, unplayable or missing.
    virtual void onSubTaskInstructionEnded() {}
    // While true, key releases neither stop the instructions nor are judged (the idle timer restarts).
    virtual bool isAutoModePending() const { return false; }
    // A recognised double press; true when the lesson type has handled it.
    virtual bool handleDoublePress(const QString&) { return false; }
    // Judges the key once players are stopped and the keyboard blocked; true when it was judged.
    virtual bool evaluateOwnWay() { return false; }
    // Whether a reinforcing task is repeated in rounds.
    virtual bool hasReinforcementRounds() const { return true; }
    // An unplayable feedback file: true closes the dialog at once, false at the end of the spoken message.
    virtual bool completesFeedbackAtOnceOnFailure() const { return true; }
    // For the hooks above: publish a view state, answer a wrong key as the runner does.
    void publishViewState(LessonViewState state) { publish(std::move(state)); }
    void answerWrongKey(const std::optional<QString>& expectedKeyCode) { wrongKey(expectedKeyCode); }

    // Plays a content file on a player; followUp runs at this playback's completion only.
    // False when the file cannot be played (no name, "null", unreadable, released player).
    bool playFile(AudioPlayer* player, const QString& folder, const QString& audioName, Step followUp = {});
    void stopPlayer(AudioPlayer* player);
    static bool isReleased(const AudioPlayer* player);
    void cancelIdleTimer();
    // The key name of a key code in the course's key tables, and its character row.
    std::optional<QString> keyNameOf(const QString& keyCode) const;
    QString courseLanguageLower() const;

    // ---- Hooks for the lessons with an answer field (character editing, character and line
    // navigation). Each default keeps the runner's own behaviour.
    // Control held gives the key code the prefix "C" (Shift still wins with "S").
    virtual bool controlGivesKeyCodePrefix() const { return false; }
    // A key released while the keyboard is blocked, before it is logged: the lesson puts its field back.
    virtual void onKeyReleasedWhileBlocked() {}
    // The released key's code is built; before F1, the shortcut keys and the evaluation timer.
    virtual void onKeyCodeBuilt(const QString&) {}
    // A right key, before the marks are counted: the lesson edits its field and speaks.
    virtual void onRightKey() {}
    // The right dialog this long after a right key, instead of after the typed character's sound.
    virtual std::optional<int> rightDialogDelayMs() const { return std::nullopt; }
    // A wrong key, before the wrong dialog or human help.
    virtual void onWrongKey() {}
    // The runner's players were released: the lesson releases its own.
    virtual void onAudioDisposed() {}
    AudioPlayer* characterAudioPLayer() const { return characterAudioPLayer_.get(); }
    // The next playTextToSpeech speaks in the locale for a character.
    void setCharacterSoundTts(bool value) { isCharacterSoundTts_ = value; }


private:
    struct Utterance;

    std::unique_ptr<AudioPlayer> makePlayer();
    void onPlayerState(AudioPlayer* player, PlayerState state);
    void publish(LessonViewState state);
    void stopEngine(SpeechEngine* engine);
    void stopSpeechFinishingCarried();
    void evaluationStep(bool releasedWhileCarrying);
    void rightKey();
    void wrongKey(const std::optional<QString>& expectedKeyCode);
    const QList<SubTaskTableData>& currentSubTasks() const;
    void nextSubTaskStep();
    void taskStep();
    void playSubTaskSuccess(Step followUp, const QString& failureLog);
    void newInfoSuccessPlayer();
    void leaveSubLesson();
    ShortcutKeyImplementation shortcutFor(const QString& keyCode);

    LessonCounters& counters_;
    const UseCases& useCases_;
    LessonRunnerTraits traits_;
    LessonViewState viewState_;

    QList<TaskTableData> taskList_;
    QHash<QString, QList<SubTaskTableData>> subTaskMap_;

    std::unique_ptr<AudioPlayer> taskAudioPlayer_;
    std::unique_ptr<AudioPlayer> subTaskAudioPlayer_;
    std::unique_ptr<AudioPlayer> characterPositionAudioPLayer_;
    std::unique_ptr<SpeechEngine> spareTts_;
    std::unique_ptr<AudioPlayer> rightWrongAudioPlayer_;
    std::unique_ptr<AudioPlayer> infoSuccessDuplicatePlayer_;
    std::unique_ptr<AudioPlayer> characterAudioPLayer_;
    std::unique_ptr<AudioPlayer> ownLastPlayedAudioPlayer_;
    std::unique_ptr<AudioPlayer> ownRepeatTaskAudioPlayer_;
    std::unique_ptr<SpeechEngine> repeatTaskTtsPlayer_;
    std::unique_ptr<AudioPlayer> idleScenarioPlayer_;
    std::unique_ptr<AudioPlayer> reinforcementPlayer_;
    std::unique_ptr<SpeechEngine> globalTts_;
    std::unique_ptr<SpeechEngine> idlePromptTts_;
    // Replaced players and engines live on (released or stopped) until the runner goes: one of
    // them may be the sender of the signal that replaced it.
    std::vector<std::unique_ptr<AudioPlayer>> retiredPlayers_;
    std::vector<std::unique_ptr<SpeechEngine>> retiredEngines_;

    AudioPlayer* lastPlayedAudioPlayer_ = nullptr;
    AudioPlayer* repeatTaskAudioPlayer_ = nullptr;
    SpeechEngine* lastPlayedTtsPlayer_ = nullptr;
    QString lastPlayedAudioPath_;
    QString lastPlayedTtsText_;

    std::map<const AudioPlayer*, Step> followUps_;
    std::unique_ptr<Timer> idleScenarioTimer_;
    DoublePressRecognizer recognizer_;
    bool ignoreNextKeyUp_ = false;
    std::optional<QString> pressedKeyCode_;
    bool isCharacterSoundTts_ = false;
    qint64 ttsGeneration_ = 0;
    std::shared_ptr<Utterance> currentUtterance_;
    std::optional<QString> courseLanguage_;
    bool initialised_ = false;
};
