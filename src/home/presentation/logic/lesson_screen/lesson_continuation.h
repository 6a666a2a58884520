#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Timer;

// The places where a lesson-like screen waits before it goes on.
enum class WaitPoint {
    // The lessons and tests.
    instructionsDue, // the task instruction, a moment after a task is shown
    taskInstruction,
    subTaskInstruction,
    reinforcementMessage,
    keySound,        // the spoken sound of a right key
    feedbackDue,     // the right/wrong dialog, a while after the judging
    rightDialog,
    wrongDialog,
    successMessage,  // a sub-task's
    subLessonSuccess,
    positionGuidanceDue,
    keyboardAfterNotice, // the keys back, a second after the human-help notice
    idleReplayDue,       // the instructions again, after an idle prompt
    // The welcome screen.
    startTune,
    percentageDue,
    percentage,
    subLessonInstructionDue,
    subLessonInstruction,
    keyRowHint,
    moveOnDue,
    // The games.
    gameInstruction,
    gamePrompt,  // "press Enter" at START
    gameStep,    // a step's instruction
    gamePicture, // the right or wrong picture's second
};

// What a lesson screen does next, and what it waits for before doing it: the one owner of the
// chain that carries a lesson on (an instruction, then the next instruction; a judging, its dialog,
// the success message, the next sub-task ...). A new wait replaces the one before it: the screen
// has moved on. Whatever interrupts the screen leaves the next step where it is:
//  - a key that stops an instruction cuts the sound, not the chain: F6 plays the instruction again
//    and its end still leads on (replayInstruction);
//  - another screen on top keeps the wait (suspend) and the screen goes on when it is back
//    (resume): a delay's step runs, an instruction plays again, a sound that carried the screen
//    on counts as ended;
//  - only a judged key, the screen's own advance or leaving it drop the wait (drop).
// Every callback it hands out is tied to its wait: one that comes for an earlier wait, or after
// this object has gone, does nothing.
class LessonContinuation final : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;
    // Starts a sound and calls `ended` at its natural end only (a stop never calls it).
    using Sound = std::function<void(Step ended)>;

    explicit LessonContinuation(QObject* parent = nullptr);
    ~LessonContinuation() override;

    // next runs ms from now.
    void after(WaitPoint point, int ms, Step next);
    // An instruction: next follows its end. A key that stops it leaves next waiting for the
    // instruction to be played again (F6, the return from another screen).
    void afterInstruction(WaitPoint point, Sound sound, Step next);
    // A sound that carries the screen on (a success message, a right key's sound): next follows
    // its end; the sound itself decides what a stop does (a stopped carrying utterance ends at once).
    void afterSound(WaitPoint point, Sound sound, Step next);
    // Something outside the screen's sounds (a dialog's result): call the returned step when it has
    // come. It runs next unless the wait was replaced or dropped by then.
    Step await(WaitPoint point, Step next);
    // F6: the instruction waited for plays again and its end still leads on. False when no
    // instruction is waited for.
    bool replayInstruction();
    // Another screen covers this one: a delay stops where it is, nothing is lost. Waits set while
    // covered do not start before resume().
    void suspend();
    // The screen is back: a delay's step runs now, an instruction plays again (or, when it had
    // ended, its step runs), a sound that carried the screen on counts as ended, a dialog is
    // still awaited. Returns the wait it went on from, none when nothing was waited for.
    std::optional<WaitPoint> resume();
    // The screen is back, but the learner went on first (a key before resume()): a delay starts
    // again from its beginning, an instruction stays cut (F6 plays it), a sound that carried the
    // screen on counts as ended, a dialog is still awaited.
    void wake();
    // A judged key, the screen's own advance, leaving: nothing waited for goes on.
    void drop();

    std::optional<WaitPoint> waitingFor() const;
    bool isSuspended() const { return suspended_; }
    // The wait is for an instruction (playing, or cut by a key).
    bool isWaitingForInstruction() const { return wait_ && wait_->kind == Kind::instruction; }
    // A delay waited for ends now: its step runs at once. False when no delay is waited for.
    bool endDelayNow();

private:
    enum class Kind { delay, instruction, sound, event };
    struct Wait {
        WaitPoint point;
        Kind kind;
        int delayMs = 0;
        Sound sound {};
        Step next {};
        // The sound was started (a wait set while covered starts at resume()).
        bool started = false;
        // Its end came while the screen was covered.
        bool ended = false;
    };

    void begin(Wait wait);
    void start();
    Step endOf(quint64 generation);
    void finish(quint64 generation);
    void runNext();

    std::optional<Wait> wait_;
    quint64 generation_ = 0;
    std::unique_ptr<Timer> timer_;
    bool suspended_ = false;
};
