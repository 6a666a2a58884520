#pragma once

#include "core/database/row_values.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;
class QThread;
class StopRequest;
struct sqlite3;

namespace db {

// A lazily opened connection to one SQLite file, used by the one thread that opened it.
// Nothing is opened when it is made; the first statement opens the file (creating it when
// missing), sets a 5 s busy timeout, runs the admission check (which may refuse the file before
// anything is written to it), sets WAL and synchronous=NORMAL (a background job writes on its own
// connection while screens read), then runs the setup step (the schema check).
// A file that turns out damaged while it opens (a damaged page, a header that something else was
// written over: "file is not a database", anything but an empty file that does not start as a
// database does, or a file marked damaged by an earlier run) is moved aside under a new name beside
// it (nothing is deleted) and a new file is made in its place; a file that cannot be opened at all
// (a folder in its place, no permission) stays where it is and fails the opening.
// Before a damaged file that still begins as a database is moved aside, the salvage step may read
// what it can of it (readableRowsOf).
// A file found damaged once it is open (a statement meets a damaged page) is reported to
// DamagedFiles: it stays where it is, the connection and every other one to it only read from then
// on, and the next start moves it aside.
// A file that takes no writes (SQLite opened it only for reading, as it does when the system
// refuses to open it for writing; or a write fails: a full disk) is reported to DamagedFiles too,
// and stays in use for reading.
// A failed opening is final: every later statement fails with the same error, whose message
// says why.
// A connection of work that its owner may stop (stopOn) ends the statement it runs as soon as the
// stop is requested, and runs none after it but a rollback: what the work wrote is undone, and it
// is not waited for beyond one step.
class DatabaseConnection {
public:
    // Gives the path of the file to open; throws (any exception) when it cannot.
    using PathResolver = std::function<QString()>;

    explicit DatabaseConnection(PathResolver resolver);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // Runs once, right after the file is opened and before anything is written to it; throws to
    // refuse the file.
    void setAdmissionCheck(std::function<void()> check) { admissionCheck_ = std::move(check); }
    // Runs once, right after the file is opened, before the statement that opened it.
    void setSetupStep(std::function<void()> step) { setupStep_ = std::move(step); }
    // Runs with the path of a damaged file that begins as a database, before the opening moves it
    // aside; what it throws is logged and the file is moved all the same.
    void setSalvageStep(std::function<void(const QString& damagedPath)> step) { salvageStep_ = std::move(step); }

    // The rows of a table of a database file that may be damaged, as many as can be read: from the
    // first row on until a damaged page stops the reading, then from the last one back, in rowid
    // order. The file is opened only to read; nothing is written to it. Throws DatabaseException
    // when it cannot be opened.
    static std::vector<SqlRow> readableRowsOf(const QString& path, const QString& table);

    // The open Qt connection; opens it on first use.
    QSqlDatabase& database();
    bool isOpen() const { return state_ == State::Open || state_ == State::Opening; }
    bool hasFailed() const { return state_ == State::Failed; }
    // The file opened (empty before the opening).
    const QString& filePath() const { return filePath_; }
    // Where a damaged file was moved by the opening; empty when none was.
    const QString& movedAsideTo() const { return movedAsideTo_; }

    // One statement with bound values; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& values = {});
    // One insert with bound values; returns the new row's rowid.
    qint64 insert(const QString& sql, const QVariantList& values = {});
    // One query with bound values; returns every result row.
    std::vector<SqlRow> select(const QString& sql, const QVariantList& values = {});

    // Throws the SqliteException of a failed statement of this connection (the SQL text goes into
    // the message, so it must carry no values). Every failed statement passes here: a damaged file
    // is reported.
    [[noreturn]] void throwError(const QSqlError& error, const QString& sql);
    // Whether the connection only reads, the file having been found damaged.
    bool onlyReads() const { return readOnly_; }
    // Whether SQLite opened the file only for reading: the system would not let it write.
    bool openedForReadingOnly() const { return openedForReadingOnly_; }
    // From now on a request of the stop interrupts the statement that runs (or is about to), and
    // every later one but the end of a transaction: they fail with a SqliteException that
    // wasInterrupted(). Set by the thread that uses the connection.
    void stopOn(std::shared_ptr<StopRequest> stop);
    // Whether the stop the connection is given was requested.
    bool stopRequested() const;
    // End the open transaction, even once a stop was requested: a commit under way is one step,
    // and what a stopped job wrote is undone.
    void commit();
    void rollBack();

    enum class PageCheck { sound, damaged, stopped };
    // SQLite's quick check of every page (seconds on a large file). A problem found is reported as
    // a damaged file. A check that was stopped tells nothing (what it read may be incomplete).
    PageCheck checkForDamage();

private:
    enum class State { Closed, Opening, Open, Failed };

    void open();
    void openOnce();
    void setAside();
    void salvage();
    void onlyRead();
    bool sqliteOpenedForReadingOnly();
    // SQLite's own handle of the open connection; null when there is none.
    sqlite3* handle() const;
    void watchStop();
    void unwatchStop();
    // Runs the statement that ends a transaction, which a stop does not cut short.
    void endTransaction(const QString& sql);
    QSqlQuery run(const QString& sql, const QVariantList& values);
    void close();
    [[noreturn]] void fail(std::exception_ptr error);

    PathResolver resolver_;
    std::function<void()> admissionCheck_;
    std::function<void()> setupStep_;
    std::function<void(const QString&)> salvageStep_;
    State state_ = State::Closed;
    std::exception_ptr failure_;
    QString connectionName_;
    QString filePath_;
    QString movedAsideTo_;
    int damageGeneration_ = 0;
    bool readOnly_ = false;
    bool openedForReadingOnly_ = false;
    QSqlDatabase database_;
    QThread* owner_ = nullptr;
    std::shared_ptr<StopRequest> stop_;
    // The listener of the stop while the connection is open (0: none).
    int stopListener_ = 0;
    bool endingTransaction_ = false;
};

} // namespace db
