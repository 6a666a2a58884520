#include "core/util/future_continuation.h"

#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFutureInterface>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>
#include <vector>

namespace {

bool runUntil(const std::function<bool()>& condition, int timeoutMs = busyMachineLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Lets the test finish a future in the two steps a worker thread takes: the state first, the
// continuation after.
class SteppedFuture : public QFutureInterface<int> {
public:
    using QFutureInterfaceBase::runContinuation;
};

} // namespace

// The moment the fuzzer met: the worker has marked its future finished but not yet run its
// continuation when the window's thread attaches one. It runs once, with the result.
TEST(FutureContinuation, RunsOnceWhenAttachedBetweenTheWorkersTwoSteps)
{
    QObject context;
    SteppedFuture work;
    work.reportStarted();
    work.reportResult(7);
    work.QFutureInterfaceBase::reportFinished();

    std::vector<int> got;
    QFuture<int> doubled = continueWith(work.future(), &context, [&](int value) {
        got.push_back(value);
        return 2 * value;
    });
    work.runContinuation();

    ASSERT_TRUE(runUntil([&] { return doubled.isFinished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(got, std::vector<int> {7});
    ASSERT_EQ(doubled.resultCount(), 1);
    EXPECT_EQ(doubled.result(), 14);
}

// The same race left to the threads, many times over, as the content refresh meets it: short jobs
// whose continuations are attached while they end.
TEST(FutureContinuation, EveryJobContinuesExactlyOnceWhileJobsEndAsTheyAreAttached)
{
    QObject context;
    constexpr int jobs = 20000;
    std::vector<int> runs(jobs, 0);
    QElapsedTimer clock;
    clock.start();
    int attached = 0;
    // Bounded in time as well, for a machine too busy to attach them all.
    for (; attached < jobs && clock.elapsed() < busyMachineLimitMs / 4; ++attached) {
        whenDone(QtConcurrent::run([attached] { return attached; }), &context, [&runs](int index) { ++runs[index]; });
        if (attached % 200 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_GT(attached, 0);
    auto allRan = [&] {
        for (int i = 0; i < attached; ++i)
            if (runs[i] == 0)
                return false;
        return true;
    };
    ASSERT_TRUE(runUntil(allRan));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    for (int i = 0; i < attached; ++i)
        ASSERT_EQ(runs[i], 1) << "job " << i;
}

namespace {

struct EndCase {
    const char* name;
    bool contextGoesFirst;
    bool workCancelled;
};

} // namespace

// A continuation belongs to its context: nothing runs when the context has gone, or when the work
// ended without a result; a chained future is then cancelled, so whoever waits on it is not left
// waiting.
TEST(FutureContinuation, NothingRunsWithoutContextOrResultAndTheChainedFutureIsCancelled)
{
    const EndCase cases[] = {
        {"the context destroyed while the work runs", true, false},
        {"the work cancelled", false, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = std::make_unique<QObject>();
        SteppedFuture work;
        work.reportStarted();
        int runs = 0;
        QFuture<int> chained = continueWith(work.future(), context.get(), [&](int value) {
            ++runs;
            return value;
        });
        if (c.contextGoesFirst)
            context.reset();
        if (c.workCancelled)
            work.reportCanceled();
        else
            work.reportResult(1);
        work.reportFinished();

        ASSERT_TRUE(runUntil([&] { return chained.isFinished(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 0);
        EXPECT_TRUE(chained.isCanceled());
    }
}
