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

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace content_archive {

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

// The bytes of a file of the archive, checked to be UTF-8, with room for the decoder's padding.
std::variant<QByteArray, ArchiveError> readUtf8File(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return ArchiveError {QStringLiteral("Error reading file: ") + name + QStringLiteral(": ") + file.errorString()};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ArchiveError {QStringLiteral("Error reading file: ") + name + QStringLiteral(": ") + file.errorString()};
    if (!isUtf8(bytes))
        return ArchiveError {QStringLiteral("Error reading file: ") + name + QStringLiteral(": it is not UTF-8 text")};
    reserveJsonPadding(bytes);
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

std::variant<ArchiveBodies, ArchiveError> readArchiveBodies(const QString& folder)
{
    ArchiveBodies bodies;
    auto lessonBytes = readUtf8File(folder, lessonFileName);
    if (auto* error = std::get_if<ArchiveError>(&lessonBytes))
        return *error;
    bodies.lessons.text = std::get<QByteArray>(std::move(lessonBytes));
    try {
        lesson_model::LessonModel::check(bodies.lessons.text);
    } catch (const ContentJsonException& error) {
        return ArchiveError {lessonFileName + QStringLiteral(" cannot be read: ") + error.message()};
    }
    // Each file is checked as a whole object before the objects are read as one: cutting off the
    // outer characters of the text would break on "{}", white space or a byte-order mark.
    for (const QString& name : otherMasterFileNames()) {
        auto bytes = readUtf8File(folder, name);
        if (auto* error = std::get_if<ArchiveError>(&bytes))
            return *error;
        if (isBlank(std::get<QByteArray>(bytes)))
            continue;
        try {
            ContentStream(QList<QByteArray> {std::get<QByteArray>(bytes)}, "OtherMasterModel").finish();
        } catch (const ContentJsonException& error) {
            return ArchiveError {name + QStringLiteral(" cannot be read: ") + error.message()};
        }
        bodies.otherMaster.texts.append(std::get<QByteArray>(std::move(bytes)));
    }
    try {
        other_master_model::OtherMasterModel::check(bodies.otherMaster.texts);
    } catch (const ContentJsonException& error) {
        return ArchiveError {QStringLiteral("The reference data of the archive cannot be read: ") + error.message()};
    }
    return bodies;
}

std::variant<ArchiveContent, ArchiveError> readArchiveContent(const QString& folder)
{
    auto read = readArchiveBodies(folder);
    if (auto* error = std::get_if<ArchiveError>(&read))
        return *error;
    const ArchiveBodies& bodies = std::get<ArchiveBodies>(read);
    return ArchiveContent {lesson_model::LessonModel::decode(bodies.lessons.text),
        other_master_model::OtherMasterModel::decodeAsOne(bodies.otherMaster.texts)};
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

namespace {

// What a path is, without following a symbolic link. Other: a link, a junction, a device, or a
// path whose kind cannot be read.
enum class EntryKind { Absent, Folder, File, Other };

EntryKind kindOf(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(std::filesystem::path(path.toStdU16String()), error);
    switch (status.type()) {
    case std::filesystem::file_type::not_found: return EntryKind::Absent;
    case std::filesystem::file_type::directory: return EntryKind::Folder;
    case std::filesystem::file_type::regular: return EntryKind::File;
    default: return EntryKind::Other;
    }
}

std::optional<QString> renamePath(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), error);
    if (error)
        return QStringLiteral("cannot move ") + from + QStringLiteral(" to ") + to + QStringLiteral(": ")
            + QString::fromStdString(error.message());
    return std::nullopt;
}

struct StagedEntry {
    QString relative;
    bool folder = false;
};

// Every folder and file below the staging folder, relative to it, each folder before what it holds.
std::variant<QList<StagedEntry>, QString> stagedEntriesOf(const QString& staging)
{
    QList<StagedEntry> entries;
    if (kindOf(staging) == EntryKind::Absent)
        return entries;
    const QDir root(staging);
    QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const EntryKind kind = kindOf(path);
        if (kind != EntryKind::Folder && kind != EntryKind::File)
            return QStringLiteral("the staged entry ") + path + QStringLiteral(" is not a plain file or folder");
        entries.append(StagedEntry {root.relativeFilePath(path), kind == EntryKind::Folder});
    }
    // A folder's path is a prefix of its content's, so it sorts first.
    std::sort(entries.begin(), entries.end(), [](const StagedEntry& a, const StagedEntry& b) { return a.relative < b.relative; });
    return entries;
}

} // namespace

