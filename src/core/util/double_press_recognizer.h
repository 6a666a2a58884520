#pragma once

#include "core/platform/scheduler.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// Tells a double press (the same key released twice in a row within a window) from single
// presses. Every key-handling screen keeps one, with a window of 1499 ms: the lessons, tests and
// games with an evaluation step per release, the help-keys screen without one.
//
// Rules, on each release:
//  - the release more than the window after the last counted one starts afresh (tap 1, armed);
//  - the same key again inside the window is the double press when it is the second tap: the
//    pending single-press step of this release is cancelled, evaluation is disarmed, and the
//    window is NOT moved, so a third release inside it is neither double nor evaluated;
//  - another key inside the window starts afresh (tap 1, armed);
//  - the first release after construction or reset() can never complete a double press.
// A single-press step runs when its delay ends and evaluation is still armed. Each release's step
// is its own and acts for its key only: a release of another key runs a pending step at once
// (keys rolled are each judged, in their order), a release of the same key replaces it.
class DoublePressRecognizer {
public:
    static constexpr qint64 lessonWindowMs = 1499;
    // Delay of the single-press step: the double-press keys wait for a possible second press.
    static constexpr int evaluationDelayMs = 100;
    static constexpr int doublePressKeyEvaluationDelayMs = 2000;

    // The delay of a key's single-press step: the double-press keys (F4, F8 to F12) wait for a second press.
    static int evaluationDelayMsFor(const QString& keyCode);

    // The clock starts at the time of construction.
    DoublePressRecognizer(Scheduler& scheduler, qint64 windowMs);
    ~DoublePressRecognizer();
    DoublePressRecognizer(const DoublePressRecognizer&) = delete;
    DoublePressRecognizer& operator=(const DoublePressRecognizer&) = delete;

    // A release without a single-press step. Returns the key code of a double press.
    std::optional<QString> keyReleased(const QString& keyCode);
    // A release whose single-press step runs after delayMs unless this release completes a double
    // press. Returns the key code of a double press.
    std::optional<QString> keyReleased(const QString& keyCode, int delayMs, std::function<void()> singlePressStep);

    // The two halves of keyReleased, for callers that interleave their own steps.
    void setPreviousAndCurrentKeycode(const QString& keyCode);
    // pendingStep, when given, is the single-press step of this release; a double press stops it.
    std::optional<QString> recognizeDoubleTap(Timer* pendingStep = nullptr);

    // A release's single-press step is still to run.
    bool hasPendingStep() const { return pendingSingleStep_ && pendingStep_ && pendingStep_->isActive(); }

    // Whether a single-press step may still act. Shortcut keys handled at once disarm it.
    bool isEvaluationArmed() const { return isEvaluationArmed_; }
    void setEvaluationArmed(bool armed) { isEvaluationArmed_ = armed; }

    // After a page on top closed: the next release starts afresh and cannot complete a double press.
    void reset();
    // The pending single-press step does not run (the screen is covered or left).
    void cancelPendingStep();
    // A release of keyCode is coming: the single-press step still pending for another key runs now
    // (keys rolled are each judged, in their order). keyReleased() does it too; a caller that acts
    // on the release before it calls this first.
    void releaseComing(const QString& keyCode);

    QString currentKeycode() const { return currentKeycode_; }
    QString previousKeycode() const { return previousKeycode_; }
    int tapCount() const { return tapCount_; }
    qint64 lastKeyTimeMs() const { return lastKeyTimeMs_; }

private:

    Scheduler& scheduler_;
    const qint64 windowMs_;
    bool isFirstKeycode_ = true;
    bool isEvaluationArmed_ = true;
    QString currentKeycode_;
    QString previousKeycode_;
    int tapCount_ = 0;
    qint64 lastKeyTimeMs_;
    void runPendingStepNow();

    // The single-press step still waiting, if any, and its key; destroying the timer cancels it.
    std::unique_ptr<Timer> pendingStep_;
    std::function<void()> pendingSingleStep_;
    QString pendingKeycode_;
};
