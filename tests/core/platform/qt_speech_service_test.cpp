#include "core/platform/qt_speech_service.h"

#include "core/platform/program_end.h"
#include "support/busy_machine.h"
#include "support/log_capture.h"
#include "support/speech_file_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// What the engine on the speech thread was given; it starts once the test opens the gate.
struct EngineRecord {
    QSemaphore gate;
    QMutex mutex;
    QStringList said;
};

class GatedBackend final : public SpeechBackend {
public:
    explicit GatedBackend(std::shared_ptr<EngineRecord> record)
        : record_(std::move(record))
    {
        record_->gate.acquire();
    }
    QStringList languages() const override { return {QStringLiteral("hi_IN")}; }
    bool canSpeak() const override { return true; }
    void say(const QString& text, const SpeechSettings&) override
    {
        {
            QMutexLocker lock(&record_->mutex);
            record_->said << text;
        }
        // Said at once.
        QMetaObject::invokeMethod(this, &SpeechBackend::sayingEnded, Qt::QueuedConnection);
    }
    void stop() override {}

private:
    std::shared_ptr<EngineRecord> record_;
};

// Runs the event loop until condition holds or timeoutMs passes.
bool runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

constexpr int generousMs = 20000;

struct StartCase {
    const char* name;
    QStringList beforeStart; // "stop" stops, anything else is spoken
    QStringList said;        // by the engine, each to its end
};

} // namespace

// An utterance asked for while the engine starts (seconds, the first time) waits for it and is
// said then; requests overtaken or stopped meanwhile are passed over, not said and cut off.
TEST(QtSpeechService, UtterancesAskedForWhileTheEngineStartsAreSaidOnceItIsUpUnlessOvertaken)
{
    const StartCase cases[] = {
        {"one utterance", {QStringLiteral("क")}, {QStringLiteral("क")}},
        {"overtaken ones", {QStringLiteral("0 %"), QStringLiteral("100 %"), QStringLiteral("क")}, {QStringLiteral("क")}},
        {"a stopped one", {QStringLiteral("a"), QStringLiteral("stop")}, {}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_shared<EngineRecord>();
        SpeechTimeLimits limits;
        limits.engineStartMs = 600000;
        limits.utteranceBaseMs = 50;
        limits.utterancePerCharacterMs = 0;
        QtSpeechService service([record] { return std::make_unique<GatedBackend>(record); }, limits);
        int ends = 0;
        QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
        for (const QString& step : c.beforeStart) {
            if (step == QLatin1String("stop"))
                service.stop();
            else
                service.speak(step, SpeechSettings {QStringLiteral("hi-IN")});
        }
        // Many times an utterance's own limit passes while the engine is still starting.
        QEventLoop starting;
        QTimer::singleShot(20 * limits.utteranceBaseMs, &starting, &QEventLoop::quit);
        starting.exec();
        EXPECT_EQ(ends, 0) << "nothing ends before the engine is up";
        record->gate.release();

        const int waiting = int(c.said.size());
        ASSERT_TRUE(runUntil([&] { return ends >= waiting; }, generousMs));
        // The engine takes its requests in order: once a later one is said, nothing earlier is left.
        service.speak(QStringLiteral("last"), SpeechSettings {QStringLiteral("hi-IN")});
        ASSERT_TRUE(runUntil([&] { return ends > waiting; }, generousMs));
        QMutexLocker lock(&record->mutex);
        EXPECT_EQ(record->said, c.said + QStringList {QStringLiteral("last")});
        EXPECT_EQ(ends, waiting + 1);
    }
}

// A daemon that hangs keeps the engine from coming up. The first utterance waits for it within
// its start limit; once that has passed, every utterance ends at once (the learner does not wait
// the whole limit again each time) until the engine is up, and then it speaks.
TEST(QtSpeechService, AnEngineThatDoesNotComeUpInItsTimeIsWaitedForOnce)
{
    auto record = std::make_shared<EngineRecord>();
    SpeechTimeLimits limits;
    limits.engineStartMs = 300;
    limits.utteranceBaseMs = 10 * generousMs;
    LogCapture log;
    QtSpeechService service([record] { return std::make_unique<GatedBackend>(record); }, limits);
    int ends = 0;
    QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
    const SpeechSettings hindi {QStringLiteral("hi-IN")};
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
        const int before = ends;
        service.speak(text, hindi);
        ASSERT_TRUE(runUntil([&] { return ends == before + 1; }, generousMs)) << text.toStdString();
    }
    EXPECT_EQ(log.lines().count(QStringLiteral("Text-to-speech did not start")), 1) << log.lines().join(u'\n').toStdString();

    // The engine comes up at last: what is asked for now is said, nothing from before.
    record->gate.release();
    // Up once its voices are known (the engine has Hindi only).
    ASSERT_TRUE(runUntil([&] { return !service.isLanguageAvailable(QStringLiteral("de-DE")); }, generousMs));
    service.speak(QStringLiteral("e"), hindi);
    ASSERT_TRUE(runUntil([&] { return ends == 5; }, generousMs));
    QMutexLocker lock(&record->mutex);
    EXPECT_EQ(record->said, QStringList {QStringLiteral("e")});
}

