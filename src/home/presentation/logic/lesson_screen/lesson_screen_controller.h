#pragma once

#include "core/util/input_flags.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/presentation/logic/sound/sound_desk.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class Timer;
struct UseCases;

// The steps a lesson-like screen runs after a delay. Each is a named timer of the controller:
// starting one again restarts it, and they are cancelled together whenever what they would follow
// is gone (a judged key, the advance, the lesson's sound stopped, another screen on top, leaving).
enum class DelayedStep {
    instructions,        // the task instruction, 300 ms after a task is shown
    idleReplay,          // the instructions again, 2 s after an idle prompt
    positionGuidance,    // where the expected key is, 4 s after a wrong dialog
    feedback,            // the right/wrong dialog after the judging
    keyboardBack,        // the keys back, after the human-help notice or the help keys
    repeatAfterHelpKeys, // the last instruction again, after the help keys
    moveOn,              // a screen that moves on by itself
};

// What every screen with the lesson keys shares: the lessons, the welcome screen (later the tests
// and the games). It owns the screen's sound desk and delayed steps, holds the input flags for
// the screen, gives the shortcut keys their callbacks and takes the learner to the help keys and
// back.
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

    // F1: the screen's sound stops, its keys go and the help keys open over it. At the return,
    // atReturn runs at once; the keys come back keyboardAfterMs later and, when repeatAfterMs is
    // given, repeat runs that long after the return.
    void visitHelpKeys(Step atReturn, int keyboardAfterMs, std::optional<int> repeatAfterMs = {}, Step repeat = {});

    InputFlags::Holder& inputFlags() { return inputFlags_; }

private:
    const UseCases& useCases_;
    // The desk is a child: it goes with the controller and takes every sound and follow-up along.
    SoundDesk* sound_;
    struct StepSlot {
        std::unique_ptr<Timer> timer;
        Step fn;
    };
    std::map<DelayedStep, StepSlot> steps_;
    InputFlags::Holder inputFlags_;
};
