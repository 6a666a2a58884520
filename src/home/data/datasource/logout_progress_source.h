#pragma once

#include "core/database/tables/user_progress_table.h"

#include <QList>

// What the logout needs of the local progress store: every row, to upload it, and the deletion
// of every row once the server has ended the session. Both may throw on a database failure.
class LogoutProgressSource {
public:
    virtual ~LogoutProgressSource() = default;

    // Every progress row of every course language, in insertion order.
    virtual QList<UserProgressTableData> allProgressRows() = 0;
    // Deletes every progress row of every course language; the number of rows deleted.
    virtual int deleteAllProgress() = 0;
};
