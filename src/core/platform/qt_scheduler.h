/*
 * Implements Scheduler with Qt's timers and the system clock, keeping no state of its own.
 */
#pragma once

#include "core/platform/scheduler.h"

class QtScheduler final : public Scheduler {
public:
    qint64 nowMs() const override;
    void singleShot(int ms, const QObject* context, std::function<void()> fn) override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTimeout, bool repeating) override;
};
