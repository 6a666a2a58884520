#pragma once

#include "support/scratch_daemon.h"

#include <QString>
#include <QStringList>

// A speech-dispatcher of its own, on a socket in a temporary folder, whose one voice (Hindi) writes
// "language|text" to a file for each utterance it has said; stopped with this object. No sound
// device is needed.
class SpeechFileServer {
public:
    // False, with the reason in error(), when speech-dispatcher is missing or opens no socket.
    bool start();
    // For SPEECHD_ADDRESS. The client library reads XDG_RUNTIME_DIR only once in a process, so a
    // second server in the same process is reached by its address alone.
    QString address() const;
    // What the voice has said so far, one "language|text" each.
    QStringList said() const;
    const QString& error() const { return daemon_.error(); }

private:
    QString runtimeFolder() const;
    QString socket() const;

    ScratchDaemon daemon_;
};
