/*
 * Delays and repeating timers run on QTimer, so callbacks come from a Qt event loop and wait while
 * its thread is blocked.
 */
#include "core/platform/qt_scheduler.h"

#include <QDateTime>
#include <QTimer>

namespace {
class QtTimer final : public Timer {
public:
    QtTimer(std::function<void()> onTimeout, bool repeating)
    {
        timer_.setSingleShot(!repeating);
        timer_.setTimerType(Qt::PreciseTimer);
        // The timer is its own context: destroying the QtTimer ends the connection with it.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTimeout));
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};
}

qint64 QtScheduler::nowMs() const
{
    // Wall-clock time: it can jump when the system clock is set.
    return QDateTime::currentMSecsSinceEpoch();
}

void QtScheduler::singleShot(int ms, const QObject* context, std::function<void()> fn)
{
    // fn is dropped if context is destroyed first.
    QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(fn));
}

std::unique_ptr<Timer> QtScheduler::createTimer(std::function<void()> onTimeout, bool repeating)
{
    return std::make_unique<QtTimer>(std::move(onTimeout), repeating);
}