namespace {

// Points speech-dispatcher's client library at a server of the test's own while it lives.
class SpeechServerAddress {
public:
    explicit SpeechServerAddress(const SpeechFileServer& server)
        : previous_(qgetenv("SPEECHD_ADDRESS"))
    {
        qputenv("SPEECHD_ADDRESS", server.address().toUtf8());
    }
    ~SpeechServerAddress()
    {
        if (previous_.isEmpty())
            qunsetenv("SPEECHD_ADDRESS");
        else
            qputenv("SPEECHD_ADDRESS", previous_);
    }
    SpeechServerAddress(const SpeechServerAddress&) = delete;
    SpeechServerAddress& operator=(const SpeechServerAddress&) = delete;

private:
    QByteArray previous_;
};

} // namespace

namespace {

// The engines the service drives on speech-dispatcher: the platform's (connections of our own) and
// Qt's, the platform's engine elsewhere.
struct EngineCase {
    const char* name;
    QtSpeechService::MakeBackend make;
};
const EngineCase engines[] = {
    {"the platform's engine", {}},
    {"Qt's text-to-speech", &QtSpeechService::qtTextToSpeech},
};

} // namespace

// speech-dispatcher's engine starts in error when the desktop's own language has no voice (here the
// only voice is Hindi), yet says what it is given in a language it has a voice for.
TEST(QtSpeechService, SpeaksWithTheVoiceOfTheLanguageWhenTheDesktopsLanguageHasNone)
{
    SpeechFileServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const SpeechServerAddress address(server);
    {
        QTextToSpeech probe(QStringLiteral("speechd"));
        ASSERT_EQ(probe.state(), QTextToSpeech::Error) << "the test's own language has a voice: run it in another locale";
    }
    for (const EngineCase& engine : engines) {
        SCOPED_TRACE(engine.name);
        const int before = int(server.said().size());
        QtSpeechService service(engine.make);
        int ends = 0;
        QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
        service.speak(QStringLiteral("नमस्ते"), SpeechSettings {QStringLiteral("hi-IN")});
        EXPECT_TRUE(runUntil([&] { return ends == 1; }, generousMs));
        EXPECT_EQ(server.said().mid(before), QStringList {QStringLiteral("hi|नमस्ते")});
    }
}

