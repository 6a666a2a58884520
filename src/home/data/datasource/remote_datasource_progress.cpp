// The learner's progress rows: storing a start or a completion, reading the rows of the course
// language, clearing them at logout (deleting what the server accepted, setting the rest aside for
// the learner's next login), and the sub-lesson at which a lesson resumes.
//
// A progress event is keyed by (lesson_id, sublesson_id, language). Per key there is at most one
// open ("in_progress") row; completed rows accumulate, one per finished attempt.

#include "home/data/datasource/remote_datasource.h"

#include "core/database/damaged_files.h"
#include "core/platform/content_folders.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/data/datasource/local_data_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/progress_kept_for_run.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QThread>

#include <algorithm>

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

template <typename Rows>
QList<UserProgressTableData> withoutRowsOnServer(const Rows& rows)
{
    const QStringList onServer = LocalSfStorage().getProgressRowsOnServer();
    QList<UserProgressTableData> kept;
    for (const UserProgressTableData& row : rows)
        if (!onServer.contains(markOf(row)))
            kept.append(row);
    return kept;
}

// Whom a row left in the table is kept for: a learner (their id), nobody known, or nobody at all
// (a copy: the row itself is kept elsewhere or on the server, and is neither read nor sent).
const QString keptForNobodyKnown = QStringLiteral("unassigned");
const QString keptForNextLogin = QStringLiteral("next_login");
const QString onlyACopy = QStringLiteral("-");

QString keptForText(std::optional<qint64> learner)
{
    return learner ? QString::number(*learner) : keptForNobodyKnown;
}

// Into the pending progress of whom the rows are kept for; throws PendingProgressStore::Error.
void addToPendingProgress(PendingProgressStore& store, const QString& keptFor, const QList<UserProgressTableData>& rows)
{
    if (keptFor == keptForNextLogin)
        store.addForNextLogin(rows);
    else
        store.add(keptFor == keptForNobodyKnown ? std::nullopt : std::optional<qint64>(keptFor.toLongLong()), rows);
}

// The rows left in the table by an earlier session: their mark, and whom each is kept for.
QHash<QString, QString> rowsLeftInTable()
{
    QHash<QString, QString> left;
    for (const QString& entry : LocalSfStorage().getProgressRowsLeftInTable()) {
        const qsizetype bar = entry.indexOf(u'|');
        if (bar > 0)
            left.insert(entry.mid(bar + 1), entry.left(bar));
    }
    return left;
}

void storeRowsLeftInTable(const QHash<QString, QString>& left)
{
    QStringList entries;
    for (auto entry = left.cbegin(); entry != left.cend(); ++entry)
        entries << entry.value() + u'|' + entry.key();
    entries.sort();
    LocalSfStorage().setProgressRowsLeftInTable(entries);
}

// The rows that are the signed-in learner's: none left by an earlier session.
template <typename Rows>
QList<UserProgressTableData> ownRows(const Rows& rows)
{
    const QHash<QString, QString> left = rowsLeftInTable();
    QList<UserProgressTableData> own;
    for (const UserProgressTableData& row : rows)
        if (!left.contains(markOf(row)))
            own.append(row);
    return own;
}

