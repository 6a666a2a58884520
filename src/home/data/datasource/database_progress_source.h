#pragma once

#include "home/data/datasource/logout_progress_source.h"

class HomeRemoteDatasource;

// The logout's access to the progress rows of the local database (the UI thread's database object).
class DatabaseProgressSource final : public LogoutProgressSource {
public:
    explicit DatabaseProgressSource(HomeRemoteDatasource& database)
        : database_(database)
    {
    }

    // In insertion order.
    QList<UserProgressTableData> allProgressRows() override;
    int deleteAllProgress() override;

private:
    HomeRemoteDatasource& database_;
};