// The engine's state changes do not say which utterance they belong to, and one that was stopped
// just after it was handed over still reports its start and its end (having been said in full):
// these must not be taken for the end of the utterance that replaced it.
TEST(QtSpeechService, TheEndOfAnUtteranceIsReportedOnlyOnceItIsSaidWhenItOvertookAnother)
{
    for (const EngineCase& engine : engines) {
        SCOPED_TRACE(engine.name);
        SpeechFileServer server;
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        const SpeechServerAddress address(server);
        QtSpeechService service(engine.make);
        int ends = 0;
        QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
        const SpeechSettings hindi {QStringLiteral("hi-IN")};
        service.speak(QStringLiteral("नमस्ते"), hindi);
        ASSERT_TRUE(runUntil([&] { return ends == 1; }, generousMs)) << "the engine came up";

        const QString overtaking = QStringLiteral("hi|छान");
        for (int round = 1; round <= 30; ++round) {
            SCOPED_TRACE(round);
            service.speak(QStringLiteral("क"), hindi);
            // The learner's next key a few milliseconds later, after the speech thread has handed the
            // first one to the engine: the gap is the case itself, not a wait.
            QThread::msleep(1 + round % 4);
            service.speak(QStringLiteral("छान"), hindi);
            ASSERT_TRUE(runUntil([&] { return ends == 1 + round; }, generousMs));
            ASSERT_EQ(server.said().count(overtaking), round) << "ended before it was said";
        }
    }
}

namespace {

// The line of the voice's file that holds the text, or -1.
qsizetype lineOf(const QStringList& lines, const QString& text)
{
    return lines.indexOf(QStringLiteral("hi|") + text);
}

// The platform's engine on a voice that takes its time, up and speaking.
struct PacedVoice {
    explicit PacedVoice(SpeechTimeLimits limits = {})
    {
        if (!server.start(0.02))
            return;
        address = std::make_unique<SpeechServerAddress>(server);
        service = std::make_unique<QtSpeechService>(QtSpeechService::MakeBackend {}, limits);
        QObject::connect(service.get(), &SpeechService::utteranceEnded, [this] { ++ends; });
        speakAndWait(QStringLiteral("नमस्ते"));
    }
    bool ready() const { return ends == 1; }
    // Speaks, and waits for the end.
    bool speakAndWait(const QString& text)
    {
        const int before = ends;
        service->speak(text, SpeechSettings {QStringLiteral("hi-IN")});
        return runUntil([&] { return ends > before; }, busyMachineLimitMs);
    }
    bool begun(const QString& text) const
    {
        return runUntil([&] { return lineOf(server.begun(), text) >= 0; }, busyMachineLimitMs);
    }
    bool said(const QString& text) const
    {
        return runUntil([&] { return lineOf(server.said(), text) >= 0; }, busyMachineLimitMs);
    }

    SpeechFileServer server;
    std::unique_ptr<SpeechServerAddress> address;
    std::unique_ptr<QtSpeechService> service;
    int ends = 0;
};

} // namespace

// A screen reader on the same daemon says everything with the priority "message", whose messages
// are said one after another, its key echo too. The program's speech does not wait behind it: it
// cuts off what the screen reader is saying and is said before what the screen reader has waiting.
TEST(QtSpeechService, TheProgramsSpeechStartsBeforeWhatAScreenReaderHasWaiting)
{
    PacedVoice voice;
    ASSERT_TRUE(voice.ready()) << voice.server.error().toStdString();
    ScreenReaderVoice reader(voice.server);
    ASSERT_TRUE(reader.connected());
    const QString reading = QStringLiteral("the screen reader reads a long line");
    const QString waiting = QStringLiteral("and has another one waiting");
    ASSERT_TRUE(reader.say(reading));
    ASSERT_TRUE(reader.say(waiting));
    ASSERT_TRUE(voice.begun(reading));
    ASSERT_TRUE(voice.speakAndWait(QStringLiteral("क")));
    ASSERT_TRUE(voice.said(waiting)) << "what waited is said after the program's";
    const QStringList said = voice.server.said();
    EXPECT_LT(lineOf(said, QStringLiteral("क")), lineOf(said, waiting)) << said.join(u' ').toStdString();
    EXPECT_EQ(lineOf(said, reading), -1) << "cut off";
}

