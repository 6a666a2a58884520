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
    using DatabaseException::DatabaseException;
};

// The database file could not be opened; every later statement on that connection fails alike.
class OpeningFailedException : public DatabaseException {
    using DatabaseException::DatabaseException;
};

} // namespace db
