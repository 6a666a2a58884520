#include "core/platform/qt_speech_service.h"

#include "support/speech_file_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QSemaphore>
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

TEST(QtSpeechService, AnUtteranceEndsWhenTheEngineNeverComesUp)
{
    auto record = std::make_shared<EngineRecord>();
    SpeechTimeLimits limits;
    limits.engineStartMs = 100;
    {
        QtSpeechService service([record] { return std::make_unique<GatedBackend>(record); }, limits);
        int ends = 0;
        QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
        service.speak(QStringLiteral("a"), SpeechSettings {QStringLiteral("hi-IN")});
        EXPECT_TRUE(runUntil([&] { return ends == 1; }, generousMs));
        // The engine may come up now; the ended utterance is not said.
        record->gate.release();
    }
    EXPECT_TRUE(record->said.isEmpty());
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

// speech-dispatcher's engine starts in error when the desktop's own language has no voice (here the
// only voice is Hindi), yet says what it is given in a language it has a voice for.
TEST(QtSpeechService, SpeaksWithTheVoiceOfTheLanguageWhenTheEngineStartedInError)
{
    SpeechFileServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const SpeechServerAddress address(server);
    {
        QTextToSpeech probe(QStringLiteral("speechd"));
        ASSERT_EQ(probe.state(), QTextToSpeech::Error) << "the test's own language has a voice: run it in another locale";
    }
    QtSpeechService service;
    int ends = 0;
    QObject::connect(&service, &SpeechService::utteranceEnded, [&] { ++ends; });
    service.speak(QStringLiteral("नमस्ते"), SpeechSettings {QStringLiteral("hi-IN")});
    EXPECT_TRUE(runUntil([&] { return ends == 1; }, generousMs));
    EXPECT_EQ(server.said(), QStringList {QStringLiteral("hi|नमस्ते")});
}

// The engine's state changes do not say which utterance they belong to, and one that was stopped
// just after it was handed over still reports its start and its end (having been said in full):
// these must not be taken for the end of the utterance that replaced it.
TEST(QtSpeechService, TheEndOfAnUtteranceIsReportedOnlyOnceItIsSaidWhenItOvertookAnother)
{
    SpeechFileServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const SpeechServerAddress address(server);
    QtSpeechService service;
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

TEST(QtSpeechService, ItsEndWaitsForAnEngineCallThatReturnsLate)
{
    // The engine's first call (its start) blocks until the gate opens, as a busy daemon's answer
    // does. The lateness is what is tested: the answer comes 1.5 s after the service began to
    // end, later than the second its end used to wait and well within its limit.
    auto record = std::make_shared<EngineRecord>();
    auto engineGone = std::make_shared<std::atomic<bool>>(false);
    class CountedBackend final : public SpeechBackend {
    public:
        CountedBackend(std::shared_ptr<EngineRecord> record, std::shared_ptr<std::atomic<bool>> gone)
            : gated_(std::move(record))
            , gone_(std::move(gone))
        {
        }
        ~CountedBackend() override { gone_->store(true); }
        QStringList languages() const override { return gated_.languages(); }
        void say(const QString& text, const SpeechSettings& settings) override { gated_.say(text, settings); }
        void stop() override {}

    private:
        GatedBackend gated_;
        std::shared_ptr<std::atomic<bool>> gone_;
    };
    auto engineStarting = std::make_shared<std::atomic<bool>>(false);
    std::thread lateAnswer;
    {
        QtSpeechService service([record, engineGone, engineStarting] {
            engineStarting->store(true);
            return std::make_unique<CountedBackend>(record, engineGone);
        });
        service.speak(QStringLiteral("a"), SpeechSettings {QStringLiteral("hi-IN")});
        ASSERT_TRUE(runUntil([&] { return engineStarting->load(); }, generousMs));
        lateAnswer = std::thread([record] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            record->gate.release();
        });
    }
    EXPECT_TRUE(engineGone->load()) << "the speech thread ended with the service";
    lateAnswer.join();
}
