/*
 * Checks sound playback from the bytes of a file up to the player's reported states. decodeWave()
 * turns WAV bytes into samples on the spot, DecodedSounds keeps decoded sounds and lets requests
 * for the same bytes share one decoding, QtAudioPlayer plays them, and StoppedOutputs holds on to
 * outputs for a while after their stop. The WAV input is built in memory, and the MP3 input is the
 * beep from the application's resources. Decoding an MP3, completion and failure are reported
 * through the event loop, so the tests run it with eventually() and compare the recorded states
 * afterwards. To show that something did not happen, they play a sound of known length on a second
 * player and look again once that has ended.
 */
#include "core/platform/log.h"
#include "core/platform/qt_audio_player.h"
#include "support/busy_machine.h"
#include "support/damaged_sounds.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <optional>
#include <vector>

// Runs a real event loop until Completed arrives. The log is captured as well, because a playback
// ended by an error could otherwise pass for one that reached its end.
TEST(QtAudioPlayer, PlaysTheBeepAssetToItsEnd)
{
    QStringList logged;
    // The sink writes into a local list by reference, so the previous sink has to be put back
    // before this test returns.
    const auto previous = Log::setSink([&](const QString& line) { logged << line; });
    QtAudioPlayer player;
    QList<PlayerState> states;
    QEventLoop loop;
    // The loop is the connection's context: it is destroyed before the list and the player, and
    // the connection goes with it, so nothing the player emits later can reach a loop that is
    // gone.
    QObject::connect(&player, &AudioPlayer::stateChanged, &loop, [&](PlayerState s) {
        states << s;
        if (s == PlayerState::Completed)
            loop.quit();
    });
    // Bounds the wait at 15 s. If Completed never comes, the loop still ends and the comparison of
    // the states fails instead of the test hanging.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    player.playAsset(QStringLiteral("sound/beep.mp3"));
    loop.exec();
    Log::setSink(previous);

    // Compared before release(), which changes the player's state once more.
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Completed}));
    EXPECT_TRUE(logged.isEmpty()) << "the sound ended by itself, not by an error: " << logged.join(u'\n').toStdString();

    player.release();
    EXPECT_EQ(player.state(), PlayerState::Disposed);
    player.playAsset(QStringLiteral("sound/beep.mp3"));
    EXPECT_EQ(player.state(), PlayerState::Disposed) << "a released player plays nothing";
}

// No event runs between the two calls, so Playing has to be reported from inside playAsset() and
// Completed from inside markCompleted(), however far the decoding of the MP3 has come.
TEST(QtAudioPlayer, MarkCompletedEndsAPlaybackLikeItsEnd)
{
    QtAudioPlayer player;
    QList<PlayerState> states;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { states << s; });
    player.playAsset(QStringLiteral("sound/beep.mp3"));
    player.markCompleted();
    EXPECT_EQ(player.state(), PlayerState::Completed);
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Completed}));
}

