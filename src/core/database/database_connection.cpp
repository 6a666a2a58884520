#include "core/database/database_connection.h"

#include "core/database/damaged_files.h"
#include "core/database/database_errors.h"
#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/regular_file.h"
#include "core/platform/stop_request.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <map>

namespace db {

namespace {

std::atomic<quint64> connectionCounter {0};

const QString openingFailed = QStringLiteral("The database file could not be opened: ");

QString errorText(const QSqlError& error, const QString& sql)
{
    // The SQL text carries no values (they are bound), so it is safe to show.
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text + QStringLiteral(" (running: ") + sql + u')';
}

// A file found damaged while it opened; open() moves it aside and tries once more.
struct DamagedFile {
    QString reason;
};

QString damagedText(const QString& problem, const QString& path)
{
    return QStringLiteral("The database file is damaged: ") + problem + QStringLiteral(": ") + path;
}

// Every database file starts with these 16 bytes, and its header is 100 bytes long.
const QByteArray fileHeaderStart("SQLite format 3\0", 16);
constexpr qint64 fileHeaderSize = 100;

// Why the file in place of the database is none, before SQLite sees it: SQLite takes a one-byte
// file for a new database and writes over it, and would wait for ever on a pipe. Empty when the
// file is missing, empty (a new database), a folder (which fails the opening, left where it is), a
// file it cannot read (likewise), or starts as a database does.
QString notADatabase(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return {};
    if (!info.isFile())
        return QStringLiteral("file is not a database (not a regular file)");
    if (info.size() == 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (info.size() < fileHeaderSize || file.read(fileHeaderStart.size()) != fileHeaderStart)
        return QStringLiteral("file is not a database");
    return {};
}

// Adds the rows a query reads before it meets a page it cannot read, keyed by the rowid in its
// first column; stops at the first rowid already there (the backward read meets the forward one).
void readUntilError(QSqlDatabase& database, const QString& sql, std::map<qint64, SqlRow>& rows)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        Log::write(QStringLiteral("Reading the damaged database file stopped: ") + errorText(query.lastError(), sql));
        return;
    }
    while (query.next()) {
        const qint64 rowid = query.value(0).toLongLong();
        if (rows.contains(rowid))
            break;
        rows.emplace(rowid, SqlRow::fromRecord(query.record()));
    }
    if (query.lastError().isValid())
        Log::write(QStringLiteral("Reading the damaged database file stopped: ") + errorText(query.lastError(), sql));
    query.finish();
}

QString markText(const QString& path)
{
    QFile mark(DamagedFiles::markPath(path));
    if (!QFileInfo(mark).isFile() || !mark.open(QIODevice::ReadOnly))
        return QStringLiteral("(the mark cannot be read)");
    return QString::fromUtf8(mark.read(4096));
}

} // namespace

DatabaseConnection::DatabaseConnection(PathResolver resolver)
    : resolver_(std::move(resolver))
{
}

DatabaseConnection::~DatabaseConnection()
{
    close();
}

QSqlDatabase& DatabaseConnection::database()
{
    switch (state_) {
    case State::Open:
    case State::Opening: // statements of the setup step
        if (QThread::currentThread() != owner_)
            throw DatabaseException(QStringLiteral("A database connection is used only by the thread that opened it"));
        // Another connection may have found the file damaged since the last statement.
        if (const int generation = DamagedFiles::generation(); generation != damageGeneration_) {
            damageGeneration_ = generation;
            if (DamagedFiles::isDamaged(filePath_))
                onlyRead();
        }
        return database_;
    case State::Failed:
        std::rethrow_exception(failure_);
    case State::Closed:
        break;
    }
    open();
    return database_;
}

void DatabaseConnection::open()
{
    owner_ = QThread::currentThread();
    try {
        try {
            openOnce();
        } catch (const DamagedFile& damaged) {
            Log::write(damaged.reason);
            close();
            salvage();
            setAside();
            openOnce();
        }
    } catch (const DamagedFile& damaged) {
        // Even the new file could not be made, or the file was found damaged earlier in this run
        // and is still open elsewhere.
        Log::write(damaged.reason);
        fail(std::make_exception_ptr(OpeningFailedException(damaged.reason)));
    } catch (const std::exception& error) {
        Log::write(QString::fromUtf8(error.what()));
        fail(std::current_exception());
    }
    state_ = State::Open;
}

