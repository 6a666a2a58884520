#include "home/data/datasource/downloader.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/loggable_address.h"
#include "home/data/datasource/media_archive_downloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

// How far " (n)" goes before a download gives up on a name.
constexpr int maxNumberedNames = 1000;

bool isForbiddenInFileName(QChar c)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c);
}

bool isTrimmed(QChar c)
{
    return c.isSpace() || c == u'.';
}

// Names Windows keeps for devices, whatever follows their first dot ("nul.txt" is NUL too).
bool isDeviceName(const QString& name)
{
    static const QStringList devices = [] {
        QStringList names {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL"),
            QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        for (int n = 0; n <= 9; ++n)
            names << QStringLiteral("COM%1").arg(n) << QStringLiteral("LPT%1").arg(n);
        return names;
    }();
    QString base = name.section(u'.', 0, 0);
    while (!base.isEmpty() && base.back().isSpace())
        base.chop(1);
    return devices.contains(base, Qt::CaseInsensitive);
}

} // namespace

Downloader::Downloader(QObject* parent)
    : QObject(parent)
{
}

Downloader::~Downloader() = default;

QString Downloader::certificateFileName(const QString& learnerName, bool isMasterTest)
{
    QString name = learnerName;
    std::replace_if(name.begin(), name.end(), isForbiddenInFileName, u'_');
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && isTrimmed(name.at(start)))
        ++start;
    while (end > start && isTrimmed(name.at(end - 1)))
        --end;
    name = name.mid(start, end - start);
    const QString kind = isMasterTest ? QStringLiteral("Master Test Certificate") : QStringLiteral("First Test Certificate");
    name = name.isEmpty() ? kind : name + QStringLiteral(" - ") + kind;
    if (isDeviceName(name))
        name.prepend(u'_');
    return name + QStringLiteral(".pdf");
}


QString Downloader::getDownloadPath()
{
    return Platform::current().folders->downloads();
}

void Downloader::downloadFile(const QUrl& url, const QString& fileName, Done done)
{
    const auto fail = [&done](const QString& error) {
        Log::write(QStringLiteral("❌ Download failed: ") + error);
        if (done)
            done(false);
    };
    const QString folder = getDownloadPath();
    if (folder.isEmpty())
        return fail(QStringLiteral("the platform names no downloads folder"));
    // The file goes directly into the downloads folder, whatever the name holds.
    const QString target = QDir::cleanPath(QDir(folder).absoluteFilePath(fileName));
    if (QFileInfo(target).absolutePath() != QDir::cleanPath(QDir(folder).absolutePath()))
        return fail(QStringLiteral("the file name leads out of the downloads folder"));

    auto download = std::make_unique<MediaArchiveDownloader>();
    MediaArchiveDownloader* raw = download.get();
    running_.push_back(std::move(download));
    const QString address = loggableAddress(url);
    // Hidden and of its own until it is whole; it takes its name only then, when it is known which
    // names are free.
    const QString staging = QDir(folder).filePath(QStringLiteral(".%1.%2.download")
                                                      .arg(QFileInfo(target).fileName(),
                                                          QUuid::createUuid().toString(QUuid::WithoutBraces)));
    raw->download(url, staging, {},
        [this, raw, address, folder, target, staging, done = std::move(done)](
            MediaArchiveDownloader::Status status, const QString& error) {
            std::optional<QString> saved;
            if (status == MediaArchiveDownloader::Status::Completed)
                saved = moveToFreeName(staging, folder, QFileInfo(target).fileName());
            if (saved)
                // Into the folder: the file's name carries the learner's.
                Log::write(QStringLiteral("Certificate downloaded from ") + address + QStringLiteral(" into ") + folder);
            else
                Log::write(QStringLiteral("❌ Download failed: ")
                    + (status == MediaArchiveDownloader::Status::Completed ? QStringLiteral("the file cannot be named") : error));
            finished(raw);
            if (done)
                done(saved.has_value());
        });
}

std::optional<QString> Downloader::moveToFreeName(const QString& staging, const QString& folder, const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.chopped(suffix.size() + 1);
    for (int n = 1; n <= maxNumberedNames; ++n) {
        const QString name = n == 1 ? fileName
                                    : QStringLiteral("%1 (%2)").arg(base).arg(n) + (suffix.isEmpty() ? QString() : u'.' + suffix);
        // A rename never replaces a file, so a name taken meanwhile only sends it on to the next.
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path) && QFile::rename(staging, path))
            return path;
    }
    QFile::remove(staging);
    return std::nullopt;
}

void Downloader::finished(MediaArchiveDownloader* download)
{
    const auto found = std::find_if(running_.begin(), running_.end(), [download](const auto& d) { return d.get() == download; });
    if (found == running_.end())
        return;
    // It is still on its way out of its own callback; until it is deleted, this object owns it.
    MediaArchiveDownloader* leaving = found->release();
    leaving->setParent(this);
    leaving->deleteLater();
    running_.erase(found);
}