namespace {

// A RIFF/WAVE file: the format chunk's fields as given, then any extra chunks, then the data.
QByteArray wave(quint16 encoding, quint16 channels, quint32 rate, quint16 bits, const QByteArray& data,
    const QByteArray& before = {}, qint64 claimedDataSize = -1, const QByteArray& extensible = {})
{
    // For 16 bit mono at 22050 Hz the derived fields are 22050 * 1 * 16 / 8 = 44100 bytes per
    // second and 1 * 16 / 8 = 2 bytes per frame. Nothing is validated, so a test can ask for a
    // header that makes no sense, such as one with no channels.
    QByteArray out;
    const auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    const auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    out.append("RIFF");
    u32(0); // readers go by the chunks
    out.append("WAVEfmt ");
    // The size of the format chunk covers the extension too: 16 bytes for a plain header, 16 + 24
    // = 40 with the tail from extensibleTail().
    u32(quint32(16 + extensible.size()));
    u16(encoding);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(quint16(channels * bits / 8));
    u16(bits);
    out.append(extensible);
    // Inserted as it is: the caller supplies the chunk's id, its size and, after an odd-sized
    // body, the padding byte.
    out.append(before);
    out.append("data");
    // A negative claim means the true size. Any other value is written even if it contradicts the
    // data, as in the case that claims 100000 bytes and holds 10.
    u32(quint32(claimedDataSize < 0 ? data.size() : claimedDataSize));
    out.append(data);
    return out;
}

// The extension of a WAVE_FORMAT_EXTENSIBLE header whose sub-format is `encoding`.
QByteArray extensibleTail(quint16 encoding)
{
    // The tail is 2 + 6 + 2 + 14 = 24 bytes long. Its first field counts only what follows it,
    // hence 22.
    QByteArray tail;
    char b[2];
    qToLittleEndian<quint16>(22, b);
    tail.append(b, 2);
    tail.append(QByteArray(6, '\0')); // valid bits, channel mask
    qToLittleEndian(encoding, b);
    tail.append(b, 2);
    tail.append(QByteArray(14, '\x11')); // the rest of the sub-format's GUID
    return tail;
}

// 300 ms of silence.
QByteArray shortSilence()
{
    // 22050 frames of 2 bytes make 44100 bytes a second, and three tenths of that are 13230 bytes
    // or 6615 frames.
    return wave(1, 1, 22050, 16, QByteArray(22050 * 2 * 3 / 10, '\0'));
}

// Gives an empty array if the resource cannot be opened, so a test that depends on a real MP3
// should first check that it got one.
QByteArray beepBytes()
{
    QFile file(QStringLiteral(":/assets/sound/beep.mp3"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until condition holds or the limit has passed.
bool eventually(const std::function<bool()>& condition)
{
    // The condition is tested before any event is processed, so one that already holds lets
    // nothing else happen. It is tested once more on return, so a change made by the last round of
    // events still counts when the limit has passed.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < busyMachineLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Plays bytes to their end on a player of its own: whatever a player given a sound as long as
// this one earlier could still report has been reported by then.
void playOutOnAWitness(const QByteArray& bytes)
{
    // The witness is started after the player under test, so the event loop keeps running for at
    // least the length of the sound. Its own completion is checked too: otherwise a machine that
    // plays nothing would look like a player that stays quiet.
    QtAudioPlayer witness;
    witness.playBytes(bytes, QStringLiteral("witness.wav"));
    EXPECT_TRUE(eventually([&] { return witness.state() == PlayerState::Completed; }));
}

} // namespace

// Goes through the headers in a table, accepted and refused ones alike. A refusal is an empty
// optional, and so is the result for input that is cut short, is in another format or is empty.
TEST(DecodeWave, readsThePcmOfTheFormatsAnOutputTakesAndNothingElse)
{
    const QByteArray frames16(400, '\x01'); // 200 frames of 16 bit mono
    // An empty format means that decodeWave() must refuse the bytes. The remaining fields then
    // keep their zeros and are not compared.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QAudioFormat::SampleFormat> format;
        int channels = 0;
        int rate = 0;
        qsizetype pcmBytes = 0;
    };
    // Literals with zero bytes inside are passed with their length, or they would end at the first
    // zero. The LIST chunk has 4 bytes of id, 4 of size, 3 of body and 1 of padding, 12 in all. In
    // the case with too large a data size, a stereo frame takes 2 * 2 = 4 bytes, so of the 10
    // bytes present only 8 form whole frames.
    const std::vector<Case> cases {
        {"16 bit mono", wave(1, 1, 22050, 16, frames16), QAudioFormat::Int16, 1, 22050, 400},
        {"8 bit stereo", wave(1, 2, 8000, 8, QByteArray(10, '\x80')), QAudioFormat::UInt8, 2, 8000, 10},
        {"32 bit integer", wave(1, 1, 48000, 32, QByteArray(8, '\x02')), QAudioFormat::Int32, 1, 48000, 8},
        {"32 bit float", wave(3, 2, 44100, 32, QByteArray(16, '\0')), QAudioFormat::Float, 2, 44100, 16},
        {"an extensible header with integer samples", wave(0xFFFE, 1, 16000, 16, frames16, {}, -1, extensibleTail(1)),
            QAudioFormat::Int16, 1, 16000, 400},
        {"an odd-sized chunk before the data, padded", wave(1, 1, 22050, 16, frames16, QByteArray("LIST\x03\0\0\0abc\0", 12)),
            QAudioFormat::Int16, 1, 22050, 400},
        {"a data size beyond the end: what is there, in whole frames", wave(1, 2, 22050, 16, QByteArray(10, '\x01'), {}, 100000),
            QAudioFormat::Int16, 2, 22050, 8},
        {"24 bit samples", wave(1, 1, 22050, 24, QByteArray(9, '\x01')), std::nullopt},
        {"a compressed encoding (ADPCM)", wave(2, 1, 22050, 4, QByteArray(9, '\x01')), std::nullopt},
        {"an extensible header with a compressed sub-format", wave(0xFFFE, 1, 16000, 16, frames16, {}, -1, extensibleTail(2)),
            std::nullopt},
        {"no channels", wave(1, 0, 22050, 16, frames16), std::nullopt},
        {"data before its format", QByteArray("RIFF\0\0\0\0WAVEdata\x02\0\0\0\x01\x01", 22), std::nullopt},
        {"not RIFF (an MP3)", beepBytes(), std::nullopt},
        {"a header alone", QByteArray("RIFF\0\0\0\0WAVE", 12), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PcmSound> sound = decodeWave(c.bytes);
        // Has to be an ASSERT: if only one side held a value, the code below would read an empty
        // optional.
        ASSERT_EQ(sound.has_value(), c.format.has_value());
        if (!sound)
            continue;
        EXPECT_EQ(sound->format.sampleFormat(), *c.format);
        EXPECT_EQ(sound->format.channelCount(), c.channels);
        EXPECT_EQ(sound->format.sampleRate(), c.rate);
        EXPECT_EQ(sound->pcm.size(), c.pcmBytes);
    }
    // The optional can be read without a check, because these are the bytes of the table's first
    // case and a failed ASSERT there would have left the test.
    EXPECT_EQ(decodeWave(wave(1, 1, 22050, 16, frames16))->pcm, frames16) << "the samples as they stand";
}

// Two requests for equal bytes must yield the same object and not just equal samples, which is why
// the pointers are compared. The 4410 bytes are 2205 frames, or 100 ms at 22050 Hz, and they are
// counted once in sizeBytes().
TEST(DecodedSounds, aWaveIsReadOnceAndHandedOverAtOnce)
{
    DecodedSounds sounds;
    const QByteArray bytes = wave(1, 1, 22050, 16, QByteArray(4410, '\x01'));
    std::shared_ptr<const PcmSound> first;
    std::shared_ptr<const PcmSound> second;
    QObject context;
    sounds.get(bytes, &context, [&](auto sound) { first = sound; });
    ASSERT_TRUE(first) << "handed over before get() returns";
    sounds.get(bytes, &context, [&](auto sound) { second = sound; });
    EXPECT_EQ(first, second) << "decoded once";
    EXPECT_EQ(first->durationMs(), 100);
    EXPECT_EQ(sounds.sizeBytes(), 4410);
}

// Requests made while a decoding is under way join it. No event is processed until eventually() is
// called, so the first checks see the decoding still pending.
TEST(DecodedSounds, anMp3GoesThroughTheDecoderOnceForEveryoneWaiting)
{
    DecodedSounds sounds;
    const QByteArray bytes = beepBytes();
    ASSERT_FALSE(bytes.isEmpty());
    QObject context;
    std::vector<std::shared_ptr<const PcmSound>> got;
    int calls = 0;
    sounds.preload(bytes);
    sounds.get(bytes, &context, [&](auto sound) { got.push_back(sound); ++calls; });
    sounds.get(bytes, &context, [&](auto sound) { got.push_back(sound); ++calls; });
    EXPECT_EQ(calls, 0) << "decoding takes a while";
    EXPECT_EQ(sounds.pendingCount(), 1) << "one decoder for the preload and both waiting";
    {
        // This waiter's context is destroyed at the end of the block, before the decoder has
        // delivered anything. If its callback ran all the same, calls would be 3 in the end.
        QObject gone;
        sounds.get(bytes, &gone, [&](auto) { ++calls; });
    }
    ASSERT_TRUE(eventually([&] { return sounds.pendingCount() == 0; }));
    // Guards the accesses to got[0] and got[1] below, which need both callbacks to have run.
    ASSERT_EQ(calls, 2) << "a waiter whose context is gone hears nothing";
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_GT(got[0]->durationMs(), 0);
    EXPECT_TRUE(sounds.isDecoded(bytes));
    // This callback leaves calls alone; the third entry in got shows that it ran before get()
    // returned.
    sounds.get(bytes, &context, [&](auto sound) { got.push_back(sound); });
    EXPECT_EQ(got.size(), 3u) << "once decoded, handed over at once";
}

// Undecodable bytes are answered with a null sound, not with silence: the callback still runs,
// nothing stays pending and nothing is stored.
TEST(DecodedSounds, bytesThatAreNoSoundGiveNothingAndAreNotKept)
{
    Log::Sink previous = Log::setSink([](const QString&) {});
    DecodedSounds sounds;
    const QByteArray bytes(3000, 'x');
    QObject context;
    bool called = false;
    // Starts out non-null, so the check for null below can pass only if the callback really handed
    // over a null pointer.
    std::shared_ptr<const PcmSound> got = std::make_shared<const PcmSound>();
    sounds.get(bytes, &context, [&](auto sound) {
        called = true;
        got = sound;
    });
    EXPECT_TRUE(eventually([&] { return called; }));
    Log::setSink(previous);
    EXPECT_FALSE(got);
    EXPECT_FALSE(sounds.isDecoded(bytes));
    EXPECT_EQ(sounds.pendingCount(), 0);
}

// Each sound holds 1000 bytes of samples. With a bound of 2500, a and b fit at 2000; c raises the
// sum to 3000, so the one unused for longest is dropped and 2000 remain. The fill character alone
// makes the sounds differ.
TEST(DecodedSounds, theSoundsUsedLeastRecentlyGoFirstWhenTheBoundIsPassed)
{
    const auto sound = [](char fill) { return wave(1, 1, 22050, 16, QByteArray(1000, fill)); };
    DecodedSounds sounds(2500);
    QObject context;
    sounds.preload(sound('a'));
    sounds.preload(sound('b'));
    sounds.get(sound('a'), &context, [](auto) {}); // a is used again: b is now the oldest
    sounds.preload(sound('c'));
    EXPECT_TRUE(sounds.isDecoded(sound('a')));
    EXPECT_FALSE(sounds.isDecoded(sound('b')));
    EXPECT_TRUE(sounds.isDecoded(sound('c')));
    EXPECT_EQ(sounds.sizeBytes(), 2000);

    // A single sound of 1000 bytes is far beyond a bound of 10. If the bound were applied to the
    // newest sound as well, it would be decoded and dropped straight away.
    DecodedSounds tiny(10);
    tiny.preload(sound('d'));
    EXPECT_TRUE(tiny.isDecoded(sound('d'))) << "the newest stays even when it alone passes the bound";
}

TEST(QtAudioPlayer, aSoundTakesItsLengthBeforeItCompletesAndAStopEndsItWithoutCompletion)
{
    const QByteArray bytes = wave(1, 1, 22050, 16, QByteArray(22050 * 2 * 3 / 10, '\0')); // 300 ms
    QtAudioPlayer player;
    QList<PlayerState> states;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { states << s; });
    QElapsedTimer clock;
    clock.start();
    player.playBytes(bytes, QStringLiteral("a.wav"));
    ASSERT_TRUE(eventually([&] { return player.state() != PlayerState::Playing; }));
    // The sound lasts 300 ms; the check leaves 10 ms of tolerance. A completion reported as soon
    // as the samples were handed to the output would come much earlier.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Completed}));

    states.clear();
    player.playBytes(bytes, QStringLiteral("a.wav"));
    player.stop();
    // Lets at least another 300 ms pass, long enough for a completion of the stopped sound to turn
    // up in the states if the stop had not cancelled it.
    playOutOnAWitness(bytes);
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Stopped}));
}

