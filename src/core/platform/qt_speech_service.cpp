#include "core/platform/qt_speech_service.h"

#include "core/platform/log.h"
#include "core/platform/program_end.h"
#include "core/platform/speech_dispatcher_backend.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

class QtTextToSpeechBackend final : public SpeechBackend {
public:
    QtTextToSpeechBackend()
    {
        // The engine's state changes do not say which utterance they belong to, and speech-dispatcher
        // still reports the start and the end of one stopped just after it was handed over. So the
        // next utterance is handed over only once the stopped one has ended: every start and end the
        // engine reports belongs to the one in flight.
        connect(&tts_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (!inFlight_)
                return;
            if (state == QTextToSpeech::Speaking)
                sawSpeaking_ = true;
            else if ((state == QTextToSpeech::Ready && sawSpeaking_) || state == QTextToSpeech::Error)
                flightEnded();
        });
        // One stopped before the daemon took it up reports nothing. Handed over to an idle engine, it
        // has always been taken up, yet the wait for its end is limited so speech cannot stall.
        stoppedLimit_.setSingleShot(true);
        stoppedLimit_.setInterval(2000);
        connect(&stoppedLimit_, &QTimer::timeout, this, &QtTextToSpeechBackend::flightEnded);
        // speech-dispatcher's engine starts in error when the desktop's own language has no voice
        // ("C", or a language the course does not use), yet speaks with a voice chosen later: only
        // an engine without any voice is given up. Its every call would look for the daemon again
        // (and start one where it may), seconds each on a busy machine.
        canSpeak_ = !(tts_.state() == QTextToSpeech::Error && tts_.availableLocales().isEmpty());
    }

    bool canSpeak() const override { return canSpeak_; }

    QStringList languages() const override
    {
        QStringList languages;
        for (const QLocale& l : tts_.availableLocales())
            languages << l.name();
        return languages;
    }

    void say(const QString& text, const SpeechSettings& settings) override
    {
        stop();
        if (inFlight_)
            next_ = Utterance {text, settings};
        else
            handOver(text, settings);
    }

    void stop() override
    {
        next_.reset();
        if (inFlight_ && !stopped_) {
            stopped_ = true;
            tts_.stop();
            stoppedLimit_.start();
        }
    }

private:
    struct Utterance {
        QString text;
        SpeechSettings settings;
    };

    void handOver(const QString& text, const SpeechSettings& settings)
    {
        if (!settings.language.isEmpty()) {
            const QLocale wanted(settings.language);
            if (tts_.locale() != wanted) {
                tts_.setLocale(wanted);
                if (tts_.locale().language() != wanted.language())
                    Log::write(QStringLiteral("Text-to-speech has no voice for ") + settings.language);
            }
        }
        // Our rate 0.5 is the platform's normal speed (0); pitch 1.0 likewise.
        tts_.setRate(std::clamp((settings.rate - 0.5) * 2.0, -1.0, 1.0));
        tts_.setPitch(std::clamp(settings.pitch - 1.0, -1.0, 1.0));
        tts_.setVolume(std::clamp(settings.volume, 0.0, 1.0));
        inFlight_ = true;
        stopped_ = false;
        sawSpeaking_ = false;
        tts_.say(text);
    }

    void flightEnded()
    {
        stoppedLimit_.stop();
        inFlight_ = false;
        if (!std::exchange(stopped_, false))
            emit sayingEnded();
        else if (next_) {
            const Utterance next = *std::exchange(next_, std::nullopt);
            handOver(next.text, next.settings);
        }
    }

    QTextToSpeech tts_;
    bool canSpeak_ = true;
    bool inFlight_ = false; // handed over, its end not yet reported
    bool stopped_ = false;  // the one in flight was stopped: its end is nobody's
    bool sawSpeaking_ = false;
    std::optional<Utterance> next_; // waits for a stopped one's end
    QTimer stoppedLimit_;
};

} // namespace

std::unique_ptr<SpeechBackend> QtSpeechService::qtTextToSpeech()
{
    return std::make_unique<QtTextToSpeechBackend>();
}

