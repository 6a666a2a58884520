/*
 * Runs a private PulseAudio daemon whose default output is a null sink, so sound can be played
 * without a sound card. start() writes the daemon's script into the scratch folder of pulse_,
 * points its environment there and launches it; address() gives clients the socket that the script
 * opens.
 */
#include "support/null_sink_server.h"

#include <QDir>
#include <QFile>

// The socket path must stay the same here, in the script and in the readiness check.
QString NullSinkServer::address() const
{
    return QStringLiteral("unix:") + pulse_.folder() + QStringLiteral("/native");
}

bool NullSinkServer::start()
{
    const QString root = pulse_.folder();
    QDir(root).mkpath(QStringLiteral("runtime"));
    QFile script(root + QStringLiteral("/server.pa"));
    if (!script.open(QIODevice::WriteOnly))
        return pulse_.failWith(QStringLiteral("cannot write the PulseAudio script"));
    script.write(QStringLiteral("load-module module-null-sink sink_name=tests format=s16le rate=44100 channels=2\n"
                                "load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
                                "set-default-sink tests\n")
            .arg(root)
            .toUtf8());
    // Closing flushes the script to disk before the daemon reads it.
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/runtime"));
    // Up once its socket takes connections.
    const auto takesConnections = [root] { return ScratchDaemon::takesConnections(root + QStringLiteral("/native")); };
    // -n skips the default script, so just these modules load.
    return pulse_.start(QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"), QStringLiteral("--realtime=no")},
        env, takesConnections, QStringLiteral("scripts/deps installs it"), QStringLiteral("pulseaudio opened no socket"));
}