void DatabaseConnection::openOnce()
{
    try {
        filePath_ = resolver_();
        if (filePath_.isEmpty())
            throw DatabaseException(QStringLiteral("No folder for the database file"));
        // Read first: a report from now on is noticed at the next statement.
        damageGeneration_ = DamagedFiles::generation();
        // A file found damaged earlier in this run is open elsewhere: it is only read, never moved.
        const bool damagedInThisRun = DamagedFiles::isDamaged(filePath_);
        if (!damagedInThisRun) {
            if (QFileInfo::exists(DamagedFiles::markPath(filePath_)))
                throw DamagedFile {QStringLiteral("The database file was found damaged in an earlier run (") + markText(filePath_)
                    + QStringLiteral("): ") + filePath_};
            if (const QString problem = notADatabase(filePath_); !problem.isEmpty())
                throw DamagedFile {damagedText(problem, filePath_)};
        }
        connectionName_ = QStringLiteral("korumbela_database_%1").arg(++connectionCounter);
        database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        database_.setDatabaseName(filePath_);
        if (!database_.open())
            throw DatabaseException(database_.lastError().text() + QStringLiteral(": ") + filePath_);
        state_ = State::Opening;
        run(QStringLiteral("PRAGMA busy_timeout = 5000;"), {}).finish();
        // SQLite opens a file that the system will not let it write (no permission, made immutable,
        // a read-only mount) for reading only, without a word: every write would fail.
        openedForReadingOnly_ = sqliteOpenedForReadingOnly();
        if (openedForReadingOnly_)
            DamagedFiles::reportCannotWrite(
                filePath_, QStringLiteral("The database file cannot be written (it opened only for reading): ") + filePath_);
        if (damagedInThisRun)
            onlyRead();
        if (admissionCheck_)
            admissionCheck_();
        if (!openedForReadingOnly_) {
            run(QStringLiteral("PRAGMA journal_mode = WAL;"), {}).finish();
            run(QStringLiteral("PRAGMA synchronous = NORMAL;"), {}).finish();
        }
    } catch (const OpeningFailedException&) {
        throw;
    } catch (const SqliteException& error) {
        if (error.isDamagedFile())
            throw DamagedFile {damagedText(error.message(), filePath_)};
        throw OpeningFailedException(openingFailed + error.message() + QStringLiteral(": ") + filePath_);
    } catch (const std::exception& error) {
        throw OpeningFailedException(openingFailed + QString::fromUtf8(error.what()));
    }
    try {
        if (setupStep_)
            setupStep_();
    } catch (const SqliteException& error) {
        if (error.isDamagedFile())
            throw DamagedFile {damagedText(error.message(), filePath_)};
        throw;
    }
    // The opening itself is short and always ends: a stop reaches the statements after it.
    watchStop();
}