std::unique_ptr<SpeechBackend> QtSpeechService::platformEngine()
{
#ifdef KORUMBELA_SPEECH_DISPATCHER
    return std::make_unique<SpeechDispatcherBackend>();
#else
    return qtTextToSpeech();
#endif
}

// Owns the engine on the speech thread; everything reaches it by queued calls.
class SpeechWorker final : public QObject {
    Q_OBJECT
public:
    SpeechWorker(QtSpeechService::MakeBackend makeBackend, std::shared_ptr<std::atomic<quint64>> wanted)
        : makeBackend_(std::move(makeBackend))
        , wanted_(std::move(wanted))
    {
    }

    // Makes the engine, before anything is asked of it.
    void start() { backend(); }

    void speak(quint64 utterance, const QString& text, const SpeechSettings& settings)
    {
        SpeechBackend& engine = backend();
        if (wanted_->load() != utterance)
            return;
        emit started(utterance, text.size());
        if (!engine.canSpeak()) {
            emit ended(utterance);
            return;
        }
        current_ = utterance;
        engine.say(text, settings);
    }

    void stop()
    {
        current_ = 0;
        if (backend_ && backend_->canSpeak())
            backend_->stop();
    }

signals:
    void started(quint64 utterance, qsizetype length);
    void began(quint64 utterance);
    void ended(quint64 utterance);
    void engineUp(const QStringList& languages);

private:
    SpeechBackend& backend()
    {
        if (!backend_) {
            backend_ = makeBackend_ ? makeBackend_() : QtSpeechService::platformEngine();
            connect(backend_.get(), &SpeechBackend::sayingBegan, this, [this] {
                if (current_ != 0)
                    emit began(current_);
            });
            connect(backend_.get(), &SpeechBackend::sayingEnded, this, [this] {
                if (current_ != 0)
                    emit ended(std::exchange(current_, 0));
            });
            if (!backend_->canSpeak())
                Log::write(QStringLiteral("Text-to-speech has no engine to speak with: utterances end at once"));
            emit engineUp(backend_->canSpeak() ? backend_->languages() : QStringList {});
        }
        return *backend_;
    }

    QtSpeechService::MakeBackend makeBackend_;
    std::shared_ptr<std::atomic<quint64>> wanted_;
    std::unique_ptr<SpeechBackend> backend_;
    quint64 current_ = 0;
};

QtSpeechService::QtSpeechService(MakeBackend makeBackend, SpeechTimeLimits limits)
    : limits_(limits)
    , thread_(std::make_unique<QThread>())
    , wanted_(std::make_shared<std::atomic<quint64>>(0))
{
    worker_ = new SpeechWorker(std::move(makeBackend), wanted_);
    thread_->setObjectName(QStringLiteral("speech"));
    worker_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &SpeechWorker::started, this, &QtSpeechService::onStarted);
    connect(worker_, &SpeechWorker::began, this, &QtSpeechService::onBegan);
    connect(worker_, &SpeechWorker::ended, this, &QtSpeechService::finish);
    connect(worker_, &SpeechWorker::engineUp, this, &QtSpeechService::onEngineUp);
    thread_->start();

    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (utterance_ == 0)
            return;
        Log::write(QStringLiteral("Text-to-speech did not report the end of an utterance"));
        wanted_->store(0);
        QMetaObject::invokeMethod(worker_, &SpeechWorker::stop, Qt::QueuedConnection);
        finish(utterance_);
    });
    // A daemon that hangs keeps the engine from coming up for good: that is learned once, and
    // the learner does not wait the whole limit again for every utterance.
    engineStart_.setSingleShot(true);
    connect(&engineStart_, &QTimer::timeout, this, [this] {
        if (engineUp_)
            return;
        Log::write(QStringLiteral("Text-to-speech did not start"));
        engineLate_ = true;
        wanted_->store(0);
        if (utterance_ != 0)
            finish(utterance_);
    });
}

