#include "core/platform/speech_dispatcher_backend.h"

#ifdef KORUMBELA_SPEECH_DISPATCHER

#include "core/platform/log.h"

#include <libspeechd.h>

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <utility>

namespace {

// More connections than two are opened only while a cancelled utterance has not yet reported its
// end; a few are plenty.
constexpr std::size_t maxLines = 4;
// How long after its start an utterance can be cancelled (the daemon's voice has taken it up), and
// how long one cancelled before its start may wait for it before it is taken for one waiting in the
// daemon's queue.
constexpr qint64 settleMs = 60;
constexpr int notBegunMs = 2000;

// The client library reports events without saying to whom: each backend picks out those of its
// own messages (a daemon numbers the messages of all its clients in one sequence). Never
// destroyed, since a stuck speech thread may outlive the program's objects.
std::mutex registryMutex;
std::vector<SpeechDispatcherBackend*>& registry()
{
    static auto* backends = new std::vector<SpeechDispatcherBackend*>;
    return *backends;
}

// Runs on the client library's event thread of a connection.
void onSpeechEvent(size_t message, size_t /*client*/, SPDNotificationType event)
{
    // Closing a connection cancels this thread: never while it holds a lock here or in Qt.
    int cancelState = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
    {
        const std::lock_guard lock(registryMutex);
        for (SpeechDispatcherBackend* backend : registry())
            QMetaObject::invokeMethod(
                backend,
                [backend, message = int(message), event = int(event)] { backend->onEvent(message, event); },
                Qt::QueuedConnection);
    }
    pthread_setcancelstate(cancelState, nullptr);
}

// The daemon's scale for rate, pitch and volume is -100 to 100.
int daemonScale(double value) { return int(std::lround(std::clamp(value, -1.0, 1.0) * 100.0)); }

QString languageCode(const QString& name)
{
    return name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

} // namespace

struct SpeechDispatcherBackend::Line {
    explicit Line(SPDConnection* c)
        : connection(c)
    {
        settle.setSingleShot(true);
    }
    ~Line() { spd_close(connection); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Takes a new message.
    void take(int id)
    {
        message = id;
        cancelled = false;
        begunAtMs.reset();
        settle.stop();
    }

    SPDConnection* connection;
    int message = 0;        // its last message, 0 once that has reported its end
    bool cancelled = false; // that message was cancelled (or is to be): its end is nobody's
    std::optional<qint64> begunAtMs; // when that message began, on the backend's clock
    QTimer settle; // runs out once that message, cancelled while it was being started, can be cancelled
    // What the connection was set to last.
    QString language;
    std::optional<int> rate;
    std::optional<int> pitch;
    std::optional<int> volume;
};

SpeechDispatcherBackend::SpeechDispatcherBackend()
{
    clock_.start();
    // The client library writes to the daemon's socket from this thread; once the daemon has gone,
    // such a write raises SIGPIPE, which would end the program. Blocked on this thread (and on the
    // threads the library starts from it), the write only fails.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    {
        const std::lock_guard lock(registryMutex);
        registry().push_back(this);
    }
    // The second connection takes the first replacing utterance; one that fails to open is
    // opened again when it is needed.
    if (open())
        open();
    if (lines_.empty())
        return;
    if (SPDVoice** voices = spd_list_synthesis_voices(lines_.front()->connection)) {
        for (SPDVoice** voice = voices; *voice; ++voice) {
            const QString code = languageCode(QString::fromUtf8((*voice)->language));
            if (!code.isEmpty() && !languages_.contains(code))
                languages_ << code;
        }
        free_spd_voices(voices);
    }
}

SpeechDispatcherBackend::~SpeechDispatcherBackend()
{
    {
        const std::lock_guard lock(registryMutex);
        auto& backends = registry();
        backends.erase(std::remove(backends.begin(), backends.end(), this), backends.end());
    }
    lines_.clear();
}

bool SpeechDispatcherBackend::open()
{
    char* error = nullptr;
    SPDConnection* connection
        = spd_open2("korumbela", "speech", nullptr, SPD_MODE_THREADED, nullptr, /*autospawn*/ 1, &error);
    if (!connection) {
        Log::write(QStringLiteral("Text-to-speech could not connect to speech-dispatcher: ")
            + QString::fromUtf8(error ? error : "no reason given"));
        std::free(error);
        return false;
    }
    auto line = std::make_unique<Line>(connection);
    connection->callback_begin = onSpeechEvent;
    connection->callback_end = onSpeechEvent;
    connection->callback_cancel = onSpeechEvent;
    // A daemon that took the connection and went without answering (one that hung, then ended)
    // leaves one that the library does not refuse: it answers nothing.
    for (const SPDNotification kind : {SPD_BEGIN, SPD_END, SPD_CANCEL}) {
        if (spd_set_notification_on(connection, kind) != 0) {
            Log::write(QStringLiteral("Text-to-speech: speech-dispatcher took the connection and did not answer"));
            return false;
        }
    }
    Line& opened = *line;
    connect(&opened.settle, &QTimer::timeout, this, [&opened] {
        if (opened.cancelled && opened.message != 0)
            spd_cancel(opened.connection);
    });
    lines_.push_back(std::move(line));
    return true;
}

SpeechDispatcherBackend::Line* SpeechDispatcherBackend::freeLine()
{
    for (const auto& line : lines_) {
        if (line->message == 0)
            return line.get();
    }
    if (lines_.size() < maxLines && open())
        return lines_.back().get();
    // Every line still holds a message that has not reported its end: one that is no longer
    // waited for takes the new one (cancelled at once), and its late events are passed over.
    for (const auto& line : lines_) {
        if (line.get() != inProgress_) {
            spd_cancel(line->connection);
            line->take(0);
            return line.get();
        }
    }
    return nullptr;
}

void SpeechDispatcherBackend::apply(Line& line, const SpeechSettings& settings)
{
    if (!settings.language.isEmpty() && line.language != settings.language) {
        const QLocale locale(settings.language);
        spd_set_language(line.connection, locale.uiLanguages().constFirst().toUtf8().constData());
        line.language = settings.language;
        const QString code = languageCode(settings.language);
        if (!languages_.isEmpty() && !languages_.contains(code) && !toldMissing_.contains(code)) {
            toldMissing_.insert(code);
            Log::write(QStringLiteral("Text-to-speech has no voice for ") + settings.language);
        }
    }
    // Our rate 0.5 is the daemon's normal speed (0); pitch 1.0 likewise; volume 0.5 its middle.
    const int rate = daemonScale((settings.rate - 0.5) * 2.0);
    if (line.rate != rate && spd_set_voice_rate(line.connection, rate) == 0)
        line.rate = rate;
    const int pitch = daemonScale(settings.pitch - 1.0);
    if (line.pitch != pitch && spd_set_voice_pitch(line.connection, pitch) == 0)
        line.pitch = pitch;
    const int volume = daemonScale((std::clamp(settings.volume, 0.0, 1.0) - 0.5) * 2.0);
    if (line.volume != volume && spd_set_volume(line.connection, volume) == 0)
        line.volume = volume;
}

void SpeechDispatcherBackend::say(const QString& text, const SpeechSettings& settings)
{
    const quint64 utterance = ++generation_;
    Line* line = freeLine();
    if (!line && inProgress_) {
        // One connection only: the utterance in progress goes first, at once.
        line = std::exchange(inProgress_, nullptr);
        spd_cancel(line->connection);
        line->take(0);
    }
    int message = -1;
    if (line) {
        apply(*line, settings);
        const SPDPriority priority = settings.priority == SpeechPriority::inTurn ? SPD_MESSAGE : SPD_IMPORTANT;
        message = spd_say(line->connection, priority, text.toUtf8().constData());
    }
    // Only now that the new utterance waits behind it does the one in progress go: cancelled
    // before, the daemon would start what another client has waiting in between.
    cancelInProgress();
    if (message > 0) {
        line->take(message);
        inProgress_ = line;
        return;
    }
    Log::write(QStringLiteral("Text-to-speech could not hand an utterance to speech-dispatcher"));
    // Its end, never from inside the call.
    QMetaObject::invokeMethod(
        this,
        [this, utterance] {
            if (generation_ == utterance)
                emit sayingEnded();
        },
        Qt::QueuedConnection);
}

void SpeechDispatcherBackend::stop()
{
    ++generation_;
    cancelInProgress();
}

void SpeechDispatcherBackend::cancelInProgress()
{
    Line* line = std::exchange(inProgress_, nullptr);
    if (!line)
        return;
    line->cancelled = true;
    // While the daemon starts an utterance (from handing it to its voice until a moment after the
    // voice reports its start) it passes a cancellation by, or holds it, and every other client
    // with it, until the utterance has been said whole. One in that moment is cancelled once it
    // is past it; one not begun within a while is waiting in the queue, and is cancelled there.
    const qint64 since = line->begunAtMs ? clock_.elapsed() - *line->begunAtMs : -1;
    if (since >= settleMs)
        spd_cancel(line->connection);
    else
        line->settle.start(since >= 0 ? int(settleMs - since) : notBegunMs);
}

void SpeechDispatcherBackend::onEvent(int message, int event)
{
    const auto found
        = std::find_if(lines_.begin(), lines_.end(), [message](const auto& line) { return line->message == message; });
    if (message <= 0 || found == lines_.end())
        return;
    Line& line = **found;
    if (event == SPD_EVENT_BEGIN) {
        line.begunAtMs = clock_.elapsed();
        if (line.cancelled)
            line.settle.start(int(settleMs));
        else if (inProgress_ == &line)
            emit sayingBegan();
        return;
    }
    if (event != SPD_EVENT_END && event != SPD_EVENT_CANCEL)
        return;
    const bool cancelled = line.cancelled;
    const bool wasInProgress = inProgress_ == &line;
    line.take(0);
    if (wasInProgress)
        inProgress_ = nullptr;
    // Ended, or cancelled by another client (one that cancels everybody's speech).
    if (wasInProgress && !cancelled)
        emit sayingEnded();
}

#endif
