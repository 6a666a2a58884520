/*
 * A scheduler with a hand-driven clock is checked for deadline order, for callbacks tied to a
 * context object and for restartable timers. Time moves only through advance(), so the tests state
 * exact moments and never wait.
 */
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

#include <QObject>

TEST(FakeScheduler, RunsCallbacksInDeadlineOrderWithTheClockAtEachDeadline)
{
    FakeScheduler scheduler(1000);
    QObject context;
    QStringList order;
    scheduler.singleShot(50, &context, [&] { order << QStringLiteral("b@%1").arg(scheduler.nowMs()); });
    scheduler.singleShot(10, &context, [&] { order << QStringLiteral("a@%1").arg(scheduler.nowMs()); });
    // Due at 1050 like b but registered later, so it must run second: equal deadlines keep their
    // order of registration.
    scheduler.singleShot(50, &context, [&] { order << QStringLiteral("c@%1").arg(scheduler.nowMs()); });
    // A callback scheduling another one that falls due within the same advance.
    scheduler.singleShot(20, &context, [&] {
        // Registered at 1020 and due at 1025, inside the running advance to 1049, so the same call
        // must run it.
        scheduler.singleShot(5, &context, [&] { order << QStringLiteral("nested@%1").arg(scheduler.nowMs()); });
    });

    scheduler.advance(49);
    EXPECT_EQ(order, (QStringList {QStringLiteral("a@1010"), QStringLiteral("nested@1025")}));
    EXPECT_EQ(scheduler.nowMs(), 1049);
    scheduler.advance(1);
    EXPECT_EQ(order.mid(2), (QStringList {QStringLiteral("b@1050"), QStringLiteral("c@1050")}));
}

TEST(FakeScheduler, DropsCallbacksOfADestroyedContext)
{
    FakeScheduler scheduler;
    int ran = 0;
    {
        QObject context;
        scheduler.singleShot(10, &context, [&] { ++ran; });
    }
    QObject survivor;
    scheduler.singleShot(10, &survivor, [&] { ran += 10; });
    // Counted before any advance: the dead context's callback has already left the queue.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(10);
    EXPECT_EQ(ran, 10);
}

TEST(FakeScheduler, TimersRestartStopRepeatAndDieWithTheirOwner)
{
    FakeScheduler scheduler;
    int fired = 0;
    auto timer = scheduler.createTimer([&] { ++fired; }, false);
    timer->start(100);
    scheduler.advance(60);
    timer->start(100); // restarting moves the deadline
    // 120 ms after the first start, but the second start moved the deadline from 100 to 160.
    scheduler.advance(60);
    EXPECT_EQ(fired, 0);
    scheduler.advance(40);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isActive());

    timer->start(10);
    timer->stop();
    scheduler.advance(20);
    EXPECT_EQ(fired, 1);

    int ticks = 0;
    auto repeating = scheduler.createTimer([&] { ++ticks; }, true);
    repeating->start(3000);
    // The ticks fall at 3000, 6000 and 9000, the last exactly at the end.
    scheduler.advance(9000);
    EXPECT_EQ(ticks, 3);
    repeating.reset();
    scheduler.advance(9000);
    EXPECT_EQ(ticks, 3);
}
