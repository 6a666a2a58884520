#include "core/platform/first_frame.h"

#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int never = 600'000;

// Runs the event loop past every run the watch could still make: the window is painted again, and
// a timer started now with the fallback's interval fires after every timer that the watch started
// before it with the same interval or a shorter one.
void passTheWatch(QWidget& window, int fallbackMs)
{
    if (window.isVisible())
        window.repaint();
    QObject context;
    bool passed = false;
    QTimer::singleShot(fallbackMs == never ? 0 : fallbackMs, &context, [&] { passed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return passed; }, busyMachineLimitMs));
}

} // namespace

TEST(FirstFrame, RunsOnceWhenTheWindowIsDrawnOrAtTheFallback)
{
    const struct {
        const char* what;
        bool shown;
        int fallbackMs;
    } cases[] = {
        {"a shown window, after its first paint", true, never},
        {"a window that is never painted, at the fallback", false, 0},
        {"a shown window whose fallback is due at once, once", true, 0},
        {"a shown window whose fallback elapses soon after, once", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(200, 100);
        int runs = 0;
        FirstFrame frame(window, [&] { ++runs; }, c.fallbackMs);
        if (c.shown)
            window.show();
        EXPECT_EQ(runs, 0) << "nothing runs before the event loop has drawn the window";
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, busyMachineLimitMs));
        passTheWatch(window, c.fallbackMs);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(frame.hasRun());
    }
}

TEST(FirstFrame, AShownWindowIsPaintedBeforeTheWorkRuns)
{
    struct Painted final : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    } window;
    window.resize(200, 100);
    int paintsWhenRun = -1;
    FirstFrame frame(window, [&] { paintsWhenRun = window.paints; }, never);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.hasRun(); }, busyMachineLimitMs));
    EXPECT_GE(paintsWhenRun, 1);
}

TEST(FirstFrame, TheBenchmarkProbeStampsInsteadOfRunningTheWork)
{
    qputenv(FirstFrame::stampVariable, "1");
    QWidget window;
    window.resize(200, 100);
    int runs = 0;
    testing::internal::CaptureStdout();
    // The fallback is off for the probe: only a real paint stamps.
    FirstFrame frame(window, [&] { ++runs; }, 0);
    window.show();
    const bool stamped = QTest::qWaitFor([&] { return frame.hasRun(); }, busyMachineLimitMs);
    passTheWatch(window, 0);
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());
    qunsetenv(FirstFrame::stampVariable);
    EXPECT_TRUE(stamped);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^first frame \\d+\n$")).match(printed).hasMatch()) << printed.toStdString();
}
