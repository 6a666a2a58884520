#include "home/presentation/logic/lesson_screen/lesson_screen_controller.h"

#include "core/platform/dialogs.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"

LessonScreenController::LessonScreenController(const UseCases& useCases, QObject* parent)
    : QObject(parent)
    , useCases_(useCases)
    , sound_(new SoundDesk(this))
    , continuation_(new LessonContinuation(this))
{
}

LessonScreenController::~LessonScreenController() = default;

ShortcutKeyImplementation LessonScreenController::shortcutFor(const QString& keyCode)
{
    ShortcutKeyImplementation shortcut;
    shortcut.shortcutKeyCode = keyCode;
    shortcut.context = this;
    shortcut.useCases = &useCases_;
    shortcut.disposeAudioObject = [this] { disposeAudioObject(); };
    shortcut.stopKeyboardListener = [this] { detachKeyboard(); };
    shortcut.stopCurrentPlayingAudio = [this] { stopCurrentPlayingAudio(); };
    shortcut.afterNextPagePopped = [this] { onResumeAfterGettingFocusAgain(); };
    shortcut.stopTimerAndAudioOfIdleScenario = [this] { stopTimerAndAudioOfIdleScenario(); };
    shortcut.spellStepPending = true;
    return shortcut;
}

void LessonScreenController::attachKeyboard()
{
    if (startKeyboardListener)
        startKeyboardListener();
    else
        Log::write(QStringLiteral("instance startKeyboardListener function is null"));
}

void LessonScreenController::detachKeyboard()
{
    if (stopKeyboardListener)
        stopKeyboardListener();
}

void LessonScreenController::startStep(DelayedStep step, int ms, Step fn)
{
    StepSlot& slot = steps_[step];
    if (!slot.timer)
        slot.timer = Platform::current().scheduler->createTimer([this, step] {
            // A copy: the step may start itself again.
            const Step run = steps_[step].fn;
            if (run)
                run();
        });
    slot.fn = std::move(fn);
    slot.timer->start(ms);
}

void LessonScreenController::cancelStep(DelayedStep step)
{
    if (const auto found = steps_.find(step); found != steps_.end())
        found->second.timer->stop();
}

void LessonScreenController::cancelDelayedSteps()
{
    for (auto& [step, slot] : steps_)
        slot.timer->stop();
}

bool LessonScreenController::isStepPending(DelayedStep step) const
{
    const auto found = steps_.find(step);
    return found != steps_.end() && found->second.timer->isActive();
}

void LessonScreenController::visitHelpKeys(Step atReturn, int keyboardAfterMs, int resumeAfterMs, Step resume)
{
    stopCurrentPlayingAudio();
    detachKeyboard();
    sound().cancelIdleTimer();
    Platform::current().dialogs->openHelpKeys(this, [this, atReturn, keyboardAfterMs, resumeAfterMs, resume] {
        sound().resume();
        if (atReturn)
            atReturn();
        startStep(DelayedStep::keyboardBack, keyboardAfterMs, [this] {
            // Until now the lesson's keys did nothing: worth seeing in the log when a key seems lost.
            Log::write(QStringLiteral("Keys back after the help keys"));
            attachKeyboard();
        });
        startStep(DelayedStep::repeatAfterHelpKeys, resumeAfterMs, resume);
    });
}

bool LessonScreenController::takeOverFromHelpKeysReturn()
{
    if (!isStepPending(DelayedStep::repeatAfterHelpKeys))
        return false;
    cancelStep(DelayedStep::repeatAfterHelpKeys);
    continuation().wake();
    return true;
}

void LessonScreenController::goOn(const Step& orElse)
{
    sound().resume();
    const std::optional<WaitPoint> resumed = continuation().resume();
    // Giving the keys back says nothing: the learner hears where the lesson stands.
    if ((!resumed || *resumed == WaitPoint::keyboardAfterNotice) && orElse)
        orElse();
}
