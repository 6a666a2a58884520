// The learner's progress rows: storing a start or a completion, reading the rows of the course
// language, clearing them at logout (deleting what the server accepted, setting the rest aside for
// the learner's next login), and the sub-lesson at which a lesson resumes.
//
// A progress event is keyed by (lesson_id, sublesson_id, language). Per key there is at most one
// open ("in_progress") row; completed rows accumulate, one per finished attempt.

#include "home/data/datasource/remote_datasource.h"

#include "core/platform/content_folders.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/data/datasource/local_data_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const QString kInProgress = QStringLiteral("in_progress");
const QString kCompleted = QStringLiteral("completed");

template <typename T>
const T& required(const std::optional<T>& value, const char* fieldName)
{
    if (!value)
        throw db::InvalidDataException(QStringLiteral("The progress event has no ") + QLatin1String(fieldName));
    return *value;
}

db::Condition ofKey(const UserProgressTableTable& progress, const UserProgressTableCompanion& event)
{
    return db::equals(progress.lesson_id(), required(event.lesson_id, "lesson_id"))
        && db::equals(progress.sublesson_id(), required(event.sublesson_id, "sublesson_id"))
        && db::equals(progress.language(), required(event.language, "language"));
}

// A row the server has taken, as it stands: a row completed or started again since is another.
QString markOf(const UserProgressTableData& row)
{
    const QString time = row.last_update_at_local ? QString::number(row.last_update_at_local->toMSecsSinceEpoch())
                                                  : QStringLiteral("none");
    return QStringLiteral("%1/%2/%3").arg(row.id).arg(time, row.status);
}

QList<UserProgressTableData> withoutRowsOnServer(const std::vector<UserProgressTableData>& rows)
{
    const QStringList onServer = LocalSfStorage().getProgressRowsOnServer();
    QList<UserProgressTableData> kept;
    for (const UserProgressTableData& row : rows)
        if (!onServer.contains(markOf(row)))
            kept.append(row);
    return kept;
}

// The row of an event that never reached the table: it has no id.
UserProgressTableData rowOf(const UserProgressTableCompanion& event)
{
    UserProgressTableData row {};
    row.lesson_id = event.lesson_id.value_or(QString());
    row.lesson_name = event.lesson_name.value_or(QString());
    row.language = event.language.value_or(QString());
    row.status = event.status.value_or(QString());
    row.sublesson_id = event.sublesson_id.value_or(QString());
    row.lesson_completed = event.lesson_completed.value_or(0);
    row.last_update_at_server = event.last_update_at_server.value_or(std::nullopt);
    row.last_update_at_local = event.last_update_at_local.value_or(std::nullopt);
    row.speed = event.speed.value_or(0.0);
    row.accuracy = event.accuracy.value_or(0.0);
    row.score = event.score.value_or(0.0);
    return row;
}

// The log lines of a failed progress write; the failure itself is not passed on.
void logProgressFailure(const std::exception& error)
{
    if (dynamic_cast<const db::SqliteException*>(&error))
        Log::write(QStringLiteral("SQLite Exception: ") + local_data::errorText(error));
    else
        Log::write(QStringLiteral("Error: ") + local_data::errorText(error));
}

} // namespace

ProgressSaving HomeRemoteDatasource::fillUserProgressTable(const UserProgressTableCompanion& event)
{
    try {
        const UserProgressTableTable& progress = userProgressTable();
        const db::Condition key = ofKey(progress, event);
        // One transaction: the look-up and the write it decides on see the same rows.
        transaction([&] {
            if (select(progress, key).empty()) {
                insert(progress, event);
            } else if (required(event.status, "status") == kCompleted) {
                completeOpenRows(event);
            } else {
                const db::Condition open = key && db::equals(progress.status(), kInProgress);
                if (select(progress, open).empty()) {
                    insert(progress, event);
                } else {
                    // Starting again only refreshes the open row's time.
                    UserProgressTableCompanion refresh;
                    refresh.last_update_at_local = event.last_update_at_local;
                    update(progress, refresh, open);
                }
            }
        });
        return ProgressSaving::inTable;
    } catch (const db::InvalidDataException& error) {
        logProgressFailure(error);
        return ProgressSaving::rejected;
    } catch (const std::exception& error) {
        logProgressFailure(error);
        return keepOutOfTable(event);
    }
}

void HomeRemoteDatasource::completeOpenRows(const UserProgressTableCompanion& event)
{
    const UserProgressTableTable& progress = userProgressTable();
    UserProgressTableCompanion completion;
    completion.status = kCompleted;
    completion.lesson_completed = event.lesson_completed;
    completion.last_update_at_server = event.last_update_at_server;
    completion.last_update_at_local = event.last_update_at_local;
    // The attempt's results go with it: they are uploaded from this row later.
    completion.speed = event.speed;
    completion.accuracy = event.accuracy;
    completion.score = event.score;
    update(progress, completion, ofKey(progress, event) && db::equals(progress.status(), kInProgress));
}

