#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace db {

// Every failure of the database layer; the message is meant for the log.
class DatabaseException : public std::exception {
public:
    explicit DatabaseException(const QString& message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// An insert or update refused by the integrity report before any statement ran.
class InvalidDataException : public DatabaseException {
    using DatabaseException::DatabaseException;
};

// The row reader met NULL in a NOT NULL column.
class UnexpectedNullException : public DatabaseException {
    using DatabaseException::DatabaseException;
};

// SQLite refused a statement; the message carries SQLite's own text.
class SqliteException : public DatabaseException {
public:
    // code: SQLite's result code (0 when not known).
    explicit SqliteException(const QString& message, int code = 0)
        : DatabaseException(message)
        , code_(code)
    {
    }
    // SQLite's primary result code, such as 11 (the file is malformed) or 26 (not a database).
    int code() const { return code_ & 0xff; }
    // The database file is damaged: a page is ("database disk image is malformed"), or its header
    // is ("file is not a database", as when anything else has been written over its start).
    bool isDamagedFile() const { return code() == 11 || code() == 26; }
    // The file takes no writes: it opened only for reading (no permission, made immutable, a
    // read-only mount), the disk is full, or a write to the disk failed.
    bool refusesWrites() const;
    // The statement was interrupted: the work it belongs to was asked to stop.
    bool wasInterrupted() const;

private:
    int code_;
};

// The database file could not be opened; every later statement on that connection fails alike.
// The message says why.
class OpeningFailedException : public DatabaseException {
    using DatabaseException::DatabaseException;
};

// The file was written by a newer version of the program (a higher schema version): it is refused,
// and left exactly as it is.
class NewerSchemaException : public OpeningFailedException {
    using OpeningFailedException::OpeningFailedException;
};

} // namespace db
