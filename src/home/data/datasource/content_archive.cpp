#include "home/data/datasource/content_archive.h"

#include "home/data/datasource/media_archive_extractor.h"
#include "home/data/model/content_json.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <vector>

namespace content_archive {

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

// The bytes of a file of the archive, checked to be UTF-8.
std::variant<QByteArray, ArchiveError> readUtf8File(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return ArchiveError {QStringLiteral("Error reading file: ") + name + QStringLiteral(": ") + file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ArchiveError {QStringLiteral("Error reading file: ") + name + QStringLiteral(": ") + file.errorString()};
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(bytes);
    if (decoder.hasError())
        return ArchiveError {QStringLiteral("Error reading file: ") + name + QStringLiteral(": it is not UTF-8 text")};
    return bytes;
}

// Only white space, possibly after a byte-order mark.
bool isBlank(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes.trimmed().isEmpty();
}

} // namespace

const QStringList& otherMasterFileNames()
{
    static const QStringList names {QStringLiteral("Character.txt"), QStringLiteral("Keystroke.txt"),
        QStringLiteral("Game.txt"), QStringLiteral("DubiousKey.txt"), QStringLiteral("MessageCategory.txt"),
        QStringLiteral("SoundConfiguration.txt"), QStringLiteral("Configuration.txt")};
    return names;
}

QByteArray logicalOperatorEncrypt(const QByteArray& bytes, quint8 key)
{
    QByteArray result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        result[i] = char(quint8(bytes[i]) ^ key);
    return result;
}

std::optional<QString> unscrambleToFile(const QString& pickedPath, const QString& targetPath, quint8 key)
{
    QFile source(pickedPath);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    const QString folder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder ") + folder;
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return target.errorString();
    while (!source.atEnd()) {
        const QByteArray block = source.read(kBlockBytes);
        if (source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return source.errorString();
        }
        if (target.write(logicalOperatorEncrypt(block, key)) != block.size()) {
            target.cancelWriting();
            return target.errorString();
        }
    }
    if (!target.commit())
        return target.errorString();
    return std::nullopt;
}

std::variant<ArchiveContent, ArchiveError> readArchiveContent(const QString& folder)
{
    ArchiveContent content;
    {
        auto lessonBytes = readUtf8File(folder, lessonFileName);
        if (auto* error = std::get_if<ArchiveError>(&lessonBytes))
            return *error;
        try {
            content.lessons = lesson_model::LessonModel::decode(std::get<QByteArray>(lessonBytes));
        } catch (const ContentJsonException& error) {
            return ArchiveError {lessonFileName + QStringLiteral(" cannot be read: ") + error.message()};
        }
    }
    // Each file is parsed as a whole object and the objects read as one: cutting off the outer
    // characters of the text would break on "{}", white space or a byte-order mark.
    std::vector<ContentDocument> documents;
    QList<ContentObject> parts;
    for (const QString& name : otherMasterFileNames()) {
        auto bytes = readUtf8File(folder, name);
        if (auto* error = std::get_if<ArchiveError>(&bytes))
            return *error;
        if (isBlank(std::get<QByteArray>(bytes)))
            continue;
        try {
            documents.emplace_back(std::get<QByteArray>(bytes));
            parts.append(documents.back().rootObject());
        } catch (const ContentJsonException& error) {
            return ArchiveError {name + QStringLiteral(" cannot be read: ") + error.message()};
        }
    }
    try {
        content.otherMaster = other_master_model::OtherMasterModel::fromJson(parts);
    } catch (const ContentJsonException& error) {
        return ArchiveError {QStringLiteral("The reference data of the archive cannot be read: ") + error.message()};
    }
    return content;
}

std::optional<QString> refusedEntryOf(const QString& archivePath)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return QStringLiteral("the file is not a zip archive (error %1)").arg(zip.getZipError());
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return QStringLiteral("an entry cannot be read (error %1)").arg(zip.getZipError());
        QString reason = MediaArchiveExtractor::rejectionOf(info.name);
        if (reason.isEmpty() && info.isSymbolicLink())
            reason = QStringLiteral("it is a symbolic link");
        if (!reason.isEmpty())
            return QStringLiteral("the entry \"") + info.name + QStringLiteral("\" is refused: ") + reason;
    }
    if (zip.getZipError() != UNZ_OK)
        return QStringLiteral("the archive cannot be read (error %1)").arg(zip.getZipError());
    return std::nullopt;
}

QString stagingFolderOf(const QString& contentFolder)
{
    QString folder = QDir::cleanPath(contentFolder);
    return folder + QStringLiteral(".incoming/");
}

std::optional<QString> moveFolderContentInto(const QString& from, const QString& into)
{
    const QDir source(from);
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = QDir(into).filePath(source.relativeFilePath(path));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return QStringLiteral("cannot create the folder of ") + target;
        if ((QFileInfo::exists(target) || QFileInfo(target).isSymLink()) && !QFile::remove(target))
            return QStringLiteral("cannot replace ") + target;
        if (!QFile::rename(path, target))
            return QStringLiteral("cannot move ") + path;
    }
    QDir(from).removeRecursively();
    return std::nullopt;
}

} // namespace content_archive
