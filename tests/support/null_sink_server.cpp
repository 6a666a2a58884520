#include "support/null_sink_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

NullSinkServer::NullSinkServer() = default;

NullSinkServer::~NullSinkServer()
{
    if (pulse_.state() == QProcess::NotRunning)
        return;
    pulse_.terminate();
    if (!pulse_.waitForFinished(3000))
        pulse_.kill();
    pulse_.waitForFinished(1000);
}

QString NullSinkServer::address() const
{
    return QStringLiteral("unix:") + folder_.path() + QStringLiteral("/native");
}

bool NullSinkServer::start()
{
    const QString root = folder_.path();
    QDir(root).mkpath(QStringLiteral("runtime"));
    QFile script(root + QStringLiteral("/server.pa"));
    if (!script.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the PulseAudio script");
        return false;
    }
    script.write(QStringLiteral("load-module module-null-sink sink_name=tests format=s16le rate=44100 channels=2\n"
                                "load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
                                "set-default-sink tests\n")
            .arg(root)
            .toUtf8());
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/runtime"));
    pulse_.setProcessEnvironment(env);
    pulse_.setStandardOutputFile(root + QStringLiteral("/log"));
    pulse_.setStandardErrorFile(root + QStringLiteral("/log"));
    pulse_.start(QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"), QStringLiteral("--realtime=no")});
    if (!pulse_.waitForStarted(10000)) {
        error_ = QStringLiteral("pulseaudio did not start (scripts/deps installs it)");
        return false;
    }
    // Up once its socket takes connections.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && pulse_.state() == QProcess::Running) {
        QLocalSocket socket;
        socket.connectToServer(root + QStringLiteral("/native"));
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    error_ = QStringLiteral("pulseaudio opened no socket");
    return false;
}
