#pragma once

#include <QString>

#include <optional>

// Where the media archive of a course language is downloaded and unpacked, below the
// application-support folder:
//   Korumbela/<CODE>/Korumbela-Data(<CODE>).zip
//   Korumbela/KorumbelaContent/(<CODE>)/Korumbela-Data(<CODE>)/
// The code takes part in a path only when it is one of the seven course languages; it is used in
// upper case, as the content readers build their folders.
struct MediaContentPaths {
    QString archivePath;
    QString extractedDataPath;

    // Nothing for an unknown code (or an empty support folder).
    static std::optional<MediaContentPaths> of(const QString& supportFolder, const QString& courseLanguageCode);
};
