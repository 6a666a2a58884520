#pragma once

#include <QString>

// The application-support and downloads folders. A root given at construction replaces both
// (tests, and a run against a throw-away folder).
class ContentFolders {
public:
    ContentFolders();
    explicit ContentFolders(const QString& root);

    QString applicationSupport() const { return support_; }
    QString downloads() const { return downloads_; }

private:
    QString support_;
    QString downloads_;
};
