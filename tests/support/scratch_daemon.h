#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A daemon of a test's own with its files in a temporary folder, its output in "log" there, and
// stopped with this object.
class ScratchDaemon {
public:
    ScratchDaemon() = default;
    ~ScratchDaemon();
    ScratchDaemon(const ScratchDaemon&) = delete;
    ScratchDaemon& operator=(const ScratchDaemon&) = delete;

    QString folder() const { return folder_.path(); }
    // Starts program and waits until isReady holds. False, with the reason in error(), when the
    // program is missing (missingHint says what installs it) or dies or never gets ready
    // (notReadyReason).
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
        const std::function<bool()>& isReady, const QString& missingHint, const QString& notReadyReason);
    // A reason of the caller's own, for a step before start().
    bool failWith(const QString& reason);
    const QString& error() const { return error_; }

    // A readiness check: the local socket at path takes connections. Its file alone is not enough:
    // it exists from the daemon's bind, before the daemon listens.
    static bool takesConnections(const QString& socketPath);

private:
    QTemporaryDir folder_;
    QProcess process_;
    QString error_;
};
