#include "home/presentation/logic/content_refresh/spoken_progress.h"

#include "core/platform/speech_engine.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

class SpokenProgressTest : public ::testing::Test {
protected:
    SpokenProgressTest()
    {
        engine->setLanguage(QStringLiteral("hi-IN"));
        fake.speech.speechDurationMs = 500;
    }

    // Moves the clock to `atMs` after the start of the test, noting what was spoken at each moment.
    void advanceTo(qint64 atMs)
    {
        note();
        while (elapsed_ < atMs) {
            fake.scheduler.advance(1);
            ++elapsed_;
            note();
        }
    }

    void note()
    {
        for (const QString& line : fake.transcript.take())
            if (line.startsWith(QLatin1String("say ")))
                timeline << QStringLiteral("%1 ms: %2").arg(elapsed_).arg(line.section(u'"', 1, 1));
    }

    FakePlatform fake;
    std::unique_ptr<SpeechEngine> engine = fake.platform.speech->create();
    SpokenProgress progress {*engine};
    QList<double> notified;
    int announcedCount = 0;
    QStringList timeline;
    qint64 elapsed_ = 0;
};

TEST_F(SpokenProgressTest, ALateFirstFractionBeginsWithZeroAndEachTickSpeaksTheLastPercentage)
{
    progress.start([this](double f) { notified << f; }, [this] { ++announcedCount; });
    advanceTo(4000);
    progress.report(0.4);
    advanceTo(7000);
    progress.report(1.0);
    advanceTo(12000);

    EXPECT_EQ(timeline, (QStringList {"3000 ms: 0 %", "6000 ms: 40 %", "7000 ms: 100 %"}));
    // The notifier takes each fraction, and the last one again at each tick.
    EXPECT_EQ(notified, (QList<double> {0.0, 0.4, 0.4, 1.0}));
    EXPECT_EQ(announcedCount, 1);
}

TEST_F(SpokenProgressTest, AFractionAboveNinetySevenPercentIsAnnouncedOnceAndLaterOnesAreIgnored)
{
    struct Case {
        double first;
        QStringList spoken; // after a later 0.5 and one tick
        int announced;
    };
    const Case cases[] = {
        {0.99, {"100 %"}, 1},
        {0.975, {"100 %"}, 1},
        {0.974, {"50 %"}, 0}, // 97 %: still counting
        {0.4, {"50 %"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        timeline.clear();
        announcedCount = 0;
        progress.beginRun();
        progress.start({}, [this] { ++announcedCount; });
        progress.report(c.first);
        progress.report(0.5);
        advanceTo(elapsed_ + SpokenProgress::tickMs);
        QStringList spoken;
        for (const QString& entry : timeline)
            spoken << entry.section(QStringLiteral(": "), 1);
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_EQ(announcedCount, c.announced);
        progress.stop();
    }
}

TEST_F(SpokenProgressTest, StopEndsTheTicksAndAStartBeginsAtZeroAgain)
{
    progress.start({});
    progress.report(0.5);
    advanceTo(3000);
    progress.stop();
    advanceTo(9000);
    progress.start({});
    advanceTo(12000);
    EXPECT_EQ(timeline, (QStringList {"3000 ms: 50 %", "12000 ms: 0 %"}));
}

// Each percentage once: a tick that finds the percentage it said last says nothing, nor does the
// next step of the same run that begins or ends where the last one did (the saves that follow a
// download in a moment). A new run is heard from its first percentage.
TEST_F(SpokenProgressTest, APercentageIsNotSaidAgainRightAfterItselfWithinARun)
{
    progress.beginRun();
    progress.start({});
    progress.report(0.4);
    advanceTo(6000); // two ticks at 40 %
    progress.report(1.0);
    progress.start({}); // the next step, over at once
    progress.report(1.0);
    progress.start({}); // and one that takes its time
    advanceTo(9000);
    progress.report(1.0); // after the "0 %" of the same moment
    advanceTo(10000);
    progress.beginRun();
    progress.start({});
    progress.report(0.99);
    note();
    EXPECT_EQ(timeline, (QStringList {"3000 ms: 40 %", "6000 ms: 100 %", "9000 ms: 0 %", "9500 ms: 100 %", "10000 ms: 100 %"}));
}

// No line is begun only to be cut by the next: while the line before is still to be heard (here
// one that waits 4 s for its turn behind a screen reader), a tick says nothing, its percentage
// being old by the next tick, and "100 %" follows the line, even once the step has stopped; a new
// run, or something else said on the engine, drops it.
TEST_F(SpokenProgressTest, TheLineBeforeIsHeardToItsEndAndOneHundredFollowsIt)
{
    fake.speech.speechDurationMs = 4000;
    progress.start({});
    progress.report(0.4);
    advanceTo(6000);
    EXPECT_EQ(fake.transcript.lines().filter(QStringLiteral("stop speech")), QStringList {});
    progress.report(0.6);
    advanceTo(6500);
    progress.report(0.99);
    progress.stop();
    advanceTo(12000);
    EXPECT_EQ(timeline, (QStringList {"3000 ms: 40 %", "7000 ms: 100 %"}));

    for (const bool newRun : {true, false}) {
        SCOPED_TRACE(newRun ? "a new run" : "something else said");
        timeline.clear();
        progress.beginRun();
        progress.start({});
        progress.report(0.5);
        advanceTo(elapsed_ + SpokenProgress::tickMs);
        progress.report(1.0);
        if (newRun) {
            progress.beginRun();
        } else {
            progress.dropOwed();
            engine->speak(QStringLiteral("Something went wrong"));
        }
        progress.stop();
        advanceTo(elapsed_ + 10000);
        QStringList said;
        for (const QString& entry : timeline)
            said << entry.section(QStringLiteral(": "), 1);
        EXPECT_EQ(said, (newRun ? QStringList {"50 %"} : QStringList {"50 %", "Something went wrong"}));
    }
}

} // namespace
