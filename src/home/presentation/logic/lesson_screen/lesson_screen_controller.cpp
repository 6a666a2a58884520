#include "home/presentation/logic/lesson_screen/lesson_screen_controller.h"

#include "core/platform/dialogs.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/navigator.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"
#include "core/platform/system_services.h"
#include "home/presentation/logic/components/dialog_voice.h"

LessonScreenController::LessonScreenController(const UseCases& useCases, ScreenPart part, QObject* parent)
    : QObject(parent)
    , useCases_(useCases)
    , sound_(new SoundDesk(part, this))
    , continuation_(new LessonContinuation(this))
{
    if (WindowFocus* focus = Platform::current().windowFocus.get())
        connect(focus, &WindowFocus::activeChanged, this, [this] { keysAwayChanged(); });
    if (Navigator* navigator = Platform::current().navigator.get()) {
        connect(navigator, &Navigator::dialogsChanged, this, [this] { keysAwayChanged(); });
        // Made under a dialog that is already open (an alert raised as the screen was asked for).
        if (navigator->dialogWithKeys().open)
            QMetaObject::invokeMethod(this, [this] { keysAwayChanged(); }, Qt::QueuedConnection);
    }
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
    shortcut.afterNextPagePopped = [this] { backFromAList(); };
    shortcut.stopTimerAndAudioOfIdleScenario = [this] { stopTimerAndAudioOfIdleScenario(); };
    shortcut.spellStepPending = true;
    return shortcut;
}

void LessonScreenController::backFromAList()
{
    // Another window or another part's dialog took the keys meanwhile, while there was nothing to
    // keep quiet: the screen stays quiet and goes on when they are back.
    if (awayFromWindow_) {
        quietForAway_ = true;
        Log::write(QStringLiteral("Another window has the keyboard"));
        return;
    }
    onResumeAfterGettingFocusAgain();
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
    // Moved on, covered or left: a covering screen owes the repeat again at its return.
    repeatOwed_ = false;
}

bool LessonScreenController::isStepPending(DelayedStep step) const
{
    const auto found = steps_.find(step);
    return found != steps_.end() && found->second.timer->isActive();
}

void LessonScreenController::visitHelpKeys(Step atReturn, int keyboardAfterMs, int resumeAfterMs)
{
    stopCurrentPlayingAudio();
    detachKeyboard();
    sound().cancelIdleTimer();
    Platform::current().dialogs->openHelpKeys(this, [this, atReturn, keyboardAfterMs, resumeAfterMs] {
        sound().resume();
        if (atReturn)
            atReturn();
        const quint64 returnedAt = Platform::current().keyboard->pressMark();
        startStep(DelayedStep::keyboardBack, keyboardAfterMs, [this, returnedAt] {
            // Until now the lesson's keys did nothing: worth seeing in the log when a key seems lost.
            Log::write(QStringLiteral("Keys back after the help keys"));
            attachKeyboard();
            // A key pressed while the screen was back on show is the learner's answer to it, released
            // now or later; one held from before the help keys is not.
            keysHeldSinceTheReturn(Platform::current().keyboard->keysHeldSince(returnedAt));
        });
        oweRepeat(resumeAfterMs);
    });
}

void LessonScreenController::goOn(const Step& orElse)
{
    sound().resume();
    const std::optional<WaitPoint> resumed = continuation().resume();
    // Giving the keys back says nothing: the learner hears where the lesson stands.
    if ((!resumed || *resumed == WaitPoint::keyboardAfterNotice) && orElse)
        orElse();
}

void LessonScreenController::oweRepeat(std::optional<int> inMs)
{
    repeatOwed_ = true;
    keysSinceAsked_ = false;
    if (inMs) {
        startStep(DelayedStep::owedRepeat, *inMs, [this] { owedRepeatDue(); });
        return;
    }
    repeatOwedNow();
}

void LessonScreenController::repeatOwedNow()
{
    cancelStep(DelayedStep::owedRepeat);
    playOwedRepeat(keysSinceAsked_);
    // It is looked after until heard: whatever cuts it, it comes again once the screen is quiet.
    if (repeatOwed_ && !isStepPending(DelayedStep::owedRepeat))
        startStep(DelayedStep::owedRepeat, owedRepeatDelayMs_, [this] { owedRepeatDue(); });
}

