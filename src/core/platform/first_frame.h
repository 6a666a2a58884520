#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

// Runs a function once, as soon as the window's first frame is on the display (its first paint
// and the flush that follows it), or after fallbackMs when the window is not painted by then (a
// window that is never exposed). Work that the first frame does not need waits here, so the
// window appears as early as a bare one.
//
// For the start benchmark: with KORUMBELA_FIRST_FRAME_STAMP=1 in the environment, it waits for the
// first paint however late, prints "first frame <nanoseconds>" on the steady clock
// (CLOCK_MONOTONIC on Linux, the clock the benchmark reads before it starts the program) instead
// of running the function, and ends the program. Header-only, so the
// bare window that the benchmark compares with uses the same probe without linking anything of ours.
class FirstFrame final : public QObject {
public:
    static constexpr const char* stampVariable = "KORUMBELA_FIRST_FRAME_STAMP";
    static constexpr int defaultFallbackMs = 500;

    explicit FirstFrame(QWidget& window, std::function<void()> then = {}, int fallbackMs = defaultFallbackMs)
        : window_(&window)
        , then_(std::move(then))
    {
        window.installEventFilter(this);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { drawn(); });
        // The benchmark's probe waits for the real frame, however late.
        if (qEnvironmentVariableIntValue(stampVariable) != 1)
            timer_.start(fallbackMs);
    }

    bool hasRun() const { return done_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            // The paint and the flush to the display run in one go; a zero timer runs after both.
            // It is the fallback's own timer, so the work cannot run twice.
            timer_.start(0);
        }
        return false;
    }

private:
    void drawn()
    {
        done_ = true;
        window_->removeEventFilter(this);
        if (qEnvironmentVariableIntValue(stampVariable) == 1) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("first frame %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            QCoreApplication::quit();
            return;
        }
        if (then_)
            std::exchange(then_, {})();
    }

    QWidget* window_; // watched, not owned: the window outlives this object
    std::function<void()> then_;
    QTimer timer_; // single-shot: the fallback, restarted at 0 by the first paint
    bool done_ = false;
};
