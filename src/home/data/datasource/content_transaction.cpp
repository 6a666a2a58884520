/*
 * Runs queued jobs inside one database transaction on a worker thread, then commits or rolls back
 * all of it. Callers queue work with run() and ask for the end with commit(); the worker loops in
 * work(), taking steps from next() until a commit is due or RollBack is thrown, and end() settles
 * what is left. The queue, the request flags and the action lists are shared under mutex_, while
 * results travel back through promises.
 */
#include "home/data/datasource/content_transaction.h"

#include "core/platform/log.h"
#include "core/platform/stop_request.h"
#include "core/util/future_continuation.h"
#include "home/data/datasource/remote_datasource.h"

#include <QCoreApplication>
#include <QPromise>

#include <exception>

namespace {

// Ends the transaction without keeping anything.
struct RollBack {
};

} // namespace

ContentTransaction::ContentTransaction()
    : stop_(std::make_shared<StopRequest>())
    , outcome_(std::make_shared<QPromise<Outcome>>())
{
    outcome_->start();
    // Started last, once the members and the outcome promise that work() uses are ready.
    thread_ = std::thread([this] { work(); });
}

ContentTransaction::~ContentTransaction()
{
    {
        std::lock_guard lock(mutex_);
        // next() looks at this flag first, so a drop wins over queued jobs and over a commit not
        // yet begun.
        dropRequested_ = true;
    }
    // The running job ends at its next statement.
    stop_->request();
    wake_.notify_one();
    // After the join the worker can add no more committed actions, so take() sees the final list,
    // empty if the continuation has already run them.
    thread_.join();
    for (const auto& action : committedActions_->take())
        action();
}

QFuture<bool> ContentTransaction::run(Job job)
{
    auto result = std::make_shared<QPromise<bool>>();
    result->start();
    QFuture<bool> future = result->future();
    {
        std::lock_guard lock(mutex_);
        // A requested commit already closes the queue, so no job can slip in behind it.
        if (!ended_ && !commitRequested_ && !dropRequested_) {
            queue_.push_back(Step {std::move(job), std::move(result)});
            wake_.notify_one();
            return future;
        }
    }
    Log::write(QStringLiteral("A content job was refused: its transaction has ended"));
    result->addResult(false);
    result->finish();
    return future;
}

void ContentTransaction::afterCommit(std::function<void()> action)
{
    // next() has let go of this lock while a job runs, so the job can call in here without a
    // deadlock.
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
}

void ContentTransaction::onEnd(std::function<void(bool committed)> action)
{
    std::lock_guard lock(mutex_);
    endActions_.push_back(std::move(action));
}

QFuture<bool> ContentTransaction::commit()
{
    // A repeated call gets the same future. committed_ is not guarded by mutex_, so keep these
    // calls on one thread.
    if (committed_.isValid())
        return committed_;
    {
        std::lock_guard lock(mutex_);
        commitRequested_ = true;
    }
    wake_.notify_one();
    // Captures the shared action list and not this, so the continuation does not depend on the
    // object still existing.
    committed_ = continueWith(outcome_->future(), QCoreApplication::instance(), [actions = committedActions_](const Outcome& outcome) {
        for (const auto& action : actions->take())
            action();
        return outcome.committed;
    });
    return committed_;
}

std::optional<ContentTransaction::Step> ContentTransaction::next()
{
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return dropRequested_ || commitRequested_ || !queue_.empty(); });
    if (dropRequested_) {
        Log::write(QStringLiteral("The content transaction was dropped before its commit: nothing it wrote is kept"));
        throw RollBack {};
    }
    // Jobs go before the commit: with two waiting and a commit requested, both are returned first
    // and then nullopt.
    if (!queue_.empty()) {
        Step step = std::move(queue_.front());
        queue_.pop_front();
        return step;
    }
    if (spoiled_)
        throw RollBack {};
    // Lets the function given to transaction() return normally, which leads to the commit.
    return std::nullopt;
}

void ContentTransaction::work()
{
    bool committed = false;
    // A database object of this thread's own, closed before the end is told.
    auto database = std::make_unique<HomeRemoteDatasource>();
    database->connection().stopOn(stop_);
    try {
        database->transaction([&] {
            while (std::optional<Step> step = next()) {
                bool done = false;
                // After a failure the content is spoiled anyway: later jobs are not run.
                if (!spoiled_) {
                    try {
                        done = step->job(*database);
                    } catch (const std::exception& error) {
                        Log::write(QStringLiteral("A content job failed: ") + QString::fromUtf8(error.what()));
                    } catch (...) {
                        Log::write(QStringLiteral("A content job failed"));
                    }
                }
                // A job that returned false, threw or was skipped counts the same, and no later
                // success clears the flag.
                if (!done)
                    spoiled_ = true;
                step->result->addResult(done);
                step->result->finish();
            }
        });
        committed = true;
    } catch (const RollBack&) {
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("The content transaction failed: ") + QString::fromUtf8(error.what()));
    }
    database.reset();
    end(committed);
}

void ContentTransaction::end(bool committed)
{
    std::deque<Step> left;
    std::vector<std::function<void(bool)>> endActions;
    bool dropped = false;
    Outcome outcome;
    outcome.committed = committed;
    {
        std::lock_guard lock(mutex_);
        // Set in the same locked block that empties the queue, so a job given to run() either
        // lands in left or is refused, and none is stranded.
        ended_ = true;
        dropped = dropRequested_;
        left.swap(queue_);
        endActions.swap(endActions_);
        if (committed) {
            const std::lock_guard actionsLock(committedActions_->mutex);
            committedActions_->actions.swap(actions_);
        }
    }
    for (const auto& action : endActions) {
        try {
            action(committed);
        } catch (const std::exception& error) {
            Log::write(QStringLiteral("The end of a content transaction failed: ") + QString::fromUtf8(error.what()));
        }
    }
    // Dropped by its owner: nobody waits for the jobs left, so they are cancelled (their promises
    // go unfinished). Otherwise the transaction could not be opened or committed: they failed.
    if (!dropped) {
        for (Step& step : left) {
            step.result->addResult(false);
            step.result->finish();
        }
    }
    left.clear();
    // Comes last, so that commit() gives its result after the end actions have run and the
    // leftover jobs are settled.
    outcome_->addResult(std::move(outcome));
    outcome_->finish();
}