QtSpeechService::~QtSpeechService()
{
    wanted_->store(0);
    worker_->disconnect(this);
    thread_->quit();
    if (!thread_->wait(limits_.stopMs)) {
        // The engine is stuck in a call to the speech daemon, which may never return: the thread
        // is left to the end of the process, which then skips what would tear down the libraries
        // it is inside.
        Log::write(QStringLiteral("Text-to-speech did not stop; the program ends without waiting for it"));
        ProgramEnd::noteThreadLeftRunning();
        thread_.release();
    }
}

bool QtSpeechService::isLanguageAvailable(const QString& language)
{
    if (languages_.isEmpty())
        return true; // not known yet: the engine chooses the nearest voice
    const QLocale wanted(language);
    return std::any_of(languages_.begin(), languages_.end(),
        [&](const QString& l) { return QLocale(l).language() == wanted.language(); });
}

void QtSpeechService::prepare()
{
    if (std::exchange(engineStarted_, true))
        return;
    QMetaObject::invokeMethod(worker_, &SpeechWorker::start, Qt::QueuedConnection);
    engineStart_.start(limits_.engineStartMs);
    engineStarting_.start();
}

void QtSpeechService::speak(const QString& text, const SpeechSettings& settings)
{
    prepare();
    stopPending_ = false;
    // A replaced utterance reports no end, as with stop().
    utterance_ = ++lastUtterance_;
    length_ = text.size();
    inTurn_ = settings.priority == SpeechPriority::inTurn;
    if (engineLate_ && !engineUp_) {
        // Nothing to wait for; never from inside the call.
        wanted_->store(0);
        timeout_.stop();
        QMetaObject::invokeMethod(this, [this, id = utterance_] { finish(id); }, Qt::QueuedConnection);
        return;
    }
    wanted_->store(utterance_);
    // Until the engine takes it up, the engine's start limit bounds the wait.
    if (engineUp_)
        timeout_.start(inTurn_ ? limits_.turnMs : utteranceLimitMs(length_));
    else
        timeout_.stop();
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, id = utterance_, text, settings] { worker->speak(id, text, settings); },
        Qt::QueuedConnection);
}

void QtSpeechService::stop()
{
    // A stopped utterance is cancelled, not completed: nobody waiting for its end goes on.
    utterance_ = 0;
    wanted_->store(0);
    timeout_.stop();
    // The engine is told once this turn of the event loop is over, unless the next utterance is
    // asked for meanwhile (a key cuts off an instruction and is answered at once): replacing is
    // what the engine is told then. Stopped first, speech-dispatcher would start a screen reader's
    // held-back echo of the key before the answer.
    if (std::exchange(stopPending_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (std::exchange(stopPending_, false))
                QMetaObject::invokeMethod(worker_, &SpeechWorker::stop, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void QtSpeechService::onEngineUp(const QStringList& languages)
{
    // How long it took tells a slow machine (or daemon) from a hung one in a learner's log.
    Log::write(QStringLiteral("Text-to-speech started in %1 ms").arg(engineStarting_.elapsed()));
    engineUp_ = true;
    engineStart_.stop();
    languages_ = languages;
}

int QtSpeechService::utteranceLimitMs(qsizetype length) const
{
    return limits_.utteranceBaseMs + limits_.utterancePerCharacterMs * int(length);
}

void QtSpeechService::onStarted(quint64 utterance, qsizetype length)
{
    if (utterance != 0 && utterance == utterance_)
        timeout_.start(inTurn_ ? limits_.turnMs : utteranceLimitMs(length));
}

void QtSpeechService::onBegan(quint64 utterance)
{
    // Said in turn, it may have waited while a screen reader spoke: its own time counts from now.
    if (utterance != 0 && utterance == utterance_ && inTurn_)
        timeout_.start(utteranceLimitMs(length_));
}

void QtSpeechService::finish(quint64 utterance)
{
    if (utterance == 0 || utterance != utterance_)
        return;
    utterance_ = 0;
    timeout_.stop();
    emit utteranceEnded();
}

#include "qt_speech_service.moc"