void DatabaseConnection::setAside()
{
    if (DamagedFiles::isDamaged(filePath_))
        throw OpeningFailedException(QStringLiteral("The damaged database file is still open in this run: ") + filePath_);
    // The journal files belong to the damaged file: left in place, SQLite would read them into the new one.
    const QStringList journals {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    const QString target = regular_file::setAsideName(filePath_, journals);
    bool moved = false;
    for (const QString& suffix : journals + QStringList {QString()}) {
        const QString from = filePath_ + suffix;
        // exists() is false for a dangling link; a pipe in the file's place counts.
        if (!QFileInfo(from).exists() && !QFileInfo(from).isSymLink())
            continue;
        if (!QFile::rename(from, target + suffix))
            throw OpeningFailedException(QStringLiteral("The damaged database file could not be moved aside: ") + from);
        moved = true;
    }
    // Removed only once the file is aside: a run cut off in between moves it the next time.
    const QString mark = DamagedFiles::markPath(filePath_);
    if (QFileInfo(mark).exists() && !QFile::remove(mark))
        throw OpeningFailedException(QStringLiteral("The mark of the damaged database file could not be removed: ") + mark);
    if (!moved)
        return;
    movedAsideTo_ = target;
    Log::write(QStringLiteral("The damaged database file was moved aside to ") + target + QStringLiteral("; a new one is made"));
}

void DatabaseConnection::salvage()
{
    // Only a file SQLite can read: never a pipe, nor one that something else was written over.
    if (!salvageStep_ || DamagedFiles::isDamaged(filePath_) || !QFileInfo(filePath_).isFile()
        || !notADatabase(filePath_).isEmpty())
        return;
    try {
        salvageStep_(filePath_);
    } catch (const std::exception& error) {
        // It is moved aside all the same, nothing deleted: a new file is what the program needs.
        Log::write(QStringLiteral("What could be read of the damaged database file could not be kept: ")
            + QString::fromUtf8(error.what()));
    }
}

std::vector<SqlRow> DatabaseConnection::readableRowsOf(const QString& path, const QString& table)
{
    const QString name = QStringLiteral("korumbela_damaged_read_%1").arg(++connectionCounter);
    std::map<qint64, SqlRow> rows;
    QString failure;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            // A file cut short (shorter than its header says) reads as damaged from its first page
            // on; so told, SQLite reads the pages that are there. The connection only reads.
            QSqlQuery(database).exec(QStringLiteral("PRAGMA writable_schema = ON;"));
            // The table name is the program's own; no value of outside input goes into the text.
            const QString select = QStringLiteral("SELECT rowid AS damaged_read_rowid, * FROM \"") + table
                + QStringLiteral("\" ORDER BY rowid ");
            readUntilError(database, select + QStringLiteral("ASC;"), rows);
            readUntilError(database, select + QStringLiteral("DESC;"), rows);
            database.close();
        } else {
            failure = database.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw DatabaseException(failure + QStringLiteral(": ") + path);
    std::vector<SqlRow> ordered;
    for (auto& [rowid, row] : rows)
        ordered.push_back(std::move(row));
    return ordered;
}

sqlite3* DatabaseConnection::handle() const
{
    if (!database_.isOpen())
        return nullptr;
    const QVariant handle = database_.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool DatabaseConnection::sqliteOpenedForReadingOnly()
{
    sqlite3* const connection = handle();
    return connection && sqlite3_db_readonly(connection, "main") == 1;
}

void DatabaseConnection::stopOn(std::shared_ptr<StopRequest> stop)
{
    unwatchStop();
    stop_ = std::move(stop);
    watchStop();
}

bool DatabaseConnection::stopRequested() const
{
    return stop_ && stop_->requested();
}

void DatabaseConnection::watchStop()
{
    sqlite3* const connection = handle();
    if (!stop_ || !connection || stopListener_ != 0)
        return;
    // Asked at every step of a statement: one that starts after the request ends at its first.
    sqlite3_progress_handler(
        connection, 1,
        [](void* self) {
            const auto* ours = static_cast<const DatabaseConnection*>(self);
            return ours->stopRequested() && !ours->endingTransaction_ ? 1 : 0;
        },
        this);
    // One busy inside a single long step (the check of every page) is told at once.
    stopListener_ = stop_->listen([connection] { sqlite3_interrupt(connection); });
}

void DatabaseConnection::unwatchStop()
{
    if (stopListener_ == 0)
        return;
    // Before the handle goes: the listener may be interrupting it right now.
    stop_->unlisten(stopListener_);
    stopListener_ = 0;
    if (sqlite3* const connection = handle())
        sqlite3_progress_handler(connection, 0, nullptr, nullptr);
}

void DatabaseConnection::commit()
{
    endTransaction(QStringLiteral("COMMIT;"));
}

void DatabaseConnection::rollBack()
{
    endTransaction(QStringLiteral("ROLLBACK;"));
}

void DatabaseConnection::endTransaction(const QString& sql)
{
    endingTransaction_ = true;
    try {
        execute(sql);
    } catch (...) {
        endingTransaction_ = false;
        throw;
    }
    endingTransaction_ = false;
}

void DatabaseConnection::onlyRead()
{
    if (readOnly_)
        return;
    readOnly_ = true;
    QSqlQuery query(database_);
    if (!query.exec(QStringLiteral("PRAGMA query_only = 1;")))
        Log::write(QStringLiteral("The damaged database file could not be made read-only: ") + query.lastError().text());
    query.finish();
}

QSqlQuery DatabaseConnection::run(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwError(query.lastError(), sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        throwError(error, sql);
    }
    return query;
}

void DatabaseConnection::throwError(const QSqlError& error, const QString& sql)
{
    SqliteException exception(errorText(error, sql), error.nativeErrorCode().toInt());
    // While the file opens, open() moves a damaged file aside; once it is open, other connections
    // may be reading it, so it is only marked.
    // Every connection to the file, this one included, only reads from its next statement on.
    if (state_ == State::Open && exception.isDamagedFile())
        DamagedFiles::report(filePath_, damagedText(exception.message(), filePath_));
    // A connection of a damaged file refuses writes by our own choice; that is told as damage.
    else if (state_ != State::Closed && !readOnly_ && exception.refusesWrites()) {
        DamagedFiles::reportCannotWrite(filePath_,
            QStringLiteral("The database file cannot be written: ") + exception.message() + QStringLiteral(": ") + filePath_);
        // Counted with the other files the disk refused (a content refresh says which way); told
        // as the database's own trouble.
        const int code = exception.code();
        const WriteOutcome::Cause cause = code == SQLITE_FULL ? WriteOutcome::Cause::diskFull
            : code == SQLITE_IOERR                            ? WriteOutcome::Cause::other
                                                              : WriteOutcome::Cause::readOnlyFile;
        WriteRefusals::report(filePath_, {cause, exception.message()}, true);
    }
    throw exception;
}

DatabaseConnection::PageCheck DatabaseConnection::checkForDamage()
{
    std::vector<SqlRow> rows;
    try {
        rows = select(QStringLiteral("PRAGMA quick_check;"));
    } catch (const SqliteException& error) {
        // A page the check cannot even read; reported on the way.
        if (error.isDamagedFile() && state_ == State::Open)
            return PageCheck::damaged;
        if (error.wasInterrupted() && stopRequested())
            return PageCheck::stopped;
        throw;
    }
    // Cut off inside its walk, the check may not have seen every page it would count as used.
    if (stopRequested())
        return PageCheck::stopped;
    const QString first = rows.empty() ? QString() : rows.front().value(QStringLiteral("quick_check")).toString();
    if (rows.size() == 1 && first == QLatin1String("ok"))
        return PageCheck::sound;
    DamagedFiles::report(filePath_, damagedText(QStringLiteral("the check found: ") + first, filePath_));
    return PageCheck::damaged;
}

void DatabaseConnection::fail(std::exception_ptr error)
{
    close();
    failure_ = std::move(error);
    state_ = State::Failed;
    std::rethrow_exception(failure_);
}

void DatabaseConnection::close()
{
    if (connectionName_.isEmpty())
        return;
    unwatchStop();
    database_.close();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    connectionName_.clear();
    if (state_ != State::Failed)
        state_ = State::Closed;
}

int DatabaseConnection::execute(const QString& sql, const QVariantList& values)
{
    database();
    QSqlQuery query = run(sql, values);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

qint64 DatabaseConnection::insert(const QString& sql, const QVariantList& values)
{
    database();
    QSqlQuery query = run(sql, values);
    const qint64 rowid = query.lastInsertId().toLongLong();
    query.finish();
    return rowid;
}

std::vector<SqlRow> DatabaseConnection::select(const QString& sql, const QVariantList& values)
{
    database();
    QSqlQuery query = run(sql, values);
    std::vector<SqlRow> rows;
    while (query.next())
        rows.push_back(SqlRow::fromRecord(query.record()));
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        throwError(error, sql);
    return rows;
}

} // namespace db
