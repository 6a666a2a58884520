#pragma once

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class HomeRemoteDatasource;
class StopRequest;

// One write transaction that stays open across several content jobs, so that a refresh replaces a
// course language's content as a whole: the wipe and both saves run in it one after another, and
// nothing they wrote is kept unless commit() follows. Until then other connections read the
// previous content.
//
// The transaction lives on a worker thread of its own with its own database connection, opened
// when the object is made. A job that reports false or throws spoils the transaction: commit()
// then rolls it back and gives false. Destroying the object without commit() rolls back; jobs
// still queued then never run and their futures are cancelled.
//
// The destructor ends a running job at its next statement (the job's connection is stopped) and
// rolls back: a program that closes in the middle of an import waits for one step, not for the
// import. A commit under way is one step: it ends as it would, and the afterCommit actions run
// even when the event loop has ended before it got to them.
class ContentTransaction final {
public:
    using Job = std::function<bool(HomeRemoteDatasource& database)>;

    ContentTransaction();
    ~ContentTransaction();
    ContentTransaction(const ContentTransaction&) = delete;
    ContentTransaction& operator=(const ContentTransaction&) = delete;

    // Runs the job on the transaction's thread, after those queued before it. Once the
    // transaction has ended (committed, rolled back or failed to open), false at once.
    QFuture<bool> run(Job job);

    // Something to do in the UI thread once the transaction is committed, and only then (such as
    // storing the reinforcement lists of a lesson save in the preferences). Callable from a job.
    void afterCommit(std::function<void()> action);

    // Something to do on the transaction's thread as it ends, with whether it was committed
    // (such as keeping or undoing a move of files that belongs to the same content). It runs
    // before commit() gives its result and before the destructor returns.
    void onEnd(std::function<void(bool committed)> action);

    // Commits after the jobs queued before; true when committed, and then the afterCommit
    // actions have run. Continue it with whenDone (core/util/future_continuation.h) for the UI
    // thread.
    QFuture<bool> commit();

private:
    struct Step {
        Job job;
        std::shared_ptr<QPromise<bool>> result;
    };
    struct Outcome {
        bool committed = false;
    };
    // The afterCommit actions of a committed transaction, taken once: by the commit's continuation,
    // or by the destructor when the event loop never got to it.
    struct CommitActions {
        std::mutex mutex;
        std::vector<std::function<void()>> actions;
        std::vector<std::function<void()>> take()
        {
            const std::lock_guard lock(mutex);
            return std::exchange(actions, {});
        }
    };

    void work();
    // The next step; nothing when a commit is due. Throws when the transaction is to be dropped.
    std::optional<Step> next();
    void end(bool committed);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Step> queue_;
    std::vector<std::function<void()>> actions_;
    std::vector<std::function<void(bool)>> endActions_;
    bool commitRequested_ = false;
    bool dropRequested_ = false;
    bool ended_ = false;
    // A job failed; touched by the worker thread only.
    bool spoiled_ = false;
    const std::shared_ptr<StopRequest> stop_;
    std::shared_ptr<CommitActions> committedActions_ = std::make_shared<CommitActions>();
    std::shared_ptr<QPromise<Outcome>> outcome_;
    // Made by the first commit(), in the caller's thread.
    QFuture<bool> committed_;
    std::thread thread_;
};
