#include "core/database/database_connection.h"

#include "core/database/database_errors.h"
#include "core/platform/log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>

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

QSqlQuery prepared(QSqlDatabase& database, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw SqliteException(errorText(query.lastError(), sql), query.lastError().nativeErrorCode().toInt());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        throw SqliteException(errorText(error, sql), error.nativeErrorCode().toInt());
    }
    return query;
}

// A file found damaged while it opened; open() moves it aside and tries once more.
struct DamagedFile {
    QString reason;
};

QString damagedText(const SqliteException& error, const QString& path)
{
    return QStringLiteral("The database file is damaged: ") + error.message() + QStringLiteral(": ") + path;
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
            setAside();
            openOnce();
        }
    } catch (const DamagedFile& damaged) {
        // Even the new file could not be made.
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
        connectionName_ = QStringLiteral("korumbela_database_%1").arg(++connectionCounter);
        database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        database_.setDatabaseName(filePath_);
        if (!database_.open())
            throw DatabaseException(database_.lastError().text() + QStringLiteral(": ") + filePath_);
        state_ = State::Opening;
        prepared(database_, QStringLiteral("PRAGMA busy_timeout = 5000;"), {}).finish();
        if (admissionCheck_)
            admissionCheck_();
        prepared(database_, QStringLiteral("PRAGMA journal_mode = WAL;"), {}).finish();
        prepared(database_, QStringLiteral("PRAGMA synchronous = NORMAL;"), {}).finish();
    } catch (const OpeningFailedException&) {
        throw;
    } catch (const SqliteException& error) {
        if (error.isDamagedFile())
            throw DamagedFile {damagedText(error, filePath_)};
        throw OpeningFailedException(openingFailed + error.message() + QStringLiteral(": ") + filePath_);
    } catch (const std::exception& error) {
        throw OpeningFailedException(openingFailed + QString::fromUtf8(error.what()));
    }
    try {
        if (setupStep_)
            setupStep_();
    } catch (const SqliteException& error) {
        if (error.isDamagedFile())
            throw DamagedFile {damagedText(error, filePath_)};
        throw;
    }
}

void DatabaseConnection::setAside()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = filePath_ + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral("-wal")); ++n)
        target = filePath_ + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    // The journal files belong to the damaged file: left in place, SQLite would read them into the new one.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal"), QString()}) {
        const QString from = filePath_ + suffix;
        if (QFileInfo::exists(from) && !QFile::rename(from, target + suffix))
            throw OpeningFailedException(QStringLiteral("The damaged database file could not be moved aside: ") + from);
    }
    movedAsideTo_ = target;
    Log::write(QStringLiteral("The damaged database file was moved aside to ") + target + QStringLiteral("; a new one is made"));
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
    database_.close();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    connectionName_.clear();
    if (state_ != State::Failed)
        state_ = State::Closed;
}

int DatabaseConnection::execute(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = prepared(database(), sql, values);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

qint64 DatabaseConnection::insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = prepared(database(), sql, values);
    const qint64 rowid = query.lastInsertId().toLongLong();
    query.finish();
    return rowid;
}

std::vector<SqlRow> DatabaseConnection::select(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = prepared(database(), sql, values);
    std::vector<SqlRow> rows;
    while (query.next())
        rows.push_back(SqlRow::fromRecord(query.record()));
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        throw SqliteException(errorText(error, sql), error.nativeErrorCode().toInt());
    return rows;
}

} // namespace db