// The beep's decoding may finish while the second sound plays, and its result must then be
// ignored. Two plays give two Playing states and just one Completed.
TEST(QtAudioPlayer, aNewerPlayOvertakesASoundStillBeingDecoded)
{
    QtAudioPlayer player;
    QList<PlayerState> states;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { states << s; });
    QElapsedTimer clock;
    clock.start();
    player.playBytes(beepBytes(), QStringLiteral("beep.mp3"));
    const QByteArray second = wave(1, 1, 22050, 16, QByteArray(22050 * 2, '\0')); // 1 s
    player.playBytes(second, QStringLiteral("second.wav"));
    ASSERT_TRUE(eventually([&] { return states.size() >= 3; }));
    // The second sound lasts a full second, with 10 ms of tolerance here. An end before that would
    // belong to something other than that sound.
    EXPECT_GE(clock.elapsed(), 990) << "the beep, decoded meanwhile, never took the second sound's place";
    playOutOnAWitness(second);
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Playing, PlayerState::Completed}));
}

// Each damaged sound gets a player of its own and must go through the same sequence: Playing at
// once, one failure later from the event loop, then Stopped.
TEST(QtAudioPlayer, aSoundThatCannotBePlayedFailsAfterThePlayAndNeverCompletes)
{
    QStringList logged;
    const auto previous = Log::setSink([&](const QString& line) { logged << line; });
    for (const DamagedSound& file : damagedSounds()) {
        SCOPED_TRACE(file.description);
        logged.clear();
        QtAudioPlayer player;
        QList<PlayerState> states;
        int failures = 0;
        QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { states << s; });
        QObject::connect(&player, &AudioPlayer::failed, [&] {
            ++failures;
            EXPECT_EQ(player.state(), PlayerState::Playing) << "the failure is reported before the player lets go";
        });
        player.playBytes(file.bytes, file.fileName);
        EXPECT_EQ(failures, 0) << "never from inside the play: the caller has yet to set up its answer";
        EXPECT_TRUE(eventually([&] { return failures > 0; }));
        // Gives a second failure or a late completion time to arrive before the counts are
        // compared.
        playOutOnAWitness(shortSilence());
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Stopped}));
        // The list is searched for a whole entry, so the log line must be exactly this text
        // followed by the file name.
        EXPECT_TRUE(logged.contains(QStringLiteral("Audio player could not read the sound ") + file.fileName))
            << logged.join(u'\n').toStdString();
    }
    Log::setSink(previous);
}

