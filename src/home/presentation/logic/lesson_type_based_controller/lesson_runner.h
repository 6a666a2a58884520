#pragma once

#include "core/database/tables/sub_lesson_table.h"
#include "core/database/tables/sub_task_table.h"
#include "core/database/tables/task_table.h"
#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/keys_pressed_here.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/logic/lesson_screen/lesson_screen_controller.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AudioPlayer;
class RightWrongPicture;
class Timer;

// Counters that one lesson type keeps from one lesson screen to the next. Each concrete lesson
// type owns one static instance and hands it to the runner.
struct LessonCounters {
    int wrongAttemptCount = 0;
    int taskIndex = 0;
    int subTaskIndex = 0;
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

// How the code of a released key is made: the key's id, "S" + id with Shift held.
struct KeyCodeRule {
    // Control held gives "C" + id (Shift still wins with "S").
    bool controlPrefix = false;
    // The release that follows a key made with a prefix (the modifier's own) is not a key of its own.
    bool prefixSwallowsNextRelease = true;
    // With both held, "C" wins over "S" (the word navigation test).
    bool controlWinsOverShift = false;
};

// Which releases are judged once their evaluation delay has passed.
enum class JudgedReleases {
    // Every key but Shift+F2, the Control keys, F6 and F3 (the character and acquaintance lessons).
    everyKey,
    // Enter only (the lessons that are answered in a field: words, sentences, tests).
    enterOnly,
    // Every key without exception (the help lesson and the key acquaintance answer with any key).
    allKeys,
};

// Which keys act at once instead of being answers.
enum class ShortcutKeys {
    // F1, F3, F6, F10, Shift+F2 and the double presses of F4, F8 to F12.
    all,
    // Shift+F2 only; the other keys, double presses included, are not shortcuts (the help lesson).
    skipOnly,
    // None: the lesson is left only by finishing it (the key acquaintance).
    none,
};

// What a right key plays before the right dialog.
enum class RightAnswerSound {
    // The key's sound, then the right dialog; with rightDialogDelayMs, nothing and the dialog after the delay.
    typedCharacter,
    none,
    // The key's sound starts with the judging, and the right dialog follows rightDialogDelayMs after
    // it whatever the sound does.
    keySoundBesideDelay,
};

// How a judged answer is answered: the right/wrong dialog (wrong answers counted, human help after
// too many), or nothing at all and straight on to the next sub-task, right or wrong (the tests).
enum class AnswerFeedback { dialog, none };

// Which marks a right answer counts: the practice marks, the test marks (every answer counts in
// the total), or none.
enum class Marks { practice, test, none };

// An unplayable feedback recording: the dialog closes at once (its message is still spoken), or
// when the spoken message ends.
enum class FeedbackFailure { closesAtOnce, afterSpokenMessage };

// What tells one lesson family from another, given as data.
struct LessonRunnerTraits {
    KeyCodeRule keyCode {};
    JudgedReleases judgedReleases = JudgedReleases::everyKey;
    // A double press of this key is an answer of two presses rather than a shortcut (list navigation's F4).
    QString doublePressAnswerKey {};
    // The first sub-task of a sub-lesson runs by itself once its instruction has ended.
    bool firstSubTaskRunsByItself = false;
    RightAnswerSound rightAnswerSound = RightAnswerSound::typedCharacter;
    // The right dialog this long after the judging, rather than after the typed character's sound.
    std::optional<int> rightDialogDelayMs {};
    // Where the expected key is, spoken 4 s after the wrong dialog at the guidance count.
    bool positionGuidance = false;
    // A reinforcing task is repeated in rounds with their messages.
    bool reinforcementRounds = true;
    // A round whose first sub-task has no instruction text keeps its task on screen, and its
    // recorded message is followed by the task's instruction rather than the sub-task's.
    bool roundKeepsTaskOfSilentSubTask = false;
    FeedbackFailure feedbackFailure = FeedbackFailure::closesAtOnce;
    // After the help keys: the character practice gives the keys back first (1 s) and repeats the
    // last instruction after (2 s); the word, acquaintance and test families swap the two.
    int helpReturnKeyboardMs = 1000;
    int helpReturnRepeatMs = 2000;

