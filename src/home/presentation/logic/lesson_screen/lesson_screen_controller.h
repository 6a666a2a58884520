#pragma once

#include "core/util/input_flags.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/presentation/logic/lesson_screen/lesson_continuation.h"
#include "home/presentation/logic/sound/sound_desk.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class Timer;
struct UseCases;

// Side steps a lesson-like screen runs after a delay, beside its continuation: each is a named timer
// of the controller; starting one again restarts it, and they are cancelled together when another
// screen covers this one or it is left.
enum class DelayedStep {
    keyboardBack,        // the keys back, after the help keys or in a game
    owedRepeat,          // the instruction the learner asked for again, once the screen is quiet
    feedback,            // a game's picture
    moveOn,              // a screen that moves on by itself
    summarySound,        // the test summary's side sound after the score, its message after a failed one
    scoreDue,            // the game result's score, a moment after it shows
};

// What every screen with the lesson keys shares: the lessons and tests, the welcome screen, the
// games and the result screens. It owns the screen's sound desk, its continuation (what the screen
// does next and what it waits for) and its side steps, holds the input flags for the screen, gives
// the shortcut keys their callbacks and takes the learner to the help keys and back.
class LessonScreenController : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    ~LessonScreenController() override;

    // Set by the screen: attach and detach its keyboard handler.
    Step startKeyboardListener;
    Step stopKeyboardListener;

    // What the shortcut keys call on the screen's controller.
    virtual void disposeAudioObject() = 0;
    virtual void stopCurrentPlayingAudio() = 0;
    virtual void onResumeAfterGettingFocusAgain() = 0;
    virtual void stopTimerAndAudioOfIdleScenario() {}

    SoundDesk& sound() { return *sound_; }
    const SoundDesk& sound() const { return *sound_; }
    LessonContinuation& continuation() { return *continuation_; }

protected:
    // The screen speaks for that part (ScreenVoices).
    LessonScreenController(const UseCases& useCases, ScreenPart part, QObject* parent = nullptr);

    // The program's use cases, handed down by the screen.
    const UseCases& useCases() const { return useCases_; }

    // The shortcut keys' object for a key code, with this controller's callbacks.
    ShortcutKeyImplementation shortcutFor(const QString& keyCode);
    void attachKeyboard();
    void detachKeyboard();

    void startStep(DelayedStep step, int ms, Step fn);
    void cancelStep(DelayedStep step);
    void cancelDelayedSteps();
    bool isStepPending(DelayedStep step) const;

    // F1: the screen is covered (stopCurrentPlayingAudio), its keys go and the help keys open over
    // it. At the return the screen may sound again and atReturn runs; the keys come back
    // keyboardAfterMs later, and the repeat the learner is owed comes resumeAfterMs after the
    // return (oweRepeat).
    void visitHelpKeys(Step atReturn, int keyboardAfterMs, int resumeAfterMs);
    // The keys are back after the help keys: keys pressed since the return (the screen on show,
    // its keys not yet back) are still down.
    virtual void keysHeldSinceTheReturn(const QList<quint64>&) {}
    // The screen is back from a covering screen: what it waited for goes on, or, when it waited for
    // nothing (or only for the keys to come back), orElse runs.
    void goOn(const Step& orElse);

    // The one rule for what the learner asked to hear again (F6, the return from a covering
    // screen): it is owed until it has been heard to its end (repeatHeard) or the screen moves on
    // or is covered (cancelDelayedSteps). A key does not settle it unless its judgement moves the
    // screen on: what the key cut comes back once the key has had its effect (its judgement, a
    // dialog, guidance) and the screen is quiet, never sooner than the screen's repeat delay after
    // the key. A key before the repeat has begun leaves it at its time.
    // The repeat plays inMs from now (playOwedRepeat), at once without a delay.
    void oweRepeat(std::optional<int> inMs);
    // A key was released while a repeat is owed. mayJudge: anything but a lone modifier the screen
    // does not judge; such a key takes the learner on from here (LessonContinuation::wake) when the
    // screen was still to go on.
    void keyWhileRepeatOwed(bool mayJudge);
    // What was owed was heard to its end.
    void repeatHeard();
    bool isRepeatOwed() const { return repeatOwed_; }
    // How long after a key that cut the owed repeat it comes again, and how often it looks again
    // while the screen is busy.
    void setOwedRepeatDelayMs(int ms) { owedRepeatDelayMs_ = ms; }
    // Plays what is owed: by default what the screen waited for goes on (goOn), else the last
    // instruction again (repeatLastInstruction). afterAKey: a key came since the learner asked,
    // and may have dropped what the screen waited for.
    virtual void playOwedRepeat(bool afterAKey);
    virtual void repeatLastInstruction() {}
    // The screen has something of its own under way that the repeat must not cut: a judgement, a
    // sound, a step it waits for (a delay, a sound that carries it on, a dialog).
    virtual bool isBusyForRepeat();

    InputFlags::Holder& inputFlags() { return inputFlags_; }

    // Whether the screen may fall quiet now because the learner went to another window: not in the
    // middle of a judgement, its dialog or an automatic step, which end first.
    virtual bool mayGoQuiet() const;
    // Another window has the keyboard.
    bool isWindowAway() const { return awayFromWindow_; }

private:
    const UseCases& useCases_;
    // Children: they go with the controller and take every sound and follow-up along.
    SoundDesk* sound_;
    LessonContinuation* continuation_;
    struct StepSlot {
        std::unique_ptr<Timer> timer;
        Step fn;
    };
    std::map<DelayedStep, StepSlot> steps_;
    InputFlags::Holder inputFlags_;
    bool repeatOwed_ = false;
    bool keysSinceAsked_ = false;
    int owedRepeatDelayMs_ = 1000;

    void owedRepeatDue();
    void repeatOwedNow();
    // Another window has the keyboard (another program's, or a dialog that another part of the
    // program opened over this screen): the screen is quiet, as under a covering screen, and says
    // where the learner is when they are back.
    void keysAwayChanged();
    bool dialogOfAnotherHasKeys() const;
    // The list the learner opened is left: the screen goes on, unless the keys are away now.
    void backFromAList();
    void windowActiveChanged(bool active);
    void goQuietWhenFree();
    bool awayFromWindow_ = false;
    bool quietForAway_ = false;
    std::unique_ptr<Timer> awayTimer_;
};