// A handler of failed may decide the player's state itself. Here it marks the player completed,
// and no Stopped may follow; the second player's handler leaves the state alone, so that player
// ends up Stopped.
TEST(QtAudioPlayer, aFailureAnsweredOnThePlayerKeepsTheAnswerAndAMissingAssetFailsToo)
{
    const auto previous = Log::setSink([](const QString&) {});
    QtAudioPlayer player;
    QList<PlayerState> states;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { states << s; });
    // The spoken replacement of an empty text marks the player completed at once.
    QObject::connect(&player, &AudioPlayer::failed, [&] { player.markCompleted(); });
    player.playBytes(QByteArray(), QStringLiteral("empty.mp3"));
    EXPECT_TRUE(eventually([&] { return player.state() != PlayerState::Playing; }));
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Completed}));

    QtAudioPlayer assets;
    int failures = 0;
    QObject::connect(&assets, &AudioPlayer::failed, [&] { ++failures; });
    assets.playAsset(QStringLiteral("sound/no-such-sound.mp3"));
    EXPECT_EQ(assets.state(), PlayerState::Playing);
    EXPECT_TRUE(eventually([&] { return failures == 1; }));
    EXPECT_EQ(assets.state(), PlayerState::Stopped);

    // A stop before the failure is reported: the failure belonged to what was stopped.
    assets.playBytes(QByteArray(), QStringLiteral("empty.mp3"));
    // The empty sound's failure is still waiting for the event loop at this point. The count must
    // stay at the 1 left by the missing asset.
    assets.stop();
    playOutOnAWitness(shortSilence());
    EXPECT_EQ(failures, 1);
    Log::setSink(previous);
}

