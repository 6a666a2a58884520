/*
 * Writes a bus configuration into the scratch folder, starts dbus-daemon on it and counts it as
 * started once its socket takes connections. The socket path appears in the configuration, in the
 * readiness check and in address(), and the three have to agree. The chosen Services decides
 * whether service folders are listed and whether the environment changes for what the bus starts.
 */
#include "support/private_session_bus.h"

#include <QFile>
#include <QProcessEnvironment>

bool PrivateSessionBus::start()
{
    const bool desktops = services_ == Services::desktops;
    const QString config = daemon_.folder() + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return daemon_.failWith(QStringLiteral("cannot write ") + config);
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*"/><allow eavesdrop="true"/><allow own="*"/></policy>
%2</busconfig>
)")
                   .arg(daemon_.folder(), desktops ? QStringLiteral("  <standard_session_servicedirs/>\n") : QString())
                   .toUtf8());
    // Closed before the daemon starts, since text still in the buffer would be missing when it
    // reads the file.
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (desktops) {
        // Programs started by the bus inherit this, so they connect back to this bus and not to
        // the user's.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // What the bus starts keeps its sockets in the folder, and ends with it.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), daemon_.folder());
    }
    const QString socket = daemon_.folder() + QStringLiteral("/bus");
    return daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config},
        environment, [socket] { return ScratchDaemon::takesConnections(socket); }, QStringLiteral("the dbus package"),
        QStringLiteral("dbus-daemon made no socket"));
}

QString PrivateSessionBus::address() const
{
    return QStringLiteral("unix:path=") + daemon_.folder() + QStringLiteral("/bus");
}