    ShortcutKeys shortcutKeys = ShortcutKeys::all;
    // Every release's evaluation waits this long, instead of 100 ms (2 s for the double-press keys).
    std::optional<int> evaluationDelayMs {};
    // Every double press is an answer of two presses, judged at once (the help lesson).
    bool everyDoublePressIsAnswer = false;
    // The task instruction this long after a task is shown.
    int instructionsDelayMs = 300;
    // Right keys that play no sound (keySoundBesideDelay).
    QStringList silentRightKeys {};
    // A spoken key sound uses the locale for characters rather than the instructions' locale.
    bool keySoundInCharacterLocale = true;
    // A feedback message without a recording closes its dialog as soon as it is asked to be spoken.
    bool spokenFeedbackClosesAtOnce = false;
    // The progress row of a lesson's last sub-lesson says the lesson is completed.
    bool lastSubLessonCompletesLesson = true;
    // Written when the lesson lets its sound go (nothing when empty).
    QString disposeLog {};
    QString keySoundFailureLog = QStringLiteral("Exception while playing character audio, falling back to TTS");
    AnswerFeedback answerFeedback = AnswerFeedback::dialog;
    Marks marks = Marks::practice;
    // Shift+F2 skips the sub-lesson (the tests never skip).
    bool shiftF2Skips = true;
    // The advance sets the idle timer at its start (the tests leave it to the next instruction).
    bool idleTimerAtAdvance = true;
    // The end of a sub-lesson speaks the sub-lesson's success message (the tests have none).
    bool subLessonSuccessMessage = true;
    // The keyboard is free again as soon as an answer is judged, while the advance plays (the
    // sentence test); no answer is taken until the next sub-task is shown.
    bool unblockAfterJudging = false;
};

// A released key as it is judged.
struct JudgedKey {
    QString code {};
    // 2 for a double press that is an answer.
    int pressCount = 1;
};

struct Verdict {
    // False when there was nothing to judge (no sub-task): no answer at all, the keys free again.
    bool judged = true;
    bool isRight = false;
    // The key that was expected, for the guidance to its position.
    std::optional<QString> expectedKeyCode {};
    // A wrong answer that counts toward the human-help notice.
    bool countsAsAttempt = true;
};

// How a released key is judged against the current sub-task.
class KeyJudge {
public:
    virtual ~KeyJudge() = default;
    virtual Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
        const LessonCounters& counters, const QString& courseLanguage) const = 0;
    // Which releases are judged, asked when a release's evaluation step runs: a lesson whose
    // answer kind changes from one sub-task to the next says so here (the traits' by default).
    virtual JudgedReleases judgedReleases(JudgedReleases byTraits) const { return byTraits; }
    // A release that traits.judgedReleases leaves out is judged all the same (decided at the release).
    virtual bool alsoJudges(const QString& /*code*/, const std::optional<SubTaskTableData>& /*subTask*/) const
    {
        return false;
    }
};

// The character lessons' rule: the key of the expected input, or any home-row key for
// "Any(list_of_home_row_key)"; without a sub-task every key is wrong.
class ExpectedKeyJudge : public KeyJudge {
public:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
};

// Whether a key pressed pressCount times misses the number of presses the sub-task asks for
// ("keystrokesCount"). Only a sub-task with an expected input and a count asks; a count that is
// not a number is logged and asks for nothing.
bool missesKeystrokeCount(const SubTaskTableData& subTask, int pressCount);

// The answer field of the lessons that have one: typing and editing keys, and what a right or
// wrong answer does to the field. Each default does nothing. The key pipeline calls them in its
// order (see LessonRunner::onKeyReleased).
class AnswerFieldPolicy {
public:
    virtual ~AnswerFieldPolicy() = default;
    // A key went down (the lessons that type into the field do it here).
    virtual void onKeyDown(const KeyEvent&) {}
    // A release the field takes for itself before any code is made; true ends its handling, and
    // the next release is ignored as well.
    virtual bool swallowsRelease(const KeyEvent&) { return false; }
    // A key was released while the keyboard is blocked. True: what it did to the field was taken
    // back, so the key changes nothing and is not kept to be judged once the keys are free.
    virtual bool onReleasedWhileBlocked() { return false; }
    // The released key's code is made; the field acts on its own keys (Tab, arrows, editing).
    // True ends the key's handling there.
    virtual bool onKeyCode(const QString&) { return false; }
    // Among the keys acted on at once (F7 spells); true: acted on, the evaluation disarmed.
    virtual bool actsAtOnce(const QString&) { return false; }
    // The last step of a release handled to its end.
    virtual void onReleaseHandled() {}
    // A key event the lesson did not act on itself (a help key, a games list, a swallowed or
    // word-jump release) goes on to the platform's own key handling when this says so.
    virtual bool passesOn(const KeyEvent&) { return false; }
    // A right key, before it is counted and answered; then after the right dialog, before the advance.
    virtual void onRight() {}
    // How much later than usual the right dialog comes after this right key (a sound of the field's
    // that is heard first).
    virtual int rightDialogWaitMs() const { return 0; }
    virtual void afterRightAnswer() {}
    // A wrong key, before the wrong dialog or the human-help notice; then once either has closed.
    virtual void onWrong() {}
    virtual void afterWrongAnswer() {}
};

