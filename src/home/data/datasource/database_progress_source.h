#pragma once

#include "home/data/datasource/logout_progress_source.h"

// The logout's access to the progress rows of the local database: the calling thread's instance
// of the database (the UI thread's shared one), taken at each use.
class DatabaseProgressSource final : public LogoutProgressSource {
public:
    // In insertion order.
    QList<UserProgressTableData> allProgressRows() override;
    int deleteAllProgress() override;
};
