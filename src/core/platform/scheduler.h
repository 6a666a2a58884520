#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>

// A timer that can be started again; destroying it cancels it.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Clock and timers. Every callback belongs to an owner (a QObject context or a Timer object)
// and is dropped when the owner dies, so no continuation outlives its controller.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Milliseconds since the epoch.
    virtual qint64 nowMs() const = 0;

    // Runs fn once after ms, unless context has been destroyed by then.
    virtual void singleShot(int ms, const QObject* context, std::function<void()> fn) = 0;

    // A restartable timer calling onTimeout; repeating timers fire every interval until stopped.
    virtual std::unique_ptr<Timer> createTimer(std::function<void()> onTimeout, bool repeating = false) = 0;
};
