#pragma once

#include "support/scratch_daemon.h"

#include <QString>
#include <QStringList>

#include <memory>

// A speech-dispatcher of its own, on a socket in a temporary folder, whose one voice (Hindi) writes
// "language|text" to a file for each utterance it has said; stopped with this object. No sound
// device is needed.
class SpeechFileServer {
public:
    // False, with the reason in error(), when speech-dispatcher is missing or opens no socket. With
    // a speaking time (seconds per character) the voice takes that long over an utterance, and one
    // cut off before its end is never written as said.
    bool start(double secondsPerCharacter = 0);
    // For SPEECHD_ADDRESS. The client library reads XDG_RUNTIME_DIR only once in a process, so a
    // second server in the same process is reached by its address alone.
    QString address() const;
    // What the voice has said so far, one "language|text" each.
    QStringList said() const;
    // What the voice has begun to say so far, likewise.
    QStringList begun() const;
    const QString& error() const { return daemon_.error(); }

    // The file name of its socket.
    QString socket() const;

private:
    QStringList lines(const QString& file) const;
    QString runtimeFolder() const;

    ScratchDaemon daemon_;
};

// Another client of a speech file server that speaks as a screen reader does (Orca): everything,
// its key echo too, with the priority "message". Disconnects with this object.
class ScreenReaderVoice {
public:
    explicit ScreenReaderVoice(const SpeechFileServer& server);
    ~ScreenReaderVoice();
    ScreenReaderVoice(const ScreenReaderVoice&) = delete;
    ScreenReaderVoice& operator=(const ScreenReaderVoice&) = delete;

    bool connected() const { return connection_ != nullptr; }
    // Returns once the daemon has queued it.
    bool say(const QString& text);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
