/*
 * A scheduler whose clock moves only when a test advances it. One-shot callbacks and timers share
 * one list of entries; advancing takes the earliest due entry out, sets the clock to its deadline
 * and runs it, until none is left within the span. Timers put themselves back into the list when
 * started or repeating. A shared flag tells timers that outlive the scheduler not to touch it.
 */
#include "support/fake_scheduler.h"

#include <algorithm>

class FakeTimer final : public Timer {
public:
    FakeTimer(FakeScheduler& scheduler, std::shared_ptr<bool> schedulerAlive, std::function<void()> fn, bool repeating)
        : scheduler_(scheduler)
        , schedulerAlive_(std::move(schedulerAlive))
        , fn_(std::move(fn))
        , repeating_(repeating)
    {
    }
    ~FakeTimer() override { stop(); }

    void start(int ms) override
    {
        // Drops the pending entry first, so a restarted timer does not fire for its earlier start
        // as well.
        stop();
        interval_ = ms;
        active_ = true;
        scheduler_.add(ms, nullptr, {}, this);
    }
    void stop() override
    {
        // The flag is shared, so it can still be read when the scheduler has been destroyed before
        // the timer.
        if (active_ && *schedulerAlive_)
            scheduler_.cancel(this);
        active_ = false;
    }
    bool isActive() const override { return active_; }

    void fire()
    {
        active_ = false;
        // advance() has already removed the entry that fired. The next one is added before the
        // callback runs, so that the callback can stop the timer for good.
        if (repeating_) {
            active_ = true;
            scheduler_.add(interval_, nullptr, {}, this);
        }
        fn_();
    }

private:
    FakeScheduler& scheduler_;
    std::shared_ptr<bool> schedulerAlive_;
    std::function<void()> fn_;
    bool repeating_;
    int interval_ = 0;
    bool active_ = false;
};

FakeScheduler::FakeScheduler(qint64 startMs)
    : now_(startMs)
{
}

FakeScheduler::~FakeScheduler()
{
    *alive_ = false;
}

void FakeScheduler::singleShot(int ms, const QObject* context, std::function<void()> fn)
{
    add(ms, context, std::move(fn), nullptr);
}

std::unique_ptr<Timer> FakeScheduler::createTimer(std::function<void()> onTimeout, bool repeating)
{
    return std::make_unique<FakeTimer>(*this, alive_, std::move(onTimeout), repeating);
}

void FakeScheduler::add(qint64 delay, const QObject* context, std::function<void()> fn, FakeTimer* timer)
{
    // Whether a context was given is stored apart from the pointer, as a destroyed context also
    // reads as null. A negative delay counts as 0.
    entries_.push_back({now_ + std::max<qint64>(0, delay), nextOrder_++, context, context != nullptr, std::move(fn), timer});
}

void FakeScheduler::cancel(const FakeTimer* timer)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.timer == timer; }),
        entries_.end());
}

void FakeScheduler::advance(qint64 ms)
{
    const qint64 target = now_ + std::max<qint64>(0, ms);
    for (;;) {
        // Searched afresh each round, because callbacks add and cancel entries. A 30 ms repeating
        // timer started just before advance(100) fires at 30, 60 and 90, and the clock ends at
        // 100.
        auto due = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
        if (due == entries_.end() || due->deadline > target)
            break;
        // Taken out of the list before it runs, since a callback that schedules something may move
        // the list's storage.
        Entry entry = std::move(*due);
        entries_.erase(due);
        now_ = std::max(now_, entry.deadline);
        // An entry whose context has been destroyed is dropped without a call, though stepObserver
        // still runs after it.
        if (entry.timer)
            entry.timer->fire();
        else if (!entry.hasContext || entry.context)
            entry.fn();
        if (stepObserver)
            stepObserver();
    }
    now_ = target;
}

int FakeScheduler::pendingCount() const
{
    // Leaves out callbacks whose context is gone, as they will not run.
    return int(std::count_if(entries_.begin(), entries_.end(),
        [](const Entry& e) { return e.timer || !e.hasContext || e.context; }));
}
