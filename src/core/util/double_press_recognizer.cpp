/*
 * Counts releases of the same key and holds back each release's single-press step on a timer until
 * it is due, replaced or cancelled. The order in keyReleased matters: another key's waiting step
 * runs first, then the new step is stored, and then the release is judged, which may stop that new
 * step.
 */
#include "core/util/double_press_recognizer.h"

#include "core/platform/log.h"
#include "core/util/keycode_mapping.h"

#include <utility>


DoublePressRecognizer::DoublePressRecognizer(Scheduler& scheduler, qint64 windowMs)
    : scheduler_(scheduler)
    , windowMs_(windowMs)
    , lastKeyTimeMs_(scheduler.nowMs())
{
}

DoublePressRecognizer::~DoublePressRecognizer() = default;

int DoublePressRecognizer::evaluationDelayMsFor(const QString& keyCode)
{
    // The longer delay of 2000 ms outlasts the lesson window of 1499 ms, so the step still waits
    // when a second press completes the double.
    return KeyCodeMapping().doublePressKeyCodeList.contains(keyCode) ? doublePressKeyEvaluationDelayMs : evaluationDelayMs;
}

std::optional<QString> DoublePressRecognizer::keyReleased(const QString& keyCode)
{
    setPreviousAndCurrentKeycode(keyCode);
    return recognizeDoubleTap();
}

std::optional<QString> DoublePressRecognizer::keyReleased(
    const QString& keyCode, int delayMs, std::function<void()> singlePressStep)
{
    // Must come before the pending fields are overwritten, or the other key's step would be lost.
    releaseComing(keyCode);
    pendingSingleStep_ = std::move(singlePressStep);
    pendingKeycode_ = keyCode;
    pendingStep_ = scheduler_.createTimer([this] { runPendingStepNow(); });
    pendingStep_->start(delayMs);
    setPreviousAndCurrentKeycode(keyCode);
    std::optional<QString> doubled = recognizeDoubleTap(pendingStep_.get());
    if (doubled)
        pendingSingleStep_ = {};
    return doubled;
}

void DoublePressRecognizer::setPreviousAndCurrentKeycode(const QString& keyCode)
{
    // A first release is given itself as its predecessor, yet it cannot be a double: tapCount_ is
    // 0 then, not 1.
    previousKeycode_ = isFirstKeycode_ ? keyCode : currentKeycode_;
    currentKeycode_ = keyCode;
    isFirstKeycode_ = false;
}

std::optional<QString> DoublePressRecognizer::recognizeDoubleTap(Timer* pendingStep)
{
    const qint64 now = scheduler_.nowMs();
    // With a window of 1499, a gap of exactly 1499 ms is still inside and 1500 starts afresh.
    if (now - lastKeyTimeMs_ > windowMs_) {
        isEvaluationArmed_ = true;
        tapCount_ = 1;
    } else if (currentKeycode_ == previousKeycode_) {
        const int before = tapCount_++;
        if (before == 1) {
            if (pendingStep)
                pendingStep->stop();
            isEvaluationArmed_ = false;
            Log::write(QStringLiteral("Double Tap of this key recognised"));
            // Leaves before lastKeyTimeMs_ is updated. Releases at 10000 and 10500 make a double;
            // one at 11600 is measured from 10000 and starts afresh.
            return currentKeycode_;
        }
    } else {
        isEvaluationArmed_ = true;
        tapCount_ = 1;
    }
    lastKeyTimeMs_ = now;
    return std::nullopt;
}

void DoublePressRecognizer::reset()
{
    isFirstKeycode_ = true;
    tapCount_ = 0;
    previousKeycode_.clear();
    currentKeycode_.clear();
}

void DoublePressRecognizer::cancelPendingStep()
{
    if (pendingStep_)
        pendingStep_->stop();
    pendingSingleStep_ = {};
}

void DoublePressRecognizer::releaseComing(const QString& keyCode)
{
    // Keys rolled (the next one released before the last one's step): the last one's step runs
    // now, so each key is judged in its turn and none as another.
    if (pendingSingleStep_ && keyCode != pendingKeycode_)
        runPendingStepNow();
}

void DoublePressRecognizer::runPendingStepNow()
{
    if (pendingStep_)
        pendingStep_->stop();
    // Emptied before the call, so a step that calls back into this object cannot run twice. A
    // disarmed step is used up without running.
    const std::function<void()> step = std::exchange(pendingSingleStep_, {});
    if (isEvaluationArmed_ && step)
        step();
}
