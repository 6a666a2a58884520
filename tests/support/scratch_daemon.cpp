/*
 * Runs one daemon as a child process for a test: start() launches it and polls a readiness
 * callback, and the destructor stops the child, then whatever else still names the temporary
 * folder.
 */
#include "support/scratch_daemon.h"

#include "support/scratch_processes.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

// The folder_ member is removed only after this body has run, so the processes are stopped while
// their files still exist.
ScratchDaemon::~ScratchDaemon()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(1000);
    }
    // What the daemon started (speech-dispatcher's modules) is no child of ours and may outlive it.
    scratch_processes::endAllReferringTo(folder());
}

bool ScratchDaemon::start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
    const std::function<bool()>& isReady, const QString& missingHint, const QString& notReadyReason)
{
    process_.setProcessEnvironment(environment);
    process_.setStandardOutputFile(folder() + QStringLiteral("/log"));
    process_.setStandardErrorFile(folder() + QStringLiteral("/log"));
    process_.start(program, arguments);
    if (!process_.waitForStarted(10000))
        return failWith(program + QStringLiteral(" did not start (") + missingHint + u')');
    const QDeadlineTimer deadline(20000);
    // A daemon that dies ends the loop early; one that runs without getting ready uses up the
    // deadline.
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        if (isReady())
            return true;
        QThread::msleep(50);
    }
    return failWith(notReadyReason);
}

// Returns false so that a caller can record the reason and fail in one statement.
bool ScratchDaemon::failWith(const QString& reason)
{
    error_ = reason;
    return false;
}

bool ScratchDaemon::takesConnections(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    return socket.waitForConnected(100);
}
