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

class Timer;
struct UseCases;

// Side steps a lesson-like screen runs after a delay, beside its continuation: each is a named timer
// of the controller; starting one again restarts it, and they are cancelled together when another
// screen covers this one or it is left.
enum class DelayedStep {
    keyboardBack,        // the keys back, after the help keys or in a game
    repeatAfterHelpKeys, // the lesson goes on, after the help keys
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
    LessonContinuation& continuation() { return *continuation_; }

protected:
    explicit LessonScreenController(const UseCases& useCases, QObject* parent = nullptr);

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
    // keyboardAfterMs later, and resume runs resumeAfterMs after the return.
    void visitHelpKeys(Step atReturn, int keyboardAfterMs, int resumeAfterMs, Step resume);
    // A key came before the screen went on after the help keys: the learner goes on from here, and
    // the screen does not (LessonContinuation::wake). False when nothing was pending.
    bool takeOverFromHelpKeysReturn();
    // The screen is back from a covering screen: what it waited for goes on, or, when it waited for
    // nothing (or only for the keys to come back), orElse runs.
    void goOn(const Step& orElse);

    InputFlags::Holder& inputFlags() { return inputFlags_; }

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
};
