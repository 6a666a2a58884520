#include "home/data/datasource/media_content_paths.h"

#include <QStringList>

std::optional<QString> knownCourseLanguageCode(const QString& courseLanguageCode)
{
    static const QStringList known {QStringLiteral("MR"), QStringLiteral("HI"), QStringLiteral("EN_MR"), QStringLiteral("EN"),
        QStringLiteral("DE"), QStringLiteral("EN_HI"), QStringLiteral("EN_KN")};
    const QString upper = courseLanguageCode.toUpper();
    if (!known.contains(upper))
        return std::nullopt;
    return upper;
}

std::optional<MediaContentPaths> MediaContentPaths::of(const QString& supportFolder, const QString& courseLanguageCode)
{
    const std::optional<QString> code = knownCourseLanguageCode(courseLanguageCode);
    if (!code || supportFolder.isEmpty())
        return std::nullopt;
    QString root = supportFolder;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    const QString dataName = QStringLiteral("Korumbela-Data(") + *code + u')';
    return MediaContentPaths {
        .archivePath = root + QStringLiteral("/Korumbela/") + *code + u'/' + dataName + QStringLiteral(".zip"),
        .extractedDataPath
        = root + QStringLiteral("/Korumbela/KorumbelaContent/(") + *code + QStringLiteral(")/") + dataName + u'/',
    };
}
