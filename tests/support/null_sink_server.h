#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio server of its own with one null sink (the default), on a socket in a temporary
// folder, stopped with this object: real audio outputs with no sound card.
class NullSinkServer {
public:
    NullSinkServer();
    ~NullSinkServer();
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    // False, with the reason in error(), when PulseAudio is missing or opens no socket.
    bool start();
    // For PULSE_SERVER.
    QString address() const;
    const QString& error() const { return error_; }

private:
    QTemporaryDir folder_;
    QProcess pulse_;
    QString error_;
};
