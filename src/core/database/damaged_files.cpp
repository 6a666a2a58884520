/*
 * Keeps one process-wide record of the database files that turned out damaged or refused writes,
 * shared by all connections and guarded by one mutex. Both kinds of report go through the same
 * first-time check, and only a damage report also raises the atomic counter and writes a mark file
 * that outlives the process. Connections compare that counter with the value they last saw, and
 * take the lock to look up their own path only when it has moved.
 */
#include "core/database/damaged_files.h"

#include "core/platform/checked_write.h"
#include "core/platform/log.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <atomic>

namespace db {

namespace {

struct Record {
    QMutex mutex;
    QSet<QString> damaged;
    QSet<QString> cannotWrite;
    DamagedFiles::Listener listener;
};

Record& record()
{
    static Record instance;
    return instance;
}

std::atomic<int> reports {0};

QString key(const QString& databasePath)
{
    // Relative and absolute spellings share an entry: with /data as the working directory,
    // "app.db" and "/data/app.db" give the same key. Links are not resolved.
    return QFileInfo(databasePath).absoluteFilePath();
}

} // namespace

QString DamagedFiles::markPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".damaged-found");
}

namespace {

using Trouble = DamagedFiles::Trouble;

QSet<QString>& filesWith(Record& r, Trouble trouble)
{
    // The sets are independent, so a file already reported as refusing writes still gets its first
    // damage report.
    return trouble == Trouble::damaged ? r.damaged : r.cannotWrite;
}

// The first report of a file's trouble in this run: logs the reason, runs the step that goes with
// it, then tells the listener. False for a later one, which does nothing.
bool recordFirst(const QString& databasePath, Trouble trouble, const QString& reason, const std::function<void()>& step)
{
    Record& r = record();
    const QMutexLocker lock(&r.mutex);
    QSet<QString>& files = filesWith(r, trouble);
    if (files.contains(key(databasePath)))
        return false;
    // Entered before the step runs, so a mark that fails to be written leaves the file recorded,
    // and later reports do not retry it.
    files.insert(key(databasePath));
    Log::write(reason);
    step();
    // The mutex is held here and is not recursive: a listener that calls isDamaged() or
    // setListener() directly would deadlock.
    if (r.listener)
        r.listener(databasePath, trouble);
    return true;
}

bool isRecorded(const QString& databasePath, Trouble trouble)
{
    Record& r = record();
    const QMutexLocker lock(&r.mutex);
    return filesWith(r, trouble).contains(key(databasePath));
}

} // namespace

bool DamagedFiles::report(const QString& databasePath, const QString& reason)
{
    return recordFirst(databasePath, Trouble::damaged, reason, [&] {
        // Raised under the lock after the path is entered, so a connection that sees the new
        // number and asks isDamaged() waits, then finds the file.
        ++reports;
        if (!CheckedFileWrite::replace(markPath(databasePath), reason.toUtf8()).newComplete()) {
            // The next start still finds the damage the first time it reads the page.
            Log::write(QStringLiteral("The mark of the damaged database file could not be written: ") + markPath(databasePath));
        } else {
            Log::write(QStringLiteral("Nothing more is written to the damaged database file; it is moved aside at the next start: ")
                + databasePath);
        }
    });
}

bool DamagedFiles::isDamaged(const QString& databasePath)
{
    return isRecorded(databasePath, Trouble::damaged);
}

bool DamagedFiles::reportCannotWrite(const QString& databasePath, const QString& reason)
{
    // The empty step leaves the counter alone, so connections are not sent to look for damage.
    return recordFirst(databasePath, Trouble::cannotWrite, reason, [] {});
}

bool DamagedFiles::cannotWrite(const QString& databasePath)
{
    return isRecorded(databasePath, Trouble::cannotWrite);
}

int DamagedFiles::generation()
{
    // Counts damage to any file, so a changed number only tells the caller to check its own path.
    return reports.load();
}

DamagedFiles::Listener DamagedFiles::setListener(Listener listener)
{
    Record& r = record();
    const QMutexLocker lock(&r.mutex);
    // The swap waits for a call in progress, so once this returns the previous listener is no
    // longer running.
    std::swap(r.listener, listener);
    return listener;
}

} // namespace db
