#include "core/platform/log.h"
#include "core/platform/qt_audio_player.h"
#include "support/damaged_sounds.h"
#include "support/null_sink_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

#include <functional>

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
bool eventually(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

} // namespace

// Every ctest test runs in a process of its own, so the server is up before Qt Multimedia first
// looks for an output.
TEST(QtAudioPlayerOnASoundServer, playsOutEverySoundLeftAloneAmongSoundsStoppedAroundTheirEnd)
{
    NullSinkServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    qputenv("PULSE_SERVER", server.address().toUtf8());
    if (QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "Qt Multimedia chose its outputs before the server was up (run this test on its own)";
    const auto previous = Log::setSink([](const QString&) {});
    // A null sink with no stream on it sleeps for seconds between renderings; a quiet stream
    // keeps it rendering as a sound card does.
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioSink awake(QMediaDevices::defaultAudioOutput(), format);
    awake.setBufferSize(format.bytesForDuration(40'000));
    QIODevice* quiet = awake.start();
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        if (const qsizetype room = awake.bytesFree(); quiet && room > 0)
            quiet->write(QByteArray(room, '\0'));
    });
    feeder.start(10);
    const QByteArray sound = tone(60);
    // Kept for the whole test, so that they can be counted.
    const auto stoppedOutputs = std::make_shared<StoppedOutputs>(600000);
    QtAudioPlayer player(std::make_shared<DecodedSounds>(), stoppedOutputs);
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
    EXPECT_GT(stoppedOutputs->count(), 0);
    const int kept = stoppedOutputs->count();
    {
        QtAudioPlayer shortLived(std::make_shared<DecodedSounds>(), stoppedOutputs);
        shortLived.playBytes(sound, QStringLiteral("tone.wav"));
        runEventsFor(30);
    }
    EXPECT_EQ(stoppedOutputs->count(), kept + 1);
    Log::setSink(previous);
}