// The ids of the rows that are not the signed-in learner's: a write leaves them as they are.
template <typename Rows>
QList<qint64> idsLeftIn(const Rows& rows)
{
    const QHash<QString, QString> left = rowsLeftInTable();
    QList<qint64> ids;
    for (const UserProgressTableData& row : rows)
        if (left.contains(markOf(row)))
            ids.append(row.id);
    return ids;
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
            if (ownRows(select(progress, key)).isEmpty()) {
                insert(progress, event);
            } else if (required(event.status, "status") == kCompleted) {
                completeOpenRows(event);
            } else {
                const std::vector<UserProgressTableData> openRows = select(progress, key && db::equals(progress.status(), kInProgress));
                const db::Condition open = key && db::equals(progress.status(), kInProgress)
                    && !db::isIn(progress.id(), idsLeftIn(openRows));
                if (ownRows(openRows).isEmpty()) {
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
    const db::Condition open = ofKey(progress, event) && db::equals(progress.status(), kInProgress);
    update(progress, completion, open && !db::isIn(progress.id(), idsLeftIn(select(progress, open))));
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
    const QHash<QString, QString> left = rowsLeftInTable();
    QList<UserProgressTableData> unsent;
    QMap<QString, QList<UserProgressTableData>> keptForOthers;
    for (const UserProgressTableData& row : withoutRowsOnServer(rows)) {
        const auto found = left.constFind(markOf(row));
        if (found == left.cend())
            unsent.append(row);
        else if (*found != onlyACopy)
            keptForOthers[*found].append(row);
    }
    // They name rows of the file set aside; the new file numbers its rows anew.
    LocalSfStorage().setProgressRowsOnServer({});
    LocalSfStorage().setProgressRowsLeftInTable({});
    PendingProgressStore store(Platform::current().folders->applicationSupport());
    for (auto learner = keptForOthers.cbegin(); learner != keptForOthers.cend(); ++learner) {
        addToPendingProgress(store, learner.key(), *learner);
        progressKeptFromDamagedFile_ += int(learner->size());
    }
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
    return ownRows(select(progress, db::equals(progress.language(), courseLanguage.toLower()), {db::ascending(progress.id())}));
}

int HomeRemoteDatasource::deleteAllProgressAfterLogout()
{
    const int deleted = deleteWhere(userProgressTable());
    LocalSfStorage().setProgressRowsOnServer({});
    LocalSfStorage().setProgressRowsLeftInTable({});
    return deleted;
}

int HomeRemoteDatasource::deleteUploadedProgress(const QList<UserProgressTableData>& rows)
{
    for (const UserProgressTableData& row : rows)
        heldProgress_.removeOne(row);
    try {
        return deleteUnchangedRows(rows);
    } catch (const db::DatabaseException& error) {
        // The server has them: they stay only for the resume point and are never sent again.
        Log::write(QStringLiteral("The uploaded progress rows stay in the table, marked as on the server: ")
            + local_data::errorText(error));
        QList<UserProgressTableData> inTable;
        for (const UserProgressTableData& row : rows)
            if (row.id != 0)
                inTable.append(row);
        markProgressOnServer(inTable);
        return 0;
    }
}

int HomeRemoteDatasource::deleteUnchangedRows(const QList<UserProgressTableData>& rows)
{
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

int HomeRemoteDatasource::setAsideProgressTo(
    const QString& keptFor, const std::function<void(const QList<UserProgressTableData>&)>& keep)
{
    // What the server has already is not the learner's to send again.
    const QList<UserProgressTableData> rows = progressNotOnServer();
    const std::vector<UserProgressTableData> inTable = select(userProgressTable());
    bool kept = true;
    try {
        keep(rows);
    } catch (const PendingProgressStore::Error& error) {
        kept = false;
        Log::write(QStringLiteral("Exception occur in setting the progress aside; it is kept in the table for its learner: ")
            + QString::fromUtf8(error.what()));
    }
    // From here on the table's rows are nobody's to read or send: the next learner starts on an
    // empty table whether or not the file lets them go.
    QHash<QString, QString> left = rowsLeftInTable();
    const QStringList onServer = LocalSfStorage().getProgressRowsOnServer();
    for (const UserProgressTableData& row : inTable) {
        const QString mark = markOf(row);
        if (!left.contains(mark))
            left.insert(mark, kept || onServer.contains(mark) ? onlyACopy : keptFor);
    }
    storeRowsLeftInTable(left);
    LocalSfStorage().setProgressRowsOnServer({});
    const std::optional<qint64> learner
        = keptFor == keptForNobodyKnown || keptFor == keptForNextLogin ? std::nullopt : std::optional<qint64>(keptFor.toLongLong());
    if (!kept)
        heldForLearners_[learner] += heldProgress_;
    heldProgress_.clear();
    settleRowsLeftInTable();
    if (learner)
        if (const int forThisRunOnly = keptForThisRunOnly(learner, keptFor))
            progress_kept_for_run::report(forThisRunOnly);
    return kept ? int(rows.size()) : 0;
}

int HomeRemoteDatasource::keptForThisRunOnly(std::optional<qint64> learner, const QString& keptFor)
{
    const auto held = heldForLearners_.find(learner);
    int rows = held == heldForLearners_.end() ? 0 : int(held->second.size());
    // The record of whom the table's rows are kept for went no further than this run's memory, and
    // the next start takes them for another's.
    if (!LocalSfStorage().isSaved() && LocalSfStorage().learnerTheNextStartFinds() != learner) {
        const QHash<QString, QString> left = rowsLeftInTable();
        for (const UserProgressTableData& row : select(userProgressTable()))
            rows += left.value(markOf(row)) == keptFor ? 1 : 0;
    }
    return rows;
}

void HomeRemoteDatasource::settleRowsLeftInTable()
{
    PendingProgressStore store(Platform::current().folders->applicationSupport());
    for (auto held = heldForLearners_.begin(); held != heldForLearners_.end();) {
        try {
            store.add(held->first, held->second);
            held = heldForLearners_.erase(held);
        } catch (const PendingProgressStore::Error&) {
            ++held;
        }
    }
    QHash<QString, QString> left = rowsLeftInTable();
    if (left.isEmpty())
        return;
    const UserProgressTableTable& progress = userProgressTable();
    // Rows kept in the table for someone go to their pending progress once it can be written.
    QMap<QString, QList<UserProgressTableData>> keptFor;
    QList<UserProgressTableData> copies;
    QHash<QString, QString> stillLeft; // a mark whose row is gone names nothing any more
    for (const UserProgressTableData& row : select(progress, {}, {db::ascending(progress.id())})) {
        const auto found = left.constFind(markOf(row));
        if (found == left.cend())
            continue;
        stillLeft.insert(found.key(), *found);
        if (*found == onlyACopy)
            copies.append(row);
        else
            keptFor[*found].append(row);
    }
    for (auto learner = keptFor.cbegin(); learner != keptFor.cend(); ++learner) {
        try {
            addToPendingProgress(store, learner.key(), *learner);
        } catch (const PendingProgressStore::Error&) {
            continue;
        }
        for (const UserProgressTableData& row : *learner)
            stillLeft.insert(markOf(row), onlyACopy);
        copies += *learner;
    }
    try {
        transaction([&] {
            for (const UserProgressTableData& row : copies)
                deleteWhere(progress, db::equals(progress.id(), row.id) && db::equals(progress.status(), row.status));
        });
        for (const UserProgressTableData& row : copies)
            stillLeft.remove(markOf(row));
    } catch (const db::DatabaseException& error) {
        Log::write(QStringLiteral("The progress rows of an earlier session stay in the table, set aside: ")
            + local_data::errorText(error));
    }
    storeRowsLeftInTable(stillLeft);
}

int HomeRemoteDatasource::setAsideProgress(std::optional<qint64> userId)
{
    return setAsideProgressTo(keptForText(userId), [userId](const QList<UserProgressTableData>& rows) {
        PendingProgressStore(Platform::current().folders->applicationSupport()).add(userId, rows);
    });
}

int HomeRemoteDatasource::setAsideProgressForNextLogin()
{
    return setAsideProgressTo(keptForNextLogin, [](const QList<UserProgressTableData>& rows) {
        PendingProgressStore(Platform::current().folders->applicationSupport()).addForNextLogin(rows);
    });
}

int HomeRemoteDatasource::setAsideRowsOfAnEarlierSession()
{
    const QList<UserProgressTableData> found = ownRows(select(userProgressTable(), {}, {db::ascending(userProgressTable().id())}));
    if (found.isEmpty()) {
        settleRowsLeftInTable();
        return 0;
    }
    Log::write(QStringLiteral("%1 progress rows of an earlier session were in the table at the login; they are kept as nobody's")
                   .arg(found.size()));
    QHash<QString, QString> left = rowsLeftInTable();
    for (const UserProgressTableData& row : found)
        left.insert(markOf(row), keptForNobodyKnown);
    storeRowsLeftInTable(left);
    settleRowsLeftInTable();
    return int(found.size());
}

QList<UserProgressTableData> HomeRemoteDatasource::progressKeptFor(qint64 learner)
{
    // What went to the files meanwhile is read from there.
    settleRowsLeftInTable();
    const QString keptFor = keptForText(learner);
    const QHash<QString, QString> left = rowsLeftInTable();
    const auto isFor = [&](const QString& entry) { return entry == keptFor || entry == keptForNextLogin; };
    QList<UserProgressTableData> rows;
    if (std::any_of(left.cbegin(), left.cend(), isFor) && !tableRowsWaitForTheNextStart(learner)) {
        for (const UserProgressTableData& row : select(userProgressTable(), {}, {db::ascending(userProgressTable().id())}))
            if (isFor(left.value(markOf(row))))
                rows.append(row);
    }
    const auto held = heldForLearners_.find(learner);
    if (held != heldForLearners_.end())
        rows += held->second;
    return rows;
}

QList<UserProgressTableData> HomeRemoteDatasource::dropKeptProgress(qint64 learner, const QList<UserProgressTableData>& rows)
{
    const QString keptFor = keptForText(learner);
    QHash<QString, QString> left = rowsLeftInTable();
    const auto held = heldForLearners_.find(learner);
    QList<UserProgressTableData> elsewhere;
    bool changed = false;
    for (const UserProgressTableData& row : rows) {
        const auto entry = left.find(markOf(row));
        if (row.id != 0 && entry != left.end() && (*entry == keptFor || *entry == keptForNextLogin)) {
            *entry = onlyACopy;
            changed = true;
        } else if (held == heldForLearners_.end() || !held->second.removeOne(row)) {
            elsewhere.append(row);
        }
    }
    if (changed) {
        storeRowsLeftInTable(left);
        settleRowsLeftInTable();
    }
    return elsewhere;
}

void HomeRemoteDatasource::markProgressOnServer(const QList<UserProgressTableData>& rows)
{
    LocalSfStorage storage;
    QStringList marks = storage.getProgressRowsOnServer();
    QList<UserProgressTableData> keptAside;
    QList<UserProgressTableData> inTable;
    for (const UserProgressTableData& row : rows) {
        // A row held for this run is done with; only the table's rows stay and need a mark.
        if (heldProgress_.removeOne(row))
            continue;
        // Never in the table (it has no id): it waits in the pending progress instead.
        if (row.id == 0) {
            keptAside.append(row);
            continue;
        }
        inTable.append(row);
        if (!marks.contains(markOf(row)))
            marks.append(markOf(row));
    }
    storage.setProgressRowsOnServer(marks);
    // A mark the disk refused would not reach the next run, whose logout would send the rows again:
    // they leave the table instead where it lets them, and their resume point with them.
    if (!inTable.isEmpty() && !storage.isSaved()) {
        try {
            Log::write(QStringLiteral("The record of progress rows on the server was not saved: %1 of them leave the table")
                           .arg(deleteUnchangedRows(inTable)));
        } catch (const db::DatabaseException& error) {
            Log::write(QStringLiteral("The progress rows on the server stay in the table, their record kept for this run: ")
                + local_data::errorText(error));
        }
    }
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
    return withoutRowsOnServer(ownRows(select(progress, {}, {db::ascending(progress.id())}))) + heldProgress_;
}

bool HomeRemoteDatasource::tableRowsWaitForTheNextStart(std::optional<qint64> learner)
{
    const QString file = connection().filePath();
    const bool tableTakesWrites = !db::DamagedFiles::cannotWrite(file) && !db::DamagedFiles::isDamaged(file);
    const LocalSfStorage storage;
    // Sent, they would be sent again by a later run, which takes them for this learner's; kept,
    // they go up once from there. Taken for another's or nobody's, they had better go now.
    if (tableTakesWrites || storage.isSaved() || !learner || storage.learnerTheNextStartFinds() != learner)
        return false;
    Log::write(QStringLiteral("Neither the table nor the preferences take writes: the table's rows wait for a later run"));
    return true;
}

QList<UserProgressTableData> HomeRemoteDatasource::progressToUploadAtLogout(std::optional<qint64> learner)
{
    return tableRowsWaitForTheNextStart(learner) ? heldProgress_ : progressNotOnServer();
}

std::optional<UserProgressTableData> HomeRemoteDatasource::latestCompletionOf(
    const QString& lessonId, const QString& subLessonId)
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("latestCompletionOf");
    const UserProgressTableTable& progress = userProgressTable();
    const QList<UserProgressTableData> rows = ownRows(select(progress,
        db::equals(progress.lesson_id(), lessonId) && db::equals(progress.sublesson_id(), subLessonId)
            && db::equals(progress.language(), courseLanguage.toLower()) && db::equals(progress.status(), kCompleted),
        {db::descending(progress.last_update_at_local()), db::descending(progress.id())}));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front();
}

std::optional<SubLessonTableData> HomeRemoteDatasource::fetchLessonProgressFromDB(const QString& lessonId)
{
    try {
        const QString courseLanguage = local_data::storedCourseLanguage().value_or(QStringLiteral("MR"));
        const UserProgressTableTable& progress = userProgressTable();
        // Newest first; of rows written within the same second the later one counts as newer.
        const QList<UserProgressTableData> rows = ownRows(select(progress,
            db::equals(progress.language(), courseLanguage.toLower()) && db::equals(progress.lesson_id(), lessonId),
            {db::descending(progress.last_update_at_local()), db::descending(progress.id())}));
        const QList<SubLessonTableData> subLessons = getSubLessonsDetailsById(courseLanguage, lessonId);
        if (subLessons.isEmpty())
            throw db::DatabaseException(QStringLiteral("The lesson ") + lessonId + QStringLiteral(" has no sub-lessons"));
        if (rows.isEmpty())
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
