#include "core/platform/log.h"
#include "core/platform/qt_audio_player.h"
#include "support/busy_machine.h"
#include "support/damaged_sounds.h"
#include "support/null_sink_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <memory>
#include <optional>

namespace {

// A short tone as a WAV file.
QByteArray tone(int ms)
{
    const int frames = 22050 * ms / 1000;
    QByteArray samples(frames * 2, '\0');
    for (int i = 0; i < frames; ++i)
        qToLittleEndian<qint16>(qint16((i / 25) % 2 ? 8000 : -8000), samples.data() + 2 * i);
    return waveFile(samples);
}

void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until condition holds or timeoutMs passes.
bool eventually(const std::function<bool()>& condition, int timeoutMs = busyMachineLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

} // namespace

// A quiet stream on the null sink: with no stream on it, the sink sleeps for seconds between
// renderings; with one, it renders at its pace as a sound card does.
class KeepSinkRendering {
public:
    KeepSinkRendering()
    {
        QAudioFormat format;
        format.setSampleRate(22050);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
        sink_->setBufferSize(format.bytesForDuration(40'000));
        QIODevice* quiet = sink_->start();
        QObject::connect(&feeder_, &QTimer::timeout, [this, quiet] {
            if (const qsizetype room = sink_->bytesFree(); quiet && room > 0)
                quiet->write(QByteArray(room, '\0'));
        });
        feeder_.start(10);
    }

private:
    std::unique_ptr<QAudioSink> sink_;
    QTimer feeder_;
};

// Qt Multimedia looks for its outputs once per process: one server serves every test of the suite.
// Every ctest test runs in a process of its own, so the server is up before that first look.
// The server answers an output for a while after it was stopped, into the output object; the
// outputs of the tests are freed only once the server is gone.
class QtAudioPlayerOnASoundServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = std::make_unique<NullSinkServer>();
        if (!server_->start())
            return;
        qputenv("PULSE_SERVER", server_->address().toUtf8());
        if (QMediaDevices::defaultAudioOutput().isNull())
            return;
        rendering_ = std::make_unique<KeepSinkRendering>();
        stoppedOutputs_ = std::make_shared<StoppedOutputs>(600000);
    }

    static void TearDownTestSuite()
    {
        server_.reset();
        rendering_.reset();
        stoppedOutputs_.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(server_->error().isEmpty()) << server_->error().toStdString();
        if (!rendering_)
            GTEST_SKIP() << "Qt Multimedia chose its outputs before the server was up (run this test on its own)";
        previousSink_ = Log::setSink([this](const QString& line) { log_ << line; });
    }

    void TearDown() override
    {
        if (previousSink_)
            Log::setSink(*previousSink_);
    }

    static inline std::unique_ptr<NullSinkServer> server_;
    static inline std::unique_ptr<KeepSinkRendering> rendering_;
    // Shared by every player of the suite.
    static inline std::shared_ptr<StoppedOutputs> stoppedOutputs_;
    QStringList log_;

private:
    std::optional<Log::Sink> previousSink_;
};

TEST_F(QtAudioPlayerOnASoundServer, playsOutEverySoundLeftAloneAmongSoundsStoppedAroundTheirEnd)
{
    const QByteArray sound = tone(60);
    QtAudioPlayer player(std::make_shared<DecodedSounds>(), stoppedOutputs_);
    int completions = 0;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { completions += s == PlayerState::Completed; });
    // Stopped around their end, while the output drains what it was given and the server
    // answers it; every fourth sound plays to its end.
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        player.playBytes(sound, QStringLiteral("tone.wav"));
        if (round % 4 == 3) {
            const int before = completions;
            EXPECT_TRUE(eventually([&] { return completions > before; })) << "a sound left alone plays to its end";
            continue;
        }
        runEventsFor(40 + (round % 7) * 8);
        player.stop();
        runEventsFor(round % 3);
    }
    // And one more after all of them.
    player.playBytes(sound, QStringLiteral("tone.wav"));
    const int before = completions;
    EXPECT_TRUE(eventually([&] { return completions > before; }));
    EXPECT_EQ(player.state(), PlayerState::Completed);
    // The server may still answer the outputs stopped last: they are kept, even past their player.
    EXPECT_GT(stoppedOutputs_->count(), 0);
    const int kept = stoppedOutputs_->count();
    {
        QtAudioPlayer shortLived(std::make_shared<DecodedSounds>(), stoppedOutputs_);
        shortLived.playBytes(sound, QStringLiteral("tone.wav"));
        runEventsFor(30);
    }
    EXPECT_EQ(stoppedOutputs_->count(), kept + 1);
}

// A refill that comes too late lets the server run dry, and it then plays on only once it holds a
// full pre-buffer again; a sound shorter than that never starts by itself. Each still ends, heard
// to its end and not cut off by the player giving up on it.
TEST_F(QtAudioPlayerOnASoundServer, aSoundEndsWhenTheServerRanDryBeforeItsTailOrWasGivenLessThanItWaitsFor)
{
    struct Case {
        const char* name;
        int toneMs;
        int refillLateByMs;
    };
    const Case cases[] = {
        // The first write takes what the output holds; the rest is a short tail.
        {"a tail after the server ran dry", QtAudioPlayer::outputBufferMs + 5, 300},
        {"a sound shorter than the pre-buffer", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        QtAudioPlayer player(std::make_shared<DecodedSounds>(), stoppedOutputs_);
        int completions = 0;
        QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { completions += s == PlayerState::Completed; });
        // Once the server renders at its pace, which a sink just woken up does not.
        player.playBytes(tone(60), QStringLiteral("warm-up.wav"));
        ASSERT_TRUE(eventually([&] { return completions > 0; }));
        completions = 0;
        player.playBytes(tone(c.toneMs), QStringLiteral("tone.wav"));
        // Nothing refills the output meanwhile.
        QThread::msleep(c.refillLateByMs);
        EXPECT_TRUE(eventually([&] { return completions > 0; }));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(log_.join('\n').contains(QStringLiteral("did not finish"))) << log_.join('\n').toStdString();
    }
}

// A playback ended from outside is no longer heard: its output stops, as with stop(), and the end
// is announced as the sound's own.
TEST_F(QtAudioPlayerOnASoundServer, aPlaybackMarkedCompletedStopsItsOutput)
{
    QtAudioPlayer player(std::make_shared<DecodedSounds>(), stoppedOutputs_);
    QList<PlayerState> states;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { states << s; });
    const int kept = stoppedOutputs_->count();
    // A WAV file is read on the spot: its output is open once the play call returns.
    player.playBytes(tone(3000), QStringLiteral("long.wav"));
    ASSERT_EQ(player.state(), PlayerState::Playing);
    player.markCompleted();
    EXPECT_EQ(stoppedOutputs_->count(), kept + 1) << "the output plays on under whatever comes next";
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Completed}));
}
