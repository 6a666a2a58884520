#include "core/database/damaged_files.h"

#include "core/platform/log.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <atomic>

namespace db {

namespace {

struct Record {
    QMutex mutex;
    QSet<QString> damaged;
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
    return QFileInfo(databasePath).absoluteFilePath();
}

} // namespace

QString DamagedFiles::markPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".damaged-found");
}

bool DamagedFiles::report(const QString& databasePath, const QString& reason)
{
    Record& r = record();
    const QMutexLocker lock(&r.mutex);
    if (r.damaged.contains(key(databasePath)))
        return false;
    r.damaged.insert(key(databasePath));
    ++reports;
    Log::write(reason);
    QSaveFile mark(markPath(databasePath));
    if (!mark.open(QIODevice::WriteOnly) || mark.write(reason.toUtf8()) < 0 || !mark.commit()) {
        // The next start still finds the damage the first time it reads the page.
        Log::write(QStringLiteral("The mark of the damaged database file could not be written: ") + markPath(databasePath));
    } else {
        Log::write(QStringLiteral("Nothing more is written to the damaged database file; it is moved aside at the next start: ")
            + databasePath);
    }
    if (r.listener)
        r.listener(databasePath);
    return true;
}

bool DamagedFiles::isDamaged(const QString& databasePath)
{
    Record& r = record();
    const QMutexLocker lock(&r.mutex);
    return r.damaged.contains(key(databasePath));
}

int DamagedFiles::generation()
{
    return reports.load();
}

DamagedFiles::Listener DamagedFiles::setListener(Listener listener)
{
    Record& r = record();
    const QMutexLocker lock(&r.mutex);
    std::swap(r.listener, listener);
    return listener;
}

} // namespace db
