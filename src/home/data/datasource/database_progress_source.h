#pragma once

#include "home/data/datasource/logout_progress_source.h"

class HomeRemoteDatasource;

// The progress of the local database (the UI thread's database object) and the pending progress
// files beside it in the application-support folder.
class DatabaseProgressSource final : public LogoutProgressSource {
public:
    explicit DatabaseProgressSource(HomeRemoteDatasource& database)
        : database_(database)
    {
    }

    // In insertion order.
    QList<UserProgressTableData> progressRowsToUpload(std::optional<qint64> learner) override;
    void markOnServer(const QList<UserProgressTableData>& rows) override;
    int deleteUploadedRows(const QList<UserProgressTableData>& rows) override;
    int setAsideAllProgress(std::optional<qint64> userId) override;
    QList<UserProgressTableData> pendingProgress(qint64 userId) override;
    void removeUploadedPending(qint64 userId, const QList<UserProgressTableData>& rows) override;

private:
    HomeRemoteDatasource& database_;
};
