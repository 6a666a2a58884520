#include "core/database/database_errors.h"

namespace db {

DatabaseException::DatabaseException(const QString& message)
    : message_(message)
    , utf8_(message.toUtf8())
{
}

} // namespace db