// What follows a taken answer.
enum class Advance { nextSubTask, nextTask, end };

// The lesson screen's own view of the runner's states.
class LessonPresentation {
public:
    virtual ~LessonPresentation() = default;
    // Sees every view state just before it is announced: the lesson type derives its own fields.
    virtual void onViewStatePublishing(const LessonViewState&) {}
    // After each view state that makes a sub-task current, before its audio starts. At the load
    // (the first sub-task) it may throw std::exception: the load fails as a broken one does.
    virtual void onSubTaskShown() {}
    // The answer was taken: the lesson moves on to what follows.
    virtual void onAdvancing(Advance) {}
    // A key was judged, before the runner answers it: what the verdict means on the screen and in sound.
    virtual void onJudged(const JudgedKey&, const Verdict&) {}
};

// Keys a lesson type acts on itself, beside the runner's. Each default does nothing.
class LessonKeys {
public:
    virtual ~LessonKeys() = default;
    // The code of every release, blocked or not, before the runner acts on it.
    virtual void onReleased(const QString&) {}
    // A double press while no evaluation runs; true: the lesson took it (no shortcut, no answer).
    virtual bool takesDoublePress(const QString&) { return false; }
};

// The policies a lesson type gives the runner; each has a default when not given.
struct LessonPolicies {
    const KeyJudge* judge = nullptr;      // the expected key (ExpectedKeyJudge)
    AnswerFieldPolicy* field = nullptr;   // no answer field
    LessonPresentation* presentation = nullptr; // the runner's states as they are
    LessonKeys* keys = nullptr;           // no keys of its own
};

// The method set of the practice, acquaintance and help lessons: loading, the instruction chain,
// speech, idle prompts, the key pipeline with the evaluation timer and double press, the
// right/wrong dialog, human help, advancing, reinforcement and the end of a sub-lesson. A lesson
// type is this runner with its traits, a judge, and, where it has them, an answer field and a
// presentation of its own.
//
// Every continuation (timer, play follow-up, speech completion, dialog result) is owned by the
// runner: destroying it ends them all, so a screen removed by any road leaves nothing behind.
class LessonRunner : public LessonScreenController {
    Q_OBJECT
public:
    LessonRunner(LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits = {},
        LessonPolicies policies = {}, QObject* parent = nullptr);
    ~LessonRunner() override;

    const LessonViewState& viewState() const { return viewState_; }
    LessonCounters& counters() { return counters_; }
    const LessonRunnerTraits& traits() const { return traits_; }

    // Loading and releasing.
    void init();
    bool fetchTaskAndSubTaskData(const QString& subLessonId);
    void disposeAudioObject() override;

    // Instructions, speech and idle prompts.
    void playTaskAndSubTaskAudio();
    void playTaskAudio();
    void playSubTaskAudio();
    // The instruction's recording on player, else its text; the text too when the recording cannot
    // be played (failureLog: the lines logged then, the first followed by the file's path). True
    // when the recording was handed to the player.
    bool playInstruction(AudioPlayer* player, const QString& folder, const QString& audio, const QString& text,
        const Step& ended, const QStringList& failureLog);
    // carriesLesson: the callback moves the lesson on, so a key or newer speech that stops this
    // speech still runs it. characterLocale: spoken in the locale for a character. typed: the text
    // is what the learner typed (SpeechRequest::typed).
    void playTextToSpeech(Step callback, AudioPlayer* player, const QString& text, bool carriesLesson = false,
        bool characterLocale = false, bool typed = false);
    void setTimerForIdleScenario();
    void playIdleScenarioAudio();
    void stopTimerAndAudioOfIdleScenario() override;
    // F6: the instruction asked for again (LessonScreenController::oweRepeat).
    void repeatLastPlayedAudio();
    void stopCurrentPlayingAudio() override;
    void replayInstructions();

