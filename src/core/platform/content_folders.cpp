#include "core/platform/content_folders.h"

#include <QDir>
#include <QStandardPaths>

ContentFolders::ContentFolders()
    : support_(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
    , downloads_(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
{
    QDir().mkpath(support_);
}

// Made absolute and clean: a content path never carries a ".." part (see contentFilePath).
ContentFolders::ContentFolders(const QString& root)
    : support_(QDir::cleanPath(QDir(root).absolutePath() + QStringLiteral("/support")))
    , downloads_(QDir::cleanPath(QDir(root).absolutePath() + QStringLiteral("/downloads")))
{
    QDir().mkpath(support_);
    QDir().mkpath(downloads_);
}
