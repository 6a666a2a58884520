#pragma once

#include "core/platform/qt_speech_service.h"

#ifdef KORUMBELA_SPEECH_DISPATCHER

#include <QElapsedTimer>
#include <QSet>

#include <memory>
#include <vector>

// speech-dispatcher through connections of the program's own (libspeechd), made on the speech
// thread. Beside a screen reader on the same daemon, the program's speech must not wait behind the
// screen reader's: Orca says everything, its key echo too, with the priority "message", and
// messages of that priority (and "text") are said one after another whoever sent them, so the
// program's answer to a key used to start only once Orca had echoed the key (and anything else it
// had queued). An utterance said first (SpeechPriority::first, a screen that speaks for itself) has
// the priority "important": it starts at once, cutting off what the daemon is saying for another
// client (a key echo) and holding back what waits, which is said after it. One said in turn (a
// screen that a screen reader reads) has the screen reader's own priority, "message": the daemon
// says it when what was asked before it has been said, and it cuts off nobody's speech, nor does
// the screen reader's cut it off ("text" would be, by the screen reader's next word).
//
// Each message's start, end and cancellation are reported with its number, so the end reported is
// the end of the utterance in progress and of no other. An utterance that replaces another is
// handed to a second connection first and only then is the first cancelled: cancelled first, the
// daemon would start the screen reader's held-back speech in between and the new one would wait
// behind it. A connection is given a new utterance only once its last one has reported its end.
// While the daemon starts an utterance, up to a moment after its voice reports the start, a
// cancellation is passed by or held (every client waiting with it) until the utterance has been
// said whole: an utterance overtaken in that moment is cancelled once it is past it, the new one
// waiting behind it meanwhile.
class SpeechDispatcherBackend final : public SpeechBackend {
    Q_OBJECT
public:
    // Connects to the daemon (started if it is not running), which may block for good when the
    // daemon takes the connection and never answers.
    SpeechDispatcherBackend();
    ~SpeechDispatcherBackend() override;

    QStringList languages() const override { return languages_; }
    bool canSpeak() const override { return !lines_.empty(); }
    void say(const QString& text, const SpeechSettings& settings) override;
    void stop() override;

    // What the daemon reported of a message: called on the speech thread, in the order reported.
    void onEvent(int message, int event);

private:
    struct Line;
    Line* freeLine();
    bool open();
    void apply(Line& line, const SpeechSettings& settings);
    void cancelInProgress();

    std::vector<std::unique_ptr<Line>> lines_;
    Line* inProgress_ = nullptr; // the line of the utterance in progress
    quint64 generation_ = 0;     // counts utterances and stops
    QElapsedTimer clock_;
    QStringList languages_;      // of the daemon's voices, as language codes
    QSet<QString> toldMissing_;  // languages without a voice, logged once each
};

#endif
