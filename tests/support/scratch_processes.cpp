/*
 * Finds processes by scanning /proc for a folder's path in their environment or command line, and
 * ends them by signal. Ending repeats the scan while it waits, so the list returned is what the
 * last scan found, not the pids first seen.
 */
#include "support/scratch_processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace scratch_processes {

namespace {

// A file that cannot be opened gives empty bytes, which match no folder, so a process that
// vanishes during the scan is passed over.
QByteArray read(qint64 pid, const char* what)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether one of the NUL-separated entries names the folder itself or something inside it.
bool names(const QByteArray& entries, const QByteArray& folder)
{
    for (qsizetype at = entries.indexOf(folder); at >= 0; at = entries.indexOf(folder, at + 1)) {
        // With folder /tmp/a, "X=/tmp/a/run" matches and "X=/tmp/a-other" does not; the search
        // then goes on, since a later entry may still match.
        const qsizetype after = at + folder.size();
        if (after == entries.size() || entries[after] == '/' || entries[after] == '\0' || entries[after] == ':')
            return true;
    }
    return false;
}

void signalAll(const QList<qint64>& pids, int signal)
{
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), signal);
}

} // namespace

QList<qint64> referringTo(const QString& folder)
{
    // Drops a trailing slash, which would make names() test the byte after it and miss paths
    // inside the folder.
    const QByteArray path = QDir::cleanPath(folder).toUtf8();
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        // A process that has ended but not been reaped reads empty here.
        if (names(read(pid, "environ"), path) || names(read(pid, "cmdline"), path))
            found << pid;
    }
    return found;
}

QList<qint64> endAllReferringTo(const QString& folder, int graceMs)
{
    QList<qint64> left = referringTo(folder);
    const auto waitUntilGone = [&] {
        const QDeadlineTimer deadline(graceMs);
        // Scans before looking at the deadline, so left is fresh even with a graceMs of 0.
        while (!(left = referringTo(folder)).isEmpty() && !deadline.hasExpired())
            QThread::msleep(20);
        return left.isEmpty();
    };
    if (left.isEmpty())
        return left;
    // speech-dispatcher catches SIGTERM and may take its time, or never end: a bound, then SIGKILL.
    signalAll(left, SIGTERM);
    if (waitUntilGone())
        return left;
    signalAll(left, SIGKILL);
    // Waits up to graceMs again, so the whole call can take about twice that.
    waitUntilGone();
    return left;
}

QString describe(const QList<qint64>& pids)
{
    QStringList named;
    for (const qint64 pid : pids)
        named << QStringLiteral("%1 %2").arg(pid).arg(QString::fromUtf8(read(pid, "comm")).trimmed());
    return named.join(QStringLiteral(", "));
}

} // namespace scratch_processes