    // Keys, evaluation and feedback. Returns whether the key event counts as handled.
    bool onKeyPressedByUser(const KeyEvent& event);
    void migrateToShowHelpKeys();
    void onResumeAfterGettingFocusAgain() override;
    void keysHeldSinceTheReturn(const QList<quint64>& keys) override;
    void evaluateUserInput();
    void callRightWrongDialogWithAudio(bool isRightAnswer, Step onClosed);
    void playRightWrongAudio(bool isRightAnswer);
    void playCharacterSoundPressedByUser(const QString& keyCode, Step followUp);
    // The sound of a character typed into the field: each heard whole, in the order typed
    // (SoundDesk::sayTyped). stillWanted is asked as its turn comes.
    void sayTypedCharacter(const QString& keyCode, std::function<bool()> stillWanted = {});
    void playCharPositionAudio(const QString& expectedKeyCode);

    // Advancing and the end of the sub-lesson.
    void moveToNextTask_SubTask_SubLesson();
    void playReinforcementAudio(const QString& audioName, const QString& text);
    void playSublessonInstructionAndMoveToNextScreen();
    void moveToNextLessonOnCompletionOfCurrentLesson();

    // The players, for the lesson types and the screen.
    AudioPlayer* taskAudioPlayer() const { return taskAudioPlayer_; }
    AudioPlayer* rightWrongAudioPlayer() const { return rightWrongAudioPlayer_; }
    AudioPlayer* characterPositionAudioPLayer() const { return characterPositionAudioPLayer_; }
    AudioPlayer* characterAudioPLayer() const { return characterAudioPLayer_; }
    QString pressedKeyCode() const { return pressedKeyCode_.value_or(QString()); }
    bool isEvaluationArmed() const { return recognizer_.isEvaluationArmed(); }
    // The code of the key judged last.
    const QString& judgedKeyCode() const { return judgedKey_.code; }
    // A key released now may be an answer: the lesson is shown, no answer is being judged or
    // taken, the keys are free and no automatic step is to come.
    bool isTakingAnswers() const;
    // While the first sub-task is to run by itself: key releases neither stop the instructions nor
    // are judged (the idle timer restarts).
    bool isAutoModePending() const;

signals:
    void viewStateChanged();

protected:
    // An answer was judged (the tests record its accuracy and speed here).
    virtual void onAnswerTaken(const Verdict&) {}
    // The end of the sub-lesson, once its audio and keys are let go: the progress row and the next
    // screen (the next sub-lesson's welcome screen, or the next lesson).
    virtual void saveProgressAndMoveOn();

    // F1 opens the help keys on this release (the keys were free and no judgement ran when it was
    // released); the release ends there.
    bool opensHelpKeys(const QString& code) const;

    // For the lesson types: publish a view state, the key name of a key code in the course's key
    // tables, the course language in lower case.
    void publishViewState(LessonViewState state) { publish(std::move(state)); }
    std::optional<QString> keyNameOf(const QString& keyCode) const;
    // What a key sounds like: its name as the characters' table translates it, and its recording.
    struct KeySound {
        QString spoken;
        QString recording;
    };
    std::optional<KeySound> keySoundOf(const QString& keyCode) const;
    QString courseLanguageLower() const;

private:
    // The key pipeline of a release, in the order every lesson family consults it.
    void onKeyReleased(const KeyEvent& event);
    void doublePressed(const QString& code);
    QString keyCodeOf(const KeyEvent& event);
    bool isJudgedRelease(const QString& code) const;
    // A lone modifier the lesson does not judge: its release changes nothing of what is owed.
    bool judgesNothing(const KeyEvent& event, const QString& code) const;
    void evaluationStep(const JudgedKey& key, bool releasedWhileCarrying, bool judgedAnyway);
    // A shortcut key, or a double press, the lesson acts on; or a key kept to be judged.
    struct Command {
        QString code;
        bool doublePress = false;
        // A key to judge once its turn comes: when it went down, and the sub-task it went down on.
        bool judged = false;
        quint64 pressOrder = 0;
        quint64 subTask = 0;
    };
    void carryOut(const Command& command);
    // The keys are not free (a judgement, its dialog, the human-help notice, an automatic step):
    // the command is carried out as soon as they are, unless the lesson is covered or left first.
    // A key to judge waits in the order the keys went down.
    void carryOutWhenFree(const Command& command);
    void commandsDue();
    void dropWaitingCommands();
    // A judged release whose turn has not come: a judgement is under way (keys rolled over a wrong
    // key, a key during its warning), keys pressed before it wait to be judged, or the release in
    // hand is of a key pressed before it. It is judged after them, against the sub-task it was
    // pressed on.
    bool waitsItsTurn(quint64 pressOrder) const;
    void judgeKeptKey(const Command& key);
    void dropKeptKeys();
    bool keysFree() const;
    // The human-help notice, said by the lesson when no screen reader reads it.
    void sayHumanHelpNotice();
    void startEvaluation(const JudgedKey& key);
    void answer(const Verdict& verdict);
    void countMarks(bool isRight);
    void rightKey();
    void wrongKey(const Verdict& verdict);
    void showHumanHelpNotice();
    // What the learner asked for again: the wait a covering screen suspended, an instruction the
    // lesson waits on, the instructions due, or else the last instruction again; after a key that
    // took the learner on from there, the instructions of the sub-task they are on.
    void playOwedRepeat(bool afterAKey) override;
    // The last instruction's recording, or its text, again; its end settles what was owed.
    void repeatLastInstruction() override;
    // An instruction's text: what a repeat says again.
    void speakInstruction(Step ended, AudioPlayer* player, const QString& text);
    // The lesson waits for a key: the idle timer runs (started when it is not running).
    void waitForAKey();
    // An instruction or guidance starts: the idle prompt is due one interval from now, so that it
    // comes also when the sound is cut short (its end starts the timer again).
    void restartIdleTimer();

