/*
 * Joins two places where a learner's progress can wait for upload: the table of the local database
 * and the pending files. Most calls pass straight to the database; pendingProgress gathers from
 * both places at login, and removeUploadedPending clears both once the rows are uploaded.
 */
#include "home/data/datasource/database_progress_source.h"

#include "core/platform/content_folders.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/remote_datasource.h"

namespace {

// Made afresh for each use, so the folder is looked up at that moment.
PendingProgressStore pendingStore()
{
    return PendingProgressStore(Platform::current().folders->applicationSupport());
}

} // namespace

QList<UserProgressTableData> DatabaseProgressSource::progressRowsToUpload(std::optional<qint64> learner)
{
    return database_.progressToUploadAtLogout(learner);
}

void DatabaseProgressSource::markOnServer(const QList<UserProgressTableData>& rows)
{
    database_.markProgressOnServer(rows);
}

int DatabaseProgressSource::deleteUploadedRows(const QList<UserProgressTableData>& rows)
{
    return database_.deleteUploadedProgress(rows);
}

int DatabaseProgressSource::setAsideAllProgress(std::optional<qint64> userId)
{
    return database_.setAsideProgress(userId);
}

QList<UserProgressTableData> DatabaseProgressSource::pendingProgress(qint64 userId)
{
    PendingProgressStore store = pendingStore();
    // A failure here leaves those rows for a later login; the learner's own still go.
    try {
        // Runs before the files are read below, so that rows handed over now can be part of this
        // result. A count of 0 is not logged.
        if (const int taken = store.handNextLoginRowsTo(userId))
            Log::write(QStringLiteral("%1 progress rows of a learner lost with the preferences are taken by this login").arg(taken));
    } catch (const PendingProgressStore::Error& error) {
        Log::write(QStringLiteral("Exception occur in handNextLoginRowsTo: ") + QString::fromUtf8(error.what()));
    }
    // Whatever is in the table now was left by an earlier session: none of it is this learner's.
    try {
        database_.setAsideRowsOfAnEarlierSession();
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Exception occur in setting aside the rows of an earlier session: ") + QString::fromUtf8(error.what()));
    }
    // Stays empty when the read fails, so the rows from the files are still returned.
    QList<UserProgressTableData> kept;
    try {
        kept = database_.progressKeptFor(userId);
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Exception occur in reading the progress kept in the table: ") + QString::fromUtf8(error.what()));
    }
    // Rows from the files come first, then those kept in the table.
    return store.readableRowsOf(userId) + kept;
}

void DatabaseProgressSource::removeUploadedPending(qint64 userId, const QList<UserProgressTableData>& rows)
{
    // The table is cleared first; the rows this call hands back are the ones then removed from the
    // files.
    const QList<UserProgressTableData> inFiles = database_.dropKeptProgress(userId, rows);
    // With nothing left over, the files are not touched.
    if (!inFiles.isEmpty())
        pendingStore().remove(userId, inFiles);
}