// While the program speaks, the screen reader's echo of a key waits. When the program's answer to
// that key replaces what it was saying (or the key stops it and the answer follows at once), the
// answer is said next and the echo after it: the daemon never finds the program silent in between,
// when it would start the echo first.
TEST(QtSpeechService, AnUtteranceThatReplacesAnotherIsSaidBeforeAScreenReadersEchoThatWaited)
{
    PacedVoice voice;
    ASSERT_TRUE(voice.ready()) << voice.server.error().toStdString();
    ScreenReaderVoice reader(voice.server);
    ASSERT_TRUE(reader.connected());
    for (const bool stoppedFirst : {false, true}) {
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE(testing::Message() << (stoppedFirst ? "stopped, then the answer" : "replaced") << ", round " << round);
            const QString tag = QStringLiteral("%1 %2").arg(stoppedFirst ? u's' : u'r').arg(round);
            const QString instruction = QStringLiteral("त टाईप करा, instruction ") + tag;
            const QString echo = QStringLiteral("t, echo ") + tag;
            const QString answer = QStringLiteral("त ") + tag;
            voice.service->speak(instruction, SpeechSettings {QStringLiteral("hi-IN")});
            ASSERT_TRUE(voice.begun(instruction));
            ASSERT_TRUE(reader.say(echo));
            if (stoppedFirst)
                voice.service->stop();
            ASSERT_TRUE(voice.speakAndWait(answer));
            ASSERT_TRUE(voice.said(echo)) << "the echo is held back, not dropped";
            const QStringList said = voice.server.said();
            EXPECT_LT(lineOf(said, answer), lineOf(said, echo)) << said.join(u' ').toStdString();
        }
    }
}

// On a screen that a screen reader reads, the program speaks in turn with it: what the screen reader
// is saying is said whole, then the program's utterance, whole too, however soon the screen reader
// speaks again, and what it said meanwhile after that. (Said first, the program's would cut the
// first line off, as in the tests above.) Its time limit counts from its start: it may wait longer
// than that for its turn, and its end is reported once it is said.
TEST(QtSpeechService, AnUtteranceInTurnCutsAScreenReaderOffNeverAndIsNotCutOffByIt)
{
    SpeechTimeLimits limits;
    limits.utteranceBaseMs = 400; // less than the screen reader's line takes
    limits.utterancePerCharacterMs = 100;
    PacedVoice voice(limits);
    ASSERT_TRUE(voice.ready()) << voice.server.error().toStdString();
    ScreenReaderVoice reader(voice.server);
    ASSERT_TRUE(reader.connected());
    SpeechSettings inTurn {QStringLiteral("hi-IN")};
    inTurn.priority = SpeechPriority::inTurn;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QString reading
            = QStringLiteral("the screen reader reads a long line, longer than the program's time limit %1").arg(round);
        const QString program = QStringLiteral("बारा टक्के %1").arg(round);
        const QString next = QStringLiteral("and then the next entry %1").arg(round);
        const int endsBefore = voice.ends;
        ASSERT_TRUE(reader.say(reading));
        ASSERT_TRUE(voice.begun(reading));
        voice.service->speak(program, inTurn);
        ASSERT_TRUE(voice.begun(program));
        ASSERT_TRUE(reader.say(next));
        ASSERT_TRUE(voice.said(next));
        EXPECT_EQ(voice.ends, endsBefore + 1) << "its end reported, once";
        const QStringList said = voice.server.said();
        const qsizetype readingAt = lineOf(said, reading);
        const qsizetype programAt = lineOf(said, program);
        EXPECT_GE(readingAt, 0) << "cut off: " << said.join(u' ').toStdString();
        EXPECT_GT(programAt, readingAt) << said.join(u' ').toStdString();
        EXPECT_GT(lineOf(said, next), programAt) << said.join(u' ').toStdString();
    }
}

// An utterance overtaken a few milliseconds after it was asked for is in the middle of being started
// by the daemon, which then passes a cancellation by or holds it until the utterance has been said
// whole (it did for 27 of 30 such utterances when they were cancelled at once): it is cancelled once
// it is past that moment, and is not heard whole. How long that moment lasts is the daemon's: on a
// machine with every core busy one in twenty may still get through, so a few are let pass.
TEST(QtSpeechService, AnUtteranceOvertakenAtOnceIsNotHeardWhole)
{
    PacedVoice voice;
    ASSERT_TRUE(voice.ready()) << voice.server.error().toStdString();
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        voice.service->speak(QStringLiteral("क टाईप करा %1").arg(round), SpeechSettings {QStringLiteral("hi-IN")});
        QThread::msleep(1 + round % 4);
        ASSERT_TRUE(voice.speakAndWait(QStringLiteral("छान %1").arg(round)));
    }
    const QStringList said = voice.server.said();
    EXPECT_LE(said.filter(QStringLiteral("क टाईप करा")).size(), 2) << said.join(u' ').toStdString();
    EXPECT_EQ(said.filter(QStringLiteral("छान")).size(), 20);
}

