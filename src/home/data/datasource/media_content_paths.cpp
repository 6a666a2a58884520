/*
 * Builds the paths of a course language's archive and unpacked content below the support folder,
 * or gives nothing for an unknown language or an empty folder.
 */
#include "home/data/datasource/media_content_paths.h"

#include "core/util/content_file.h"

std::optional<MediaContentPaths> MediaContentPaths::of(const QString& supportFolder, const QString& courseLanguageCode)
{
    if (!isKnownCourseLanguage(courseLanguageCode) || supportFolder.isEmpty())
        return std::nullopt;
    const QString code = courseLanguageCode.toUpper();
    QString root = supportFolder;
    // Avoids doubled slashes in the joined paths: "/data//" becomes "/data".
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    const QString dataName = QStringLiteral("Korumbela-Data(") + code + u')';
    return MediaContentPaths {
        .archivePath = root + QStringLiteral("/Korumbela/") + code + u'/' + dataName + QStringLiteral(".zip"),
        .extractedDataPath
        = root + QStringLiteral("/Korumbela/KorumbelaContent/(") + code + QStringLiteral(")/") + dataName + u'/',
    };
}
