/*
 * Writes log lines for what the learner hears by putting a wrapper around the speech service and
 * the audio player factory. A wrapper owns the object it wraps, writes its line and then forwards
 * the call, so callers use it like the original. Players come to be logged because the wrapped
 * factory wraps each player it creates. Focus changes and opening menus have no service to wrap,
 * so they are observed on the application object instead, through a signal and an event filter.
 */
#include "core/platform/utterance_log.h"

#include "core/platform/log.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

class LoggedSpeechService final : public SpeechService {
public:
    explicit LoggedSpeechService(std::unique_ptr<SpeechService> inner)
        : inner_(std::move(inner))
    {
        // Callers connect to the wrapper and not to the inner service, so its signal is passed on
        // here; without this nobody would learn that an utterance had ended.
        connect(inner_.get(), &SpeechService::utteranceEnded, this, &SpeechService::utteranceEnded);
    }

    bool isLanguageAvailable(const QString& language) override { return inner_->isLanguageAvailable(language); }

    void speak(const QString& text, const SpeechSettings& settings) override
    {
        // One line per utterance, whatever the text holds.
        QString line = text;
        line.replace(u'\n', u' ');
        // An empty language is written as "-" so that the text keeps its place in the line: "a", a
        // line break and "b" with no language give "utterance say - a b". The service itself still
        // gets the text with its line breaks.
        Log::write(QLatin1String(UtteranceLog::prefix) + QStringLiteral("say ")
            + (settings.language.isEmpty() ? QStringLiteral("-") : settings.language) + u' ' + line);
        inner_->speak(text, settings);
    }

    void stop() override { inner_->stop(); }
    void prepare() override { inner_->prepare(); }

private:
    std::unique_ptr<SpeechService> inner_;
};

class LoggedAudioPlayer final : public AudioPlayer {
public:
    explicit LoggedAudioPlayer(std::unique_ptr<AudioPlayer> inner)
        : inner_(std::move(inner))
    {
        // Both signals are passed on, since listeners know only the wrapper.
        connect(inner_.get(), &AudioPlayer::stateChanged, this, &AudioPlayer::stateChanged);
        connect(inner_.get(), &AudioPlayer::failed, this, &AudioPlayer::failed);
    }

    void playBytes(const QByteArray& bytes, const QString& sourceName) override
    {
        // Logged before the play call, so that logPlay tests the state the player had when the
        // request came.
        logPlay(sourceName);
        inner_->playBytes(bytes, sourceName);
    }

    void playAsset(const QString& asset) override
    {
        logPlay(asset);
        inner_->playAsset(asset);
    }

    void stop() override { inner_->stop(); }
    void release() override { inner_->release(); }
    PlayerState state() const override { return inner_->state(); }
    void markCompleted() override { inner_->markCompleted(); }

private:
    void logPlay(const QString& source)
    {
        // A released player plays nothing, so nothing is heard.
        if (inner_->state() != PlayerState::Disposed)
            Log::write(QLatin1String(UtteranceLog::prefix) + QStringLiteral("play ") + source);
    }

    std::unique_ptr<AudioPlayer> inner_;
};

class LoggedAudioPlayerFactory final : public AudioPlayerFactory {
public:
    explicit LoggedAudioPlayerFactory(std::unique_ptr<AudioPlayerFactory> inner)
        : inner_(std::move(inner))
    {
    }

    // The new player moves into its wrapper, which then owns it. Preloading is forwarded without a
    // line, because it is not a request to play.
    std::unique_ptr<AudioPlayer> create() override { return std::make_unique<LoggedAudioPlayer>(inner_->create()); }
    void preload(const QByteArray& bytes, const QString& sourceName) override { inner_->preload(bytes, sourceName); }

private:
    std::unique_ptr<AudioPlayerFactory> inner_;
};

// Lists the object names from the object upwards and skips unnamed ones: a button "ok" in an
// unnamed box in a window "login" gives "/ok/login/", and no names at all give "//". The slashes
// at both ends let a search for "/ok/" match only a whole name.
QString namePath(const QObject* object)
{
    QStringList path;
    for (const QObject* o = object; o; o = o->parent())
        if (!o->objectName().isEmpty())
            path << o->objectName();
    return QStringLiteral("/") + path.join(u'/') + QStringLiteral("/");
}

class PopupLogger final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            // The isWidgetType test above is what makes this cast valid.
            const auto* widget = static_cast<const QWidget*>(watched);
            if (widget->windowType() == Qt::Popup)
                Log::write(QLatin1String(UtteranceLog::prefix) + QStringLiteral("popup ") + widget->metaObject()->className()
                    + u' ' + namePath(widget) + QStringLiteral(" \"") + widget->accessibleName() + u'"');
        }
        // The filter only watches: returning true here would keep the event from the widget.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace UtteranceLog {

std::unique_ptr<SpeechService> speaking(std::unique_ptr<SpeechService> service)
{
    return std::make_unique<LoggedSpeechService>(std::move(service));
}

std::unique_ptr<AudioPlayerFactory> playing(std::unique_ptr<AudioPlayerFactory> factory)
{
    return std::make_unique<LoggedAudioPlayerFactory>(std::move(factory));
}

// To be called once per application, as a second call would add another filter and connection and
// double the lines. The filter is a child of the application, which deletes it.
void followFocus(QApplication& app)
{
    // A menu that opens is announced by a screen reader as it appears.
    app.installEventFilter(new PopupLogger(&app));
    QObject::connect(&app, &QApplication::focusChanged, &app, [](QWidget*, QWidget* now) {
        if (!now) {
            // Keys that reach no control: worth seeing when a key seems to do nothing.
            Log::write(QLatin1String(prefix) + QStringLiteral("focus none"));
            return;
        }
        // The accessible name comes first, and a button without one falls back to its text.
        // Another widget without one is logged with empty quotes.
        QString name = now->accessibleName();
        if (name.isEmpty())
            if (const auto* button = qobject_cast<const QAbstractButton*>(now))
                name = button->text();
        name.replace(u'\n', u' ');
        // The object names from the widget up to its window, so a control is found by its own name
        // or by the name of the composite it belongs to.
        Log::write(QLatin1String(prefix) + QStringLiteral("focus ") + now->metaObject()->className() + u' '
            + namePath(now) + QStringLiteral(" \"") + name + u'"');
    });
}

} // namespace UtteranceLog
