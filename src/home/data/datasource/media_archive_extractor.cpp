#include "home/data/datasource/media_archive_extractor.h"

#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/stop_request.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

class ExtractionError : public std::runtime_error {
public:
    explicit ExtractionError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Where the work folders of unpackings into a target lie: beside it, with a name no archive's
// folder can take.
QString workFolderPrefixOf(const QString& targetFolder)
{
    const QFileInfo target(QDir::cleanPath(targetFolder));
    return target.path() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".unpacking-");
}

// The folder itself or something below it.
bool isInside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

// Creates the folders of `relativeFolder` below the target one at a time and returns the
// resolved folder. A folder that exists already (possibly a link) must resolve inside the target:
// a link left in the target must not lead the archive somewhere else.
QString makeFolderInside(const QString& canonicalTarget, const QString& relativeFolder)
{
    QString current = canonicalTarget;
    for (const QString& part : relativeFolder.split(u'/', Qt::SkipEmptyParts)) {
        const QString next = current + u'/' + part;
        const QFileInfo info(next);
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            if (canonical.isEmpty() || !isInside(canonical, canonicalTarget) || !QFileInfo(canonical).isDir())
                throw ExtractionError(QStringLiteral("The folder ") + next + QStringLiteral(" is not a folder inside ")
                    + canonicalTarget);
            current = canonical;
        } else {
            if (!QDir().mkdir(next))
                throw ExtractionError(QStringLiteral("Cannot create the folder ") + next);
            current = next;
        }
    }
    return current;
}

class Extraction {
public:
    Extraction(QuaZip& zip, const QString& target, qint64 maxTotalBytes, const StopRequest* stop)
        : zip_(zip)
        , target_(target)
        , maxTotalBytes_(maxTotalBytes)
        , stop_(stop)
    {
    }

    void run()
    {
        if (!QDir().mkpath(target_))
            throw ExtractionError(QStringLiteral("Cannot create the folder ") + target_);
        canonicalTarget_ = QFileInfo(target_).canonicalFilePath();
        if (canonicalTarget_.isEmpty())
            throw ExtractionError(QStringLiteral("Cannot resolve the folder ") + target_);
        // Each file is written in a folder of our own beside the target and renamed into place
        // when whole: no entry can name a file there, so no entry can clobber another's
        // unfinished copy (an entry "x.part" and an entry "x" are two recordings).
        MediaArchiveExtractor::sweepWorkFolders(canonicalTarget_);
        work_.emplace(workFolderPrefixOf(canonicalTarget_) + QStringLiteral("XXXXXX"));
        if (!work_->isValid())
            throw ExtractionError(QStringLiteral("Cannot create a work folder beside ") + target_ + QStringLiteral(": ")
                + work_->errorString());
        for (bool more = zip_.goToFirstFile(); more; more = zip_.goToNextFile())
            extractCurrent();
        if (zip_.getZipError() != UNZ_OK)
            throw ExtractionError(QStringLiteral("The archive cannot be read (error %1)").arg(zip_.getZipError()));
    }

private:
    void extractCurrent()
    {
        QuaZipFileInfo64 info;
        if (!zip_.getCurrentFileInfo(&info))
            throw ExtractionError(QStringLiteral("An entry of the archive cannot be read (error %1)").arg(zip_.getZipError()));
        QString reason = MediaArchiveExtractor::rejectionOf(info.name);
        if (reason.isEmpty() && info.isSymbolicLink())
            reason = QStringLiteral("it is a symbolic link");
        if (!reason.isEmpty()) {
            Log::write(QStringLiteral("Skipped archive entry \"") + info.name + QStringLiteral("\": ") + reason);
            return;
        }
        const QString relative = QDir::cleanPath(info.name);
        if (relative == QStringLiteral("."))
            return; // "./" and the like
        if (info.name.endsWith(u'/')) {
            makeFolderInside(canonicalTarget_, relative);
            return;
        }
        if (quint64(maxTotalBytes_ - written_) < info.uncompressedSize)
            throw tooLarge();
        const QFileInfo relativeInfo(relative);
        const QString folder = makeFolderInside(canonicalTarget_, relativeInfo.path() == QStringLiteral(".") ? QString() : relativeInfo.path());
        writeFile(info.name, folder + u'/' + relativeInfo.fileName());
    }

    ExtractionError tooLarge() const
    {
        return ExtractionError(QStringLiteral("The archive unpacks to more than %1 bytes").arg(maxTotalBytes_));
    }

