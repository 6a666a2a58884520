#include "core/database/database_errors.h"

#include <sqlite3.h>

namespace db {

DatabaseException::DatabaseException(const QString& message)
    : message_(message)
    , utf8_(message.toUtf8())
{
}

bool SqliteException::refusesWrites() const
{
    switch (code()) {
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_PERM:
        return true;
    case SQLITE_IOERR:
        // A read that fails is a damaged disk rather than one that refuses writes.
        return code_ == SQLITE_IOERR_WRITE || code_ == SQLITE_IOERR_FSYNC || code_ == SQLITE_IOERR_DIR_FSYNC
            || code_ == SQLITE_IOERR_TRUNCATE;
    default:
        return false;
    }
}

bool SqliteException::wasInterrupted() const
{
    return code() == SQLITE_INTERRUPT;
}

} // namespace db
