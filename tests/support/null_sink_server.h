#pragma once

#include "support/scratch_daemon.h"

#include <QString>

// A PulseAudio server of its own with one null sink (the default), on a socket in a temporary
// folder, stopped with this object: real audio outputs with no sound card.
class NullSinkServer {
public:
    // False, with the reason in error(), when PulseAudio is missing or opens no socket.
    bool start();
    // For PULSE_SERVER.
    QString address() const;
    const QString& error() const { return pulse_.error(); }

private:
    ScratchDaemon pulse_;
};