int HomeRemoteDatasource::markSublessonToCompletedFromLocalDB(const UserProgressTableCompanion& event)
{
    try {
        completeOpenRows(event);
        return 1;
    } catch (const std::exception& error) {
        logProgressFailure(error);
        return 0;
    }
}

ProgressSaving HomeRemoteDatasource::keepOutOfTable(const UserProgressTableCompanion& event)
{
    heldProgress_.append(rowOf(event));
    try {
        keepAsPendingProgress(heldProgress_);
    } catch (const PendingProgressStore::Error& error) {
        Log::write(QStringLiteral("Exception occur in keeping the progress row aside; it is held until the logout: ")
            + QString::fromUtf8(error.what()));
        return ProgressSaving::inMemoryOnly;
    }
    Log::write(QStringLiteral("The progress row is kept aside for the learner's next login"));
    heldProgress_.clear();
    return ProgressSaving::inPendingFile;
}

void HomeRemoteDatasource::keepAsPendingProgress(const QList<UserProgressTableData>& rows) const
{
    PendingProgressStore store(Platform::current().folders->applicationSupport());
    if (const std::optional<qint64> learner = LocalSfStorage().fetchCurrentActiveUserId())
        store.add(learner, rows);
    else if (learnerLostWithPreferences_)
        store.addForNextLogin(rows);
    else
        store.add(std::nullopt, rows);
}

void HomeRemoteDatasource::keepProgressOfDamagedFile(const QString& path)
{
    // Whose rows they are is in the preferences, which only the window's thread reads. The window's
    // database opens first at start; a background job that meets a damaged file later leaves its
    // rows in the file set aside.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        Log::write(QStringLiteral("The progress of the damaged database file stays in it: a background job opened it"));
        return;
    }
    const UserProgressTableTable& progress = userProgressTable();
    std::vector<UserProgressTableData> rows;
    for (const db::SqlRow& row : db::DatabaseConnection::readableRowsOf(path, progress.actualTableName())) {
        try {
            rows.push_back(progress.map(row));
        } catch (const db::DatabaseException&) {
            // A row that does not read as one (a NULL where none can be) is left in the file.
        }
    }
    const QList<UserProgressTableData> unsent = withoutRowsOnServer(rows);
    // They name rows of the file set aside; the new file numbers its rows anew.
    LocalSfStorage().setProgressRowsOnServer({});
    if (unsent.isEmpty())
        return;
    keepAsPendingProgress(unsent);
    progressKeptFromDamagedFile_ += int(unsent.size());
    Log::write(QStringLiteral("Kept %1 progress rows not yet sent of the damaged database file for the learner's next login")
                   .arg(unsent.size()));
}

QList<UserProgressTableData> HomeRemoteDatasource::getProgressOfCurrentUser()
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("getProgressOfCurrentUser");
    const UserProgressTableTable& progress = userProgressTable();
    return local_data::toList(select(progress, db::equals(progress.language(), courseLanguage.toLower()),
        {db::ascending(progress.id())}));
}

int HomeRemoteDatasource::deleteAllProgressAfterLogout()
{
    const int deleted = deleteWhere(userProgressTable());
    LocalSfStorage().setProgressRowsOnServer({});
    return deleted;
}

int HomeRemoteDatasource::deleteUploadedProgress(const QList<UserProgressTableData>& rows)
{
    for (const UserProgressTableData& row : rows)
        heldProgress_.removeOne(row);
    const UserProgressTableTable& progress = userProgressTable();
    return transaction([&] {
        int deleted = 0;
        for (const UserProgressTableData& row : rows) {
            const db::Condition time = row.last_update_at_local
                ? db::equals(progress.last_update_at_local(), *row.last_update_at_local)
                : db::isNull(progress.last_update_at_local());
            deleted += deleteWhere(progress,
                db::equals(progress.id(), row.id) && db::equals(progress.status(), row.status)
                    && db::equals(progress.lesson_completed(), row.lesson_completed) && time);
        }
        return deleted;
    });
}

int HomeRemoteDatasource::setAsideProgressTo(const std::function<void(const QList<UserProgressTableData>&)>& keep)
{
    const UserProgressTableTable& progress = userProgressTable();
    const int moved = transaction([&] {
        // What the server has already is not the learner's to send again.
        const QList<UserProgressTableData> rows = progressNotOnServer();
        keep(rows);
        deleteWhere(progress);
        return int(rows.size());
    });
    heldProgress_.clear();
    LocalSfStorage().setProgressRowsOnServer({});
    return moved;
}

