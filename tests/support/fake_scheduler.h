#pragma once

#include "core/platform/scheduler.h"

#include <QPointer>

#include <memory>
#include <vector>

// Time stands still until advance() moves it; due callbacks run in deadline order (equal
// deadlines in the order they were scheduled) with nowMs() at their deadline.
class FakeScheduler final : public Scheduler {
public:
    explicit FakeScheduler(qint64 startMs = 1'700'000'000'000);
    ~FakeScheduler() override;

    qint64 nowMs() const override { return now_; }
    void singleShot(int ms, const QObject* context, std::function<void()> fn) override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTimeout, bool repeating) override;

    void advance(qint64 ms);
    // Runs what is due now without moving the clock.
    void runDue() { advance(0); }
    int pendingCount() const;
    // Runs after each callback that advance() ran: what a test checks at every step of the clock.
    std::function<void()> stepObserver;

private:
    friend class FakeTimer;
    struct Entry {
        qint64 deadline;
        quint64 order;
        QPointer<const QObject> context;
        bool hasContext;
        std::function<void()> fn;
        class FakeTimer* timer; // set for timer entries
    };
    void add(qint64 delay, const QObject* context, std::function<void()> fn, class FakeTimer* timer);
    void cancel(const class FakeTimer* timer);

    qint64 now_;
    quint64 nextOrder_ = 0;
    std::vector<Entry> entries_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
