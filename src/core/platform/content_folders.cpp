#include "core/platform/content_folders.h"

#include <QDir>
#include <QStandardPaths>

ContentFolders::ContentFolders()
    : support_(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
    , downloads_(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
{
    QDir().mkpath(support_);
}

ContentFolders::ContentFolders(const QString& root)
    : support_(root + QStringLiteral("/support"))
    , downloads_(root + QStringLiteral("/downloads"))
{
    QDir().mkpath(support_);
    QDir().mkpath(downloads_);
}