namespace {

// An engine whose making blocks until the gate opens, as a call into a busy daemon does; says when
// it is gone (the speech thread ends with it).
class BlockingBackend final : public SpeechBackend {
public:
    BlockingBackend(std::shared_ptr<EngineRecord> record, std::shared_ptr<std::atomic<bool>> gone)
        : gated_(std::move(record))
        , gone_(std::move(gone))
    {
    }
    ~BlockingBackend() override { gone_->store(true); }
    QStringList languages() const override { return gated_.languages(); }
    bool canSpeak() const override { return true; }
    void say(const QString& text, const SpeechSettings& settings) override { gated_.say(text, settings); }
    void stop() override {}

private:
    GatedBackend gated_;
    std::shared_ptr<std::atomic<bool>> gone_;
};

struct EndCase {
    const char* name;
    int stopMs;      // how long the end of the service waits for the engine
    int answerMs;    // when the engine's call returns, from the end of the service on; -1: after it
    bool joined;     // the speech thread ended with the service
};

} // namespace

// The end of the service waits for the engine's call to the daemon within its limit (a busy
// daemon answers late); past it, the program is not kept waiting: the thread is left to the end
// of the process, which is told so (ProgramEnd then skips the teardown the thread would be in).
TEST(QtSpeechService, ItsEndWaitsForTheEngineWithinItsLimitAndLeavesItToTheEndOfTheProcessAfter)
{
    const EndCase cases[] = {
        {"a call that returns within the limit", busyMachineLimitMs, 300, true},
        {"a call that has not returned at the limit", 200, -1, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_shared<EngineRecord>();
        auto engineGone = std::make_shared<std::atomic<bool>>(false);
        auto engineStarting = std::make_shared<std::atomic<bool>>(false);
        SpeechTimeLimits limits;
        limits.stopMs = c.stopMs;
        const int leftBefore = ProgramEnd::threadsLeftRunning();
        std::thread lateAnswer;
        LogCapture log;
        {
            QtSpeechService service(
                [record, engineGone, engineStarting] {
                    engineStarting->store(true);
                    return std::make_unique<BlockingBackend>(record, engineGone);
                },
                limits);
            service.speak(QStringLiteral("a"), SpeechSettings {QStringLiteral("hi-IN")});
            ASSERT_TRUE(runUntil([&] { return engineStarting->load(); }, generousMs));
            if (c.answerMs >= 0)
                lateAnswer = std::thread([record, ms = c.answerMs] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                    record->gate.release();
                });
        }
        EXPECT_EQ(engineGone->load(), c.joined);
        EXPECT_EQ(ProgramEnd::threadsLeftRunning() - leftBefore, c.joined ? 0 : 1);
        EXPECT_EQ(log.lines().contains(QStringLiteral("Text-to-speech did not stop; the program ends without waiting for it")),
            !c.joined);
        // The thread left behind goes once its call returns: none outlives the test.
        if (c.answerMs < 0)
            record->gate.release();
        EXPECT_TRUE(runUntil([&] { return engineGone->load(); }, generousMs));
        if (lateAnswer.joinable())
            lateAnswer.join();
    }
}