struct StagedFilesMove::Done {
    enum class Kind { MadeFolder, SetAside, MovedIn } kind;
    // Relative to the content folder; empty for the content folder itself.
    QString relative;
};

StagedFilesMove::StagedFilesMove(const QString& stagingFolder, const QString& contentFolder)
    : staging_(QDir::cleanPath(stagingFolder))
    , content_(QDir::cleanPath(contentFolder))
    , setAside_(content_ + QStringLiteral(".previous"))
{
}

// An unfinished move (neither kept nor undone) is undone: the content folder goes back to what
// the database still describes.
StagedFilesMove::~StagedFilesMove()
{
    if (!done_.empty())
        undo();
}

std::optional<QString> StagedFilesMove::check() const
{
    const auto staged = stagedEntriesOf(staging_);
    if (const QString* error = std::get_if<QString>(&staged))
        return *error;
    const EntryKind contentKind = kindOf(content_);
    if (contentKind != EntryKind::Absent && contentKind != EntryKind::Folder)
        return QStringLiteral("the content folder ") + content_ + QStringLiteral(" is a symbolic link or not a folder");
    for (const StagedEntry& entry : std::get<QList<StagedEntry>>(staged)) {
        const QString target = content_ + u'/' + entry.relative;
        switch (kindOf(target)) {
        case EntryKind::Absent: break;
        case EntryKind::Folder:
            if (!entry.folder)
                return target + QStringLiteral(" is a folder where the new content has a file");
            break;
        case EntryKind::File:
            if (entry.folder)
                return target + QStringLiteral(" is a file where the new content has a folder");
            break;
        case EntryKind::Other: return target + QStringLiteral(" is a symbolic link or another special entry");
        }
    }
    return std::nullopt;
}

std::optional<QString> StagedFilesMove::moveIn()
{
    if (auto refused = check())
        return refused;
    const auto staged = stagedEntriesOf(staging_);
    if (const QString* error = std::get_if<QString>(&staged))
        return *error;
    QDir(setAside_).removeRecursively(); // left by a run that was cut off
    const auto fail = [this](QString error) {
        if (auto notUndone = undo())
            error += QStringLiteral("; ") + *notUndone;
        return std::optional<QString>(error);
    };
    if (kindOf(content_) == EntryKind::Absent) {
        if (!QDir().mkpath(QFileInfo(content_).absolutePath()) || !QDir().mkdir(content_))
            return fail(QStringLiteral("cannot create the folder ") + content_);
        done_.push_back(Done {Done::Kind::MadeFolder, QString()});
    }
    for (const StagedEntry& entry : std::get<QList<StagedEntry>>(staged)) {
        const QString target = content_ + u'/' + entry.relative;
        if (entry.folder) {
            if (kindOf(target) == EntryKind::Absent) {
                if (!QDir().mkdir(target))
                    return fail(QStringLiteral("cannot create the folder ") + target);
                done_.push_back(Done {Done::Kind::MadeFolder, entry.relative});
            }
            continue;
        }
        if (kindOf(target) != EntryKind::Absent) {
            const QString aside = setAside_ + u'/' + entry.relative;
            if (!QDir().mkpath(QFileInfo(aside).absolutePath()))
                return fail(QStringLiteral("cannot create the folder of ") + aside);
            if (auto error = renamePath(target, aside))
                return fail(*error);
            done_.push_back(Done {Done::Kind::SetAside, entry.relative});
        }
        if (auto error = renamePath(staging_ + u'/' + entry.relative, target))
            return fail(*error);
        done_.push_back(Done {Done::Kind::MovedIn, entry.relative});
    }
    return std::nullopt;
}

void StagedFilesMove::keep()
{
    done_.clear();
    QDir(setAside_).removeRecursively();
    QDir(staging_).removeRecursively();
}

std::optional<QString> StagedFilesMove::undo()
{
    QStringList errors;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
        const QString target = it->relative.isEmpty() ? content_ : content_ + u'/' + it->relative;
        switch (it->kind) {
        case Done::Kind::MovedIn:
            if (!QFile::remove(target))
                errors << QStringLiteral("cannot remove ") + target;
            break;
        case Done::Kind::SetAside:
            if (auto error = renamePath(setAside_ + u'/' + it->relative, target))
                errors << *error;
            break;
        case Done::Kind::MadeFolder:
            if (!QDir().rmdir(target))
                errors << QStringLiteral("cannot remove the folder ") + target;
            break;
        }
    }
    done_.clear();
    if (!errors.isEmpty())
        return QStringLiteral("the previous content could not be put back whole: ") + errors.join(QStringLiteral("; "));
    QDir(setAside_).removeRecursively();
    return std::nullopt;
}

} // namespace content_archive
