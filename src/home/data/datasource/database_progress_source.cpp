#include "home/data/datasource/database_progress_source.h"

#include "home/data/datasource/remote_datasource.h"

QList<UserProgressTableData> DatabaseProgressSource::allProgressRows()
{
    HomeRemoteDatasource& database = HomeRemoteDatasource::instance();
    const auto& table = database.userProgressTable();
    const auto rows = database.select(table, {}, {db::ascending(table.id())});
    return QList<UserProgressTableData>(rows.begin(), rows.end());
}

int DatabaseProgressSource::deleteAllProgress()
{
    HomeRemoteDatasource& database = HomeRemoteDatasource::instance();
    return database.deleteWhere(database.userProgressTable());
}