namespace {

// An engine found missing when it was made: every call into it would look for the daemon again.
class MissingBackend final : public SpeechBackend {
public:
    explicit MissingBackend(std::shared_ptr<std::atomic<int>> calls)
        : calls_(std::move(calls))
    {
    }
    QStringList languages() const override { return {}; }
    bool canSpeak() const override { return false; }
    void say(const QString&, const SpeechSettings&) override { ++*calls_; }
    void stop() override { ++*calls_; }

private:
    std::shared_ptr<std::atomic<int>> calls_;
};

// Time limits no utterance may wait for: one that ends by a time-out fails the test.
SpeechTimeLimits limitsNeverReached()
{
    SpeechTimeLimits limits;
    limits.engineStartMs = 10 * generousMs;
    limits.utteranceBaseMs = 10 * generousMs;
    return limits;
}

} // namespace

// Without an engine the service learns so once, as the engine starts, and every utterance ends at once:
// not after the wait for the engine nor after its own time-out, and without asking the missing
// engine again.
TEST(QtSpeechService, WithoutAnEngineEveryUtteranceEndsAtOnceAndTheEngineIsNotAskedAgain)
{
    auto made = std::make_shared<std::atomic<int>>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    QtSpeechService service(
        [made, calls] {
            ++*made;
            return std::make_unique<MissingBackend>(calls);
        },
        limitsNeverReached());
    service.prepare();
    ASSERT_TRUE(runUntil([&] { return made->load() == 1; }, generousMs)) << "preparing starts the engine";
    int ends = 0;
    QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
    const SpeechSettings hindi {QStringLiteral("hi-IN")};
    for (int i = 1; i <= 3; ++i) {
        service.speak(QStringLiteral("क"), hindi);
        ASSERT_TRUE(runUntil([&] { return ends == i; }, generousMs)) << "utterance " << i;
    }
    service.stop();
    service.speak(QStringLiteral("ख"), hindi);
    service.speak(QStringLiteral("ग"), hindi);
    ASSERT_TRUE(runUntil([&] { return ends == 4; }, generousMs));
    EXPECT_EQ(calls->load(), 0);
    EXPECT_EQ(made->load(), 1);
}

namespace {

// No speech-dispatcher anywhere, as on a machine without one: the client library is pointed at a
// socket nobody opens, and its attempts to start the daemon run a stand-in that writes each
// attempt down and fails. Both are undone with this object.
class NoSpeechDaemon {
public:
    NoSpeechDaemon()
        : previousAddress_(qgetenv("SPEECHD_ADDRESS"))
        , previousCommand_(qgetenv("SPEECHD_CMD"))
    {
        const QString spawner = folder_.filePath(QStringLiteral("speech-dispatcher"));
        QFile script(spawner);
        if (!script.open(QIODevice::WriteOnly)
            || script.write(QStringLiteral("#!/bin/sh\necho attempt >>'%1'\nexit 1\n").arg(attemptsFile()).toUtf8()) < 0)
            return;
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("SPEECHD_ADDRESS", QStringLiteral("unix_socket:%1/nobody.sock").arg(folder_.path()).toUtf8());
        qputenv("SPEECHD_CMD", spawner.toUtf8());
        ready_ = true;
    }
    ~NoSpeechDaemon()
    {
        restore("SPEECHD_ADDRESS", previousAddress_);
        restore("SPEECHD_CMD", previousCommand_);
    }
    NoSpeechDaemon(const NoSpeechDaemon&) = delete;
    NoSpeechDaemon& operator=(const NoSpeechDaemon&) = delete;

