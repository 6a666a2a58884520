#include "home/data/datasource/database_progress_source.h"

#include "home/data/datasource/remote_datasource.h"

QList<UserProgressTableData> DatabaseProgressSource::allProgressRows()
{
    const auto& table = database_.userProgressTable();
    const auto rows = database_.select(table, {}, {db::ascending(table.id())});
    return QList<UserProgressTableData>(rows.begin(), rows.end());
}

int DatabaseProgressSource::deleteAllProgress()
{
    return database_.deleteAllProgressAfterLogout();
}
