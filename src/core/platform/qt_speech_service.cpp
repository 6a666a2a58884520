#include "core/platform/qt_speech_service.h"

#include "core/platform/log.h"

#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>

QtSpeechService::QtSpeechService()
{
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (speaking_) {
            if (engine_)
                engine_->stop();
            finish();
        }
    });
}

QtSpeechService::~QtSpeechService()
{
    if (engine_)
        engine_->disconnect(this);
}

QTextToSpeech& QtSpeechService::engine()
{
    if (!engine_) {
        engine_ = std::make_unique<QTextToSpeech>();
        connect(engine_.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (!speaking_)
                return;
            if (state == QTextToSpeech::Speaking)
                sawSpeaking_ = true;
            else if ((state == QTextToSpeech::Ready && sawSpeaking_) || state == QTextToSpeech::Error)
                finish();
        });
    }
    return *engine_;
}

bool QtSpeechService::isLanguageAvailable(const QString& language)
{
    const QLocale wanted(language);
    const auto locales = engine().availableLocales();
    return std::any_of(locales.begin(), locales.end(), [&](const QLocale& l) {
        return l.language() == wanted.language();
    });
}

void QtSpeechService::speak(const QString& text, const SpeechSettings& settings)
{
    QTextToSpeech& tts = engine();
    if (speaking_) {
        // A replaced utterance reports no end, as with stop().
        speaking_ = false;
        tts.stop();
    }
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

    speaking_ = true;
    sawSpeaking_ = false;
    timeout_.start(3000 + 150 * int(text.size()));
    if (tts.state() == QTextToSpeech::Error) {
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    tts.say(text);
}

void QtSpeechService::stop()
{
    // A stopped utterance is cancelled, not completed: nobody waiting for its end goes on.
    speaking_ = false;
    timeout_.stop();
    if (engine_)
        engine_->stop();
}

void QtSpeechService::finish()
{
    if (!speaking_)
        return;
    speaking_ = false;
    timeout_.stop();
    emit utteranceEnded();
}