    bool ready() const { return ready_; }
    // How many times the daemon was looked for and could not be started.
    int attempts() const
    {
        QFile file(attemptsFile());
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

private:
    QString attemptsFile() const { return folder_.filePath(QStringLiteral("attempts")); }
    static void restore(const char* name, const QByteArray& previous)
    {
        if (previous.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, previous);
    }

    QTemporaryDir folder_;
    QByteArray previousAddress_;
    QByteArray previousCommand_;
    bool ready_ = false;
};

} // namespace

// The platform's engine with no daemon reachable: it is looked for once, as the service starts,
// and a learner's utterances end at once instead of after seconds of looking for it again.
TEST(QtSpeechService, WithNoSpeechDaemonTheDaemonIsLookedForOnceAndUtterancesEndAtOnce)
{
    const NoSpeechDaemon none;
    ASSERT_TRUE(none.ready());
    QtSpeechService service({}, limitsNeverReached());
    service.prepare();
    ASSERT_TRUE(runUntil([&] { return none.attempts() > 0; }, generousMs)) << "preparing starts the engine";
    int ends = 0;
    QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
    const SpeechSettings hindi {QStringLiteral("hi-IN")};
    service.speak(QStringLiteral("नमस्ते"), hindi);
    ASSERT_TRUE(runUntil([&] { return ends == 1; }, generousMs));
    const int lookedFor = none.attempts();
    for (int i = 2; i <= 4; ++i) {
        service.speak(QStringLiteral("क"), SpeechSettings {i % 2 ? QStringLiteral("en-US") : QStringLiteral("hi-IN"), 0.3});
        ASSERT_TRUE(runUntil([&] { return ends == i; }, generousMs)) << "utterance " << i;
    }
    EXPECT_EQ(none.attempts(), lookedFor) << "the daemon was looked for again while speaking";
}

namespace {

// An engine of the platform, saying when it is gone (the speech thread ends with it).
class TrackedBackend final : public SpeechBackend {
public:
    TrackedBackend(std::unique_ptr<SpeechBackend> engine, std::shared_ptr<std::atomic<bool>> gone)
        : engine_(std::move(engine))
        , gone_(std::move(gone))
    {
        connect(engine_.get(), &SpeechBackend::sayingEnded, this, &SpeechBackend::sayingEnded);
    }
    ~TrackedBackend() override { gone_->store(true); }
    QStringList languages() const override { return engine_->languages(); }
    bool canSpeak() const override { return engine_->canSpeak(); }
    void say(const QString& text, const SpeechSettings& settings) override { engine_->say(text, settings); }
    void stop() override { engine_->stop(); }

private:
    std::unique_ptr<SpeechBackend> engine_;
    std::shared_ptr<std::atomic<bool>> gone_;
};

} // namespace

// A speech daemon that takes the connection and never answers, as one that hangs without a sound
// device does: the engine never comes up. The learner waits for it once, within its start limit,
// not for every utterance again, and the service's end does not wait for it.
TEST(QtSpeechService, WithASpeechDaemonThatNeverAnswersOnlyTheFirstUtteranceWaits)
{
    for (const EngineCase& engine : engines) {
        SCOPED_TRACE(engine.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        auto hung = std::make_unique<QLocalServer>();
        ASSERT_TRUE(hung->listen(folder.filePath(QStringLiteral("speechd.sock")))) << hung->errorString().toStdString();
        const QByteArray previous = qgetenv("SPEECHD_ADDRESS");
        qputenv("SPEECHD_ADDRESS", QStringLiteral("unix_socket:%1").arg(hung->fullServerName()).toUtf8());
        auto engineGone = std::make_shared<std::atomic<bool>>(false);
        LogCapture log;
        {
            SpeechTimeLimits limits;
            limits.engineStartMs = 500;
            limits.utteranceBaseMs = 10 * generousMs;
            // The speech thread stays in the daemon's call; the service is not kept waiting for it.
            limits.stopMs = 100;
            QtSpeechService service(
                [make = engine.make, engineGone] {
                    return std::make_unique<TrackedBackend>(make ? make() : QtSpeechService::platformEngine(), engineGone);
                },
                limits);
            int ends = 0;
            QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
            for (int i = 1; i <= 3; ++i) {
                service.speak(QStringLiteral("क"), SpeechSettings {QStringLiteral("hi-IN")});
                ASSERT_TRUE(runUntil([&] { return ends == i; }, generousMs)) << "utterance " << i;
            }
        }
        if (previous.isEmpty())
            qunsetenv("SPEECHD_ADDRESS");
        else
            qputenv("SPEECHD_ADDRESS", previous);
        EXPECT_EQ(log.lines().count(QStringLiteral("Text-to-speech did not start")), 1) << log.lines().join(u'\n').toStdString();
        // The daemon goes: the engine's call fails at last, and the thread left behind ends.
        hung.reset();
        EXPECT_TRUE(runUntil([&] { return engineGone->load(); }, generousMs));
    }
}