    void writeFile(const QString& entryName, const QString& destination)
    {
        QuaZipFile source(&zip_);
        if (!source.open(QIODevice::ReadOnly))
            throw ExtractionError(QStringLiteral("Cannot read the entry ") + entryName);
        // Written in the work folder and renamed into place when whole. Not synced one by one:
        // a course has thousands; the content refresh's failure view tells a disk without room.
        CheckedFileWrite part(destination, CheckedFileWrite::Options().toldByItsCaller().unsynced().scratchIn(work_->path()));
        if (!part.open())
            throw ExtractionError(QStringLiteral("Cannot write ") + part.outcome().error);
        char buffer[64 * 1024];
        for (;;) {
            if (stop_ && stop_->requested())
                throw ExtractionError(QStringLiteral("The unpacking was stopped"));
            const qint64 count = source.read(buffer, sizeof buffer);
            if (count < 0)
                throw ExtractionError(QStringLiteral("The entry ") + entryName + QStringLiteral(" is damaged"));
            if (count == 0)
                break;
            // The sizes in the archive's directory may lie; the bytes themselves are counted.
            written_ += count;
            if (written_ > maxTotalBytes_)
                throw tooLarge();
            if (!part.write(QByteArrayView(buffer, count)))
                throw ExtractionError(QStringLiteral("Cannot write ") + part.outcome().error);
        }
        source.close(); // checks the CRC
        if (source.getZipError() != UNZ_OK)
            throw ExtractionError(QStringLiteral("The entry ") + entryName + QStringLiteral(" is damaged"));
        if (const WriteOutcome written = part.commit(); !written.newComplete())
            throw ExtractionError(QStringLiteral("Cannot write ") + written.error);
    }

    QuaZip& zip_;
    QString target_;
    QString canonicalTarget_;
    qint64 maxTotalBytes_;
    qint64 written_ = 0;
    const StopRequest* stop_;
    std::optional<QTemporaryDir> work_;
};

} // namespace

QString MediaArchiveExtractor::rejectionOf(const QString& entryName)
{
    if (entryName.isEmpty())
        return QStringLiteral("it has no name");
    if (entryName.contains(u'\\'))
        return QStringLiteral("it contains a backslash");
    if (entryName.startsWith(u'/'))
        return QStringLiteral("it is an absolute path");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(entryName).hasMatch())
        return QStringLiteral("it names a drive");
    if (entryName.contains(u':'))
        return QStringLiteral("it contains a ':'");
    if (entryName.contains(QChar(u'\0')))
        return QStringLiteral("it contains a NUL character");
    const QStringList parts = entryName.split(u'/');
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("it climbs out with \"..\"");
    return {};
}

void MediaArchiveExtractor::sweepWorkFolders(const QString& targetFolder)
{
    const QFileInfo prefix(workFolderPrefixOf(targetFolder));
    // Real folders only: a link of that name is not ours to follow.
    const QFileInfoList beside = QDir(prefix.path()).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : beside) {
        if (!folder.fileName().startsWith(prefix.fileName()))
            continue;
        if (QDir(folder.filePath()).removeRecursively())
            Log::write(QStringLiteral("Removed what an unpacking that was cut off left: ") + folder.filePath());
        else
            Log::write(QStringLiteral("Cannot remove what an unpacking that was cut off left: ") + folder.filePath());
    }
}

bool MediaArchiveExtractor::extract(const QString& archivePath, const QString& targetFolder, const StopRequest* stop) const
{
    Log::write(QStringLiteral("\nzipFilePath - ") + archivePath);
    Log::write(QStringLiteral("\nextractedDataPath - ") + targetFolder);
    Log::write(QStringLiteral("\nisPasswordApplicable - false"));
    try {
        if (!QFileInfo(archivePath).isFile())
            throw ExtractionError(QStringLiteral("The archive ") + archivePath + QStringLiteral(" does not exist"));
        QuaZip zip(archivePath);
        if (!zip.open(QuaZip::mdUnzip))
            throw ExtractionError(QStringLiteral("The archive ") + archivePath
                + QStringLiteral(" cannot be opened (error %1)").arg(zip.getZipError()));
        Extraction(zip, targetFolder, maxTotalBytes_, stop).run();
        zip.close();
        return true;
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        Log::write(text);
        Log::write(QStringLiteral("Exception accur in extracting media ") + text);
        return false;
    }
}
