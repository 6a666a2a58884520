#include "core/platform/log.h"
#include "core/platform/qt_audio_player.h"
#include "support/null_sink_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

namespace {

// A short tone as a WAV file: mono, 16 bit.
QByteArray tone(int ms)
{
    constexpr int rate = 22050;
    const int frames = rate * ms / 1000;
    QByteArray samples(frames * 2, '\0');
    for (int i = 0; i < frames; ++i)
        qToLittleEndian<qint16>(qint16((i / 25) % 2 ? 8000 : -8000), samples.data() + 2 * i);
    QByteArray out;
    const auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    const auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    out.append("RIFF");
    u32(quint32(36 + samples.size()));
    out.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.append("data");
    u32(quint32(samples.size()));
    out.append(samples);
    return out;
}

void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// Every ctest test runs in a process of its own, so the server is up before Qt Multimedia first
// looks for an output.
TEST(QtAudioPlayerOnASoundServer, soundsStoppedAsTheyEndAndSoundsPlayedOutLeaveNoOutputBehindThatTheServerStillAnswers)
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
    QtAudioPlayer player;
    int completions = 0;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { completions += s == PlayerState::Completed; });
    // Stopped around their end, while the output drains what it was given: the server still
    // answers that drain after the stop.
    int playedOut = 0;
    for (int round = 0; round < 80; ++round) {
        player.playBytes(sound, QStringLiteral("tone.wav"));
        if (round % 4 == 3) {
            runEventsFor(400);
            ++playedOut;
            continue;
        }
        runEventsFor(40 + (round % 7) * 8);
        player.stop();
        runEventsFor(round % 3);
    }
    runEventsFor(500);
    Log::setSink(previous);
    EXPECT_GE(completions, playedOut) << "each sound left alone played to its end";
    EXPECT_EQ(player.state(), PlayerState::Completed);
}