    void publish(LessonViewState state);
    void subTaskShown();
    void subTaskInstructionEnded();
    const QList<SubTaskTableData>& currentSubTasks() const;
    void nextSubTaskStep();
    void taskStep();
    void playSubTaskSuccess(Step followUp, const QString& failureLog);
    void leaveSubLesson();

    LessonCounters& counters_;
    const LessonRunnerTraits traits_;
    const KeyJudge& judge_;
    AnswerFieldPolicy& field_;
    LessonPresentation& presentation_;
    LessonKeys& keys_;
    LessonViewState viewState_;

    QList<TaskTableData> taskList_;
    QHash<QString, QList<SubTaskTableData>> subTaskMap_;

    AudioPlayer* taskAudioPlayer_ = nullptr;
    AudioPlayer* subTaskAudioPlayer_ = nullptr;
    AudioPlayer* characterPositionAudioPLayer_ = nullptr;
    AudioPlayer* rightWrongAudioPlayer_ = nullptr;
    AudioPlayer* infoSuccessDuplicatePlayer_ = nullptr;
    AudioPlayer* characterAudioPLayer_ = nullptr;
    AudioPlayer* reinforcementPlayer_ = nullptr;
    RightWrongPicture* rightWrongPicture_; // a child

    DoublePressRecognizer recognizer_;
    bool ignoreNextKeyUp_ = false;
    std::optional<QString> pressedKeyCode_;
    // The key event in hand was acted on by the lesson itself.
    bool keyActedOn_ = false;
    // The key being judged.
    JudgedKey judgedKey_;
    std::optional<QString> courseLanguage_;
    bool initialised_ = false;
    // The first sub-task has yet to run by itself (firstSubTaskRunsByItself).
    bool isAutoMode_ = false;
    // An answer was taken and the next sub-task is not shown yet (AnswerFeedback::none).
    bool advancing_ = false;
    KeysPressedHere keysDown_;
    // Each key down here: the order it went down in and the sub-task it went down on.
    struct Press {
        quint64 order = 0;
        quint64 subTask = 0;
    };
    QHash<quint64, Press> presses_;
    quint64 pressCount_ = 0;
    // The press order of the judged key whose release is in hand.
    std::optional<quint64> judgedReleaseInHand_;
    // The input flags as they stood when the key in hand was released.
    struct ReleaseFlags {
        bool keyboardBlocked = false;
        bool evaluationRunning = false;
    };
    ReleaseFlags releaseFlags_;
    // Sub-tasks shown so far: a key is judged only against the sub-task it was released on.
    quint64 subTaskShownCount_ = 0;
    // The sub-task's instruction has been asked for since it was shown: until then the last
    // instruction a repeat would play is the task's, or another sub-task's, or none.
    bool subTaskInstructionAsked_ = false;
    std::vector<Command> commandsWaiting_;
    std::unique_ptr<Timer> commandTimer_;
    bool noticeOpen_ = false;
};
