#pragma once

#include "support/scratch_daemon.h"

#include <QString>

// A session bus of the test's own (a dbus-daemon in a scratch folder). Without the desktop's
// services it starts nothing on demand; with them it starts those it is asked for (the
// accessibility bus among them) with their settings in memory and their sockets in its folder, so
// nothing of the user's desktop is read or changed.
class PrivateSessionBus {
public:
    enum class Services { none, desktops };
    explicit PrivateSessionBus(Services services = Services::none)
        : services_(services)
    {
    }
    bool start();
    QString address() const;
    QString error() const { return daemon_.error(); }

private:
    Services services_;
    ScratchDaemon daemon_;
};
