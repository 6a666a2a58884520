#include "core/platform/qt_speech_service.h"

#include "core/platform/log.h"

#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>

// Owns the engine on the speech thread; everything reaches it by queued calls.
class SpeechWorker final : public QObject {
    Q_OBJECT
public:
    void speak(quint64 utterance, const QString& text, const SpeechSettings& settings)
    {
        QTextToSpeech& tts = engine();
        current_ = 0;
        tts.stop();
        if (!settings.language.isEmpty()) {
            const QLocale wanted(settings.language);
            if (tts.locale() != wanted) {
                tts.setLocale(wanted);
                if (tts.locale().language() != wanted.language())
                    Log::write(QStringLiteral("Text-to-speech has no voice for ") + settings.language);
            }
        }
        // Our rate 0.5 is the platform's normal speed (0); pitch 1.0 likewise.
        tts.setRate(std::clamp((settings.rate - 0.5) * 2.0, -1.0, 1.0));
        tts.setPitch(std::clamp(settings.pitch - 1.0, -1.0, 1.0));
        tts.setVolume(std::clamp(settings.volume, 0.0, 1.0));
        if (tts.state() == QTextToSpeech::Error) {
            emit ended(utterance);
            return;
        }
        current_ = utterance;
        sawSpeaking_ = false;
        tts.say(text);
    }

    void stop()
    {
        current_ = 0;
        if (engine_)
            engine_->stop();
    }

signals:
    void ended(quint64 utterance);
    void languagesKnown(const QStringList& languages);

private:
    QTextToSpeech& engine()
    {
        if (!engine_) {
            engine_ = std::make_unique<QTextToSpeech>();
            connect(engine_.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
                if (current_ == 0)
                    return;
                if (state == QTextToSpeech::Speaking)
                    sawSpeaking_ = true;
                else if ((state == QTextToSpeech::Ready && sawSpeaking_) || state == QTextToSpeech::Error)
                    emit ended(std::exchange(current_, 0));
            });
            QStringList languages;
            for (const QLocale& l : engine_->availableLocales())
                languages << l.name();
            emit languagesKnown(languages);
        }
        return *engine_;
    }

    std::unique_ptr<QTextToSpeech> engine_;
    quint64 current_ = 0;
    bool sawSpeaking_ = false;
};

QtSpeechService::QtSpeechService()
    : thread_(std::make_unique<QThread>())
    , worker_(new SpeechWorker)
{
    thread_->setObjectName(QStringLiteral("speech"));
    worker_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &SpeechWorker::ended, this, &QtSpeechService::finish);
    connect(worker_, &SpeechWorker::languagesKnown, this, [this](const QStringList& l) { languages_ = l; });
    thread_->start();

    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (utterance_ == 0)
            return;
        QMetaObject::invokeMethod(worker_, &SpeechWorker::stop, Qt::QueuedConnection);
        finish(utterance_);
    });
}

QtSpeechService::~QtSpeechService()
{
    worker_->disconnect(this);
    thread_->quit();
    if (!thread_->wait(1000)) {
        // The engine is stuck in a call to the speech daemon; it ends with the process.
        Log::write(QStringLiteral("Text-to-speech did not stop; leaving it to the end of the program"));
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

void QtSpeechService::speak(const QString& text, const SpeechSettings& settings)
{
    // A replaced utterance reports no end, as with stop().
    utterance_ = ++lastUtterance_;
    timeout_.start(3000 + 150 * int(text.size()));
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, id = utterance_, text, settings] { worker->speak(id, text, settings); },
        Qt::QueuedConnection);
}

void QtSpeechService::stop()
{
    // A stopped utterance is cancelled, not completed: nobody waiting for its end goes on.
    utterance_ = 0;
    timeout_.stop();
    QMetaObject::invokeMethod(worker_, &SpeechWorker::stop, Qt::QueuedConnection);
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