int HomeRemoteDatasource::setAsideProgress(std::optional<qint64> userId)
{
    return setAsideProgressTo([userId](const QList<UserProgressTableData>& rows) {
        PendingProgressStore(Platform::current().folders->applicationSupport()).add(userId, rows);
    });
}

int HomeRemoteDatasource::setAsideProgressForNextLogin()
{
    return setAsideProgressTo([](const QList<UserProgressTableData>& rows) {
        PendingProgressStore(Platform::current().folders->applicationSupport()).addForNextLogin(rows);
    });
}

void HomeRemoteDatasource::markProgressOnServer(const QList<UserProgressTableData>& rows)
{
    QStringList marks = LocalSfStorage().getProgressRowsOnServer();
    QList<UserProgressTableData> keptAside;
    for (const UserProgressTableData& row : rows) {
        // A row held for this run is done with; only the table's rows stay and need a mark.
        if (heldProgress_.removeOne(row))
            continue;
        // Never in the table (it has no id): it waits in the pending progress instead.
        if (row.id == 0) {
            keptAside.append(row);
            continue;
        }
        if (!marks.contains(markOf(row)))
            marks.append(markOf(row));
    }
    LocalSfStorage().setProgressRowsOnServer(marks);
    const std::optional<qint64> learner = LocalSfStorage().fetchCurrentActiveUserId();
    if (keptAside.isEmpty() || !learner)
        return;
    try {
        PendingProgressStore(Platform::current().folders->applicationSupport()).remove(*learner, keptAside);
    } catch (const PendingProgressStore::Error& error) {
        // Sent again at the next login: the server has it twice rather than not at all.
        Log::write(QStringLiteral("Exception occur in removing the progress the server took: ") + QString::fromUtf8(error.what()));
    }
}

QList<UserProgressTableData> HomeRemoteDatasource::progressNotOnServer()
{
    const UserProgressTableTable& progress = userProgressTable();
    return withoutRowsOnServer(select(progress, {}, {db::ascending(progress.id())})) + heldProgress_;
}

std::optional<UserProgressTableData> HomeRemoteDatasource::latestCompletionOf(
    const QString& lessonId, const QString& subLessonId)
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("latestCompletionOf");
    const UserProgressTableTable& progress = userProgressTable();
    const std::vector<UserProgressTableData> rows = select(progress,
        db::equals(progress.lesson_id(), lessonId) && db::equals(progress.sublesson_id(), subLessonId)
            && db::equals(progress.language(), courseLanguage.toLower()) && db::equals(progress.status(), kCompleted),
        {db::descending(progress.last_update_at_local()), db::descending(progress.id())});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::optional<SubLessonTableData> HomeRemoteDatasource::fetchLessonProgressFromDB(const QString& lessonId)
{
    try {
        const QString courseLanguage = local_data::storedCourseLanguage().value_or(QStringLiteral("MR"));
        const UserProgressTableTable& progress = userProgressTable();
        // Newest first; of rows written within the same second the later one counts as newer.
        const std::vector<UserProgressTableData> rows = select(progress,
            db::equals(progress.language(), courseLanguage.toLower()) && db::equals(progress.lesson_id(), lessonId),
            {db::descending(progress.last_update_at_local()), db::descending(progress.id())});
        const QList<SubLessonTableData> subLessons = getSubLessonsDetailsById(courseLanguage, lessonId);
        if (subLessons.isEmpty())
            throw db::DatabaseException(QStringLiteral("The lesson ") + lessonId + QStringLiteral(" has no sub-lessons"));
        if (rows.empty())
            return subLessons.first();

        const UserProgressTableData& newest = rows.front();
        const bool completed = newest.status == kCompleted;
        if (completed && newest.sublesson_id == subLessons.last().serverId)
            return subLessons.first(); // the whole lesson was done: it starts over
        qsizetype index = -1;
        for (qsizetype i = 0; i < subLessons.size() && index < 0; ++i) {
            if (subLessons.at(i).serverId == newest.sublesson_id)
                index = i;
        }
        if (!completed) {
            if (index < 0)
                throw db::DatabaseException(QStringLiteral("No sub-lesson ") + newest.sublesson_id
                    + QStringLiteral(" in the lesson ") + lessonId);
            return subLessons.at(index);
        }
        if (index < 0 || index + 1 >= subLessons.size())
            return subLessons.first();
        return subLessons.at(index + 1);
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Exception occur in creating user on server ") + local_data::errorText(error));
        return std::nullopt;
    }
}