void LessonScreenController::owedRepeatDue()
{
    if (!repeatOwed_)
        return;
    if (isBusyForRepeat()) {
        startStep(DelayedStep::owedRepeat, owedRepeatDelayMs_, [this] { owedRepeatDue(); });
        return;
    }
    repeatOwedNow();
}

void LessonScreenController::keyWhileRepeatOwed(bool mayJudge)
{
    if (!repeatOwed_)
        return;
    keysSinceAsked_ = true;
    // The screen was still to go on: a key that may be an answer takes the learner on from here,
    // and its own steps (its judgement, the dialog) run now; what the cover cut stays owed.
    if (mayJudge && continuation().isSuspended())
        continuation().wake();
    // The repeat has begun and the key cut it: it comes again, a while after the key.
    if (!isStepPending(DelayedStep::owedRepeat) || !continuation().isSuspended())
        startStep(DelayedStep::owedRepeat, owedRepeatDelayMs_, [this] { owedRepeatDue(); });
}

void LessonScreenController::repeatHeard()
{
    repeatOwed_ = false;
    cancelStep(DelayedStep::owedRepeat);
}

void LessonScreenController::playOwedRepeat(bool)
{
    goOn([this] { repeatLastInstruction(); });
}

bool LessonScreenController::isBusyForRepeat()
{
    if (InputFlags::isEvaluationRunning() || InputFlags::isKeyboardBlocked() || sound().isSounding())
        return true;
    LessonContinuation& next = continuation();
    const std::optional<WaitPoint> waiting = next.waitingFor();
    // A covered wait is what the repeat goes on from; a cut instruction is what it plays again.
    return waiting && !next.isSuspended() && !next.isWaitingForInstruction();
}

bool LessonScreenController::mayGoQuiet() const
{
    return !InputFlags::isKeyboardBlocked() && !InputFlags::isEvaluationRunning();
}

bool LessonScreenController::dialogOfAnotherHasKeys() const
{
    const Navigator* navigator = Platform::current().navigator.get();
    if (!navigator)
        return false;
    // The screen's own dialogs (its notice, its question) are part of what it is doing.
    const Navigator::DialogWithKeys dialog = navigator->dialogWithKeys();
    return dialog.open && dialog.context != this;
}

void LessonScreenController::keysAwayChanged()
{
    const WindowFocus* focus = Platform::current().windowFocus.get();
    const bool windowActive = !focus || focus->isActive();
    const bool active = windowActive && !dialogOfAnotherHasKeys();
    if (active == !awayFromWindow_ && (!active || !quietForAway_))
        return;
    windowActiveChanged(active);
}

void LessonScreenController::windowActiveChanged(bool active)
{
    awayFromWindow_ = !active;
    if (!active) {
        goQuietWhenFree();
        return;
    }
    // Back before what held the screen ended: the learner missed what it said meanwhile, and
    // hears where they are once it is over.
    if (awayTimer_ && awayTimer_->isActive())
        return;
    if (!quietForAway_)
        return;
    quietForAway_ = false;
    Log::write(QStringLiteral("The window has the keyboard again"));
    // As after a list: the keys back, and the learner hears where they are.
    onResumeAfterGettingFocusAgain();
}

void LessonScreenController::goQuietWhenFree()
{
    // A screen already covered (the help keys, a list) or gone has nothing to keep quiet.
    if (quietForAway_ || sound().isReleased() || continuation().isSuspended())
        return;
    if (!mayGoQuiet()) {
        if (!awayTimer_)
            awayTimer_ = Platform::current().scheduler->createTimer([this] { goQuietWhenFree(); });
        awayTimer_->start(100);
        return;
    }
    // Back before what held the screen ended: nothing is stopped, so a key the learner has pressed
    // since is still judged, and once the screen is free they hear where they are.
    if (!awayFromWindow_) {
        oweRepeat(owedRepeatDelayMs_);
        return;
    }
    quietForAway_ = true;
    Log::write(QStringLiteral("Another window has the keyboard"));
    stopTimerAndAudioOfIdleScenario();
    stopCurrentPlayingAudio();
    detachKeyboard();
    // A judgement that held the keys as a dialog opened may have sounded over it: with the screen
    // quiet, the learner hears the dialog whole.
    if (dialogOfAnotherHasKeys())
        DialogVoice::sayAgainWhereCut();
}
