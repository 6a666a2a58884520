#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <memory>
#include <type_traits>
#include <utility>

// The continuations of background work, run in the thread of a context object that owns them.
//
// Qt 6.4's QFuture::then is not used for this: a continuation attached while another thread is
// finishing the future runs once at once and is kept as well, and the finishing thread then runs
// it a second time, on the promise the first run took away (a crash in QPromise::start). A
// watcher learns of the end by events, whenever it is attached.

// Runs then(result) in context's thread once the future has finished with a result. Nothing runs
// when the future was cancelled or failed, or when context is destroyed first. Call it in context's
// thread.
template <typename T, typename Then>
void whenDone(const QFuture<T>& future, QObject* context, Then then)
{
    Q_ASSERT(context && QThread::currentThread() == context->thread());
    // Owned by context, so its destruction drops the continuation.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then = std::move(then)]() mutable {
        watcher->deleteLater();
        const QFuture<T> done = watcher->future();
        if (done.isCanceled() || done.resultCount() == 0)
            return;
        then(done.result());
    });
    watcher->setFuture(future);
}

// The same, handing on what fn makes of the result as a future of its own. That future is
// cancelled when fn does not run (the work cancelled or failed, or context gone).
template <typename T, typename Fn>
auto continueWith(const QFuture<T>& future, QObject* context, Fn fn) -> QFuture<std::invoke_result_t<Fn&, T>>
{
    using Result = std::invoke_result_t<Fn&, T>;
    // Shared with the continuation: a promise dropped unfinished cancels its future.
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();
    whenDone(future, context, [promise, fn = std::move(fn)](T value) mutable {
        if constexpr (std::is_void_v<Result>) {
            fn(std::move(value));
        } else {
            promise->addResult(fn(std::move(value)));
        }
        promise->finish();
    });
    return result;
}