// The outputs are never started; only their lifetime matters. QPointer becomes null when its
// object is destroyed, which shows the deletion from outside.
TEST(StoppedOutputs, keepsEachStoppedOutputForItsTimeAndNoLonger)
{
    constexpr int keepMs = 300;
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    StoppedOutputs stopped(keepMs);
    QElapsedTimer clock;
    clock.start();
    auto first = std::make_unique<QAudioSink>(QAudioDevice(), format);
    // Taken before the move, which leaves the unique_ptr empty.
    const QPointer<QAudioSink> firstKept(first.get());
    stopped.keep(std::move(first));
    // Deferred deletions and whatever else is queued run first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(firstKept);
    auto second = std::make_unique<QAudioSink>(QAudioDevice(), format);
    const QPointer<QAudioSink> secondKept(second.get());
    stopped.keep(std::move(second));
    ASSERT_TRUE(eventually([&] { return !firstKept; }));
    EXPECT_GE(clock.elapsed(), keepMs);
    // On a slow machine both outputs may have expired by the time this line runs, so the expected
    // count follows from whether the second one still exists.
    EXPECT_EQ(stopped.count(), secondKept ? 1 : 0);
    EXPECT_TRUE(eventually([&] { return !secondKept; }));
    EXPECT_EQ(stopped.count(), 0);
}
