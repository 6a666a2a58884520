#pragma once

#include <QString>

class StopRequest;

// Unpacks a media archive into a folder with our own loop over the entries (never QuaZip's
// JlCompress helpers, which follow symlink entries out of the folder).
//
// An entry is skipped, with a log line, when its name is absolute, has a drive letter, a
// backslash, a ':' or a ".." part, or when it is a symbolic link; every other entry is resolved
// inside the folder (also through links already in the folder), written in a work folder beside
// the target (where no entry can reach) and renamed over any file of the same name. The archive's
// folder structure is kept.
class MediaArchiveExtractor {
public:
    // Far above any course's recordings; a larger archive is refused as a whole.
    static constexpr qint64 kDefaultMaxTotalBytes = qint64(4) * 1024 * 1024 * 1024;

    explicit MediaArchiveExtractor(qint64 maxTotalBytes = kDefaultMaxTotalBytes)
        : maxTotalBytes_(maxTotalBytes)
    {
    }

    // True when every acceptable entry was written. A missing or damaged archive, a write
    // failure, an archive larger than the limit or a stop requested (checked between blocks) gives
    // false and a log line; whole files written before the failure stay.
    bool extract(const QString& archivePath, const QString& targetFolder, const StopRequest* stop = nullptr) const;

    // Why an entry name is refused, or an empty text for an acceptable name.
    static QString rejectionOf(const QString& entryName);

    // Removes the work folders that unpackings into this target left when they were cut off
    // (a run killed halfway leaves one, with all it had unpacked). Every unpacking does it first.
    static void sweepWorkFolders(const QString& targetFolder);

private:
    qint64 maxTotalBytes_;
};
