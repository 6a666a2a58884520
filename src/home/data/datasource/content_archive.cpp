#include "home/data/datasource/content_archive.h"

#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/regular_file.h"
#include "core/platform/stop_request.h"
#include "core/util/content_file.h"
#include "home/data/datasource/media_archive_extractor.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/content_json.h"
#include "home/data/model/json_reader.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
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

// Takes the path of an entry (a folder when it ends with "/") and the folders it lies in; false
// when a file already has it, or when the entry is a file that another entry has as a folder or a
// folder of its path as a file.
bool claimPath(const QString& entryName, QSet<QString>& files, QSet<QString>& folders)
{
    const QString path = QDir::cleanPath(entryName).toCaseFolded();
    if (path == QStringLiteral("."))
        return true;
    const bool folder = entryName.endsWith(u'/');
    if (files.contains(path) || (!folder && folders.contains(path)))
        return false;
    QStringList above = path.split(u'/');
    above.removeLast();
    QString parent;
    for (const QString& part : above) {
        parent += (parent.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (files.contains(parent))
            return false;
        folders.insert(parent);
    }
    (folder ? folders : files).insert(path);
    return true;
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

std::optional<UnscrambleFailure> unscrambleToFile(
    const QString& pickedPath, const QString& targetPath, quint8 key, const StopRequest* stop)
{
    using Cause = UnscrambleFailure::Cause;
    QFile source(pickedPath);
    if (!source.open(QIODevice::ReadOnly))
        return UnscrambleFailure {Cause::pickedUnreadable, source.errorString()};
    // The import's failure view tells a disk that refuses.
    const CheckedFileWrite::Options options = CheckedFileWrite::Options().toldByItsCaller();
    if (const WriteOutcome folder = CheckedFileWrite::makeFolder(QFileInfo(targetPath).absolutePath(), options);
        !folder.newComplete())
        return UnscrambleFailure {Cause::diskRefused, folder.error};
    CheckedFileWrite target(targetPath, options);
    if (!target.open())
        return UnscrambleFailure {Cause::diskRefused, target.outcome().error};
    while (!source.atEnd()) {
        // A closing program waits for one block, not for the rest of a large archive.
        if (stop && stop->requested())
            return UnscrambleFailure {Cause::stopped, QStringLiteral("the unscrambling was stopped")};
        const QByteArray block = source.read(kBlockBytes);
        if (source.error() != QFileDevice::NoError)
            return UnscrambleFailure {Cause::pickedUnreadable, source.errorString()};
        if (!target.write(logicalOperatorEncrypt(block, key)))
            return UnscrambleFailure {Cause::diskRefused, target.outcome().error};
    }
    if (const WriteOutcome written = target.commit(); !written.newComplete())
        return UnscrambleFailure {Cause::diskRefused, written.error};
    return std::nullopt;
}

std::variant<ArchiveBodies, ArchiveError> readArchiveBodies(const QString& folder, const StopRequest* stop)
{
    ArchiveBodies bodies;
    auto lessonBytes = readUtf8File(folder, lessonFileName);
    if (auto* error = std::get_if<ArchiveError>(&lessonBytes))
        return *error;
    bodies.lessons.text = std::get<QByteArray>(std::move(lessonBytes));
    try {
        lesson_model::LessonModel::check(bodies.lessons.text, [stop] { return stop && stop->requested(); });
    } catch (const ContentJsonException& error) {
        return ArchiveError {lessonFileName + QStringLiteral(" cannot be read: ") + error.message()};
    } catch (const std::runtime_error& stopped) {
        return ArchiveError {QString::fromUtf8(stopped.what())};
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
    // Two entries for one file would leave whichever came last. Names are compared as a disk
    // sees them: cleaned, and without letter case, as on Windows.
    QSet<QString> files;
    QSet<QString> folders;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return QStringLiteral("an entry cannot be read (error %1)").arg(zip.getZipError());
        QString reason = MediaArchiveExtractor::rejectionOf(info.name);
        if (reason.isEmpty() && info.isSymbolicLink())
            reason = QStringLiteral("it is a symbolic link");
        if (reason.isEmpty() && !claimPath(info.name, files, folders))
            reason = QStringLiteral("another entry has the same name");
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

QString pendingArchiveOf(const QString& archivePath)
{
    return QDir::cleanPath(archivePath) + QStringLiteral(".incoming");
}

QString moveRecordOf(const QString& contentFolder)
{
    return QDir::cleanPath(contentFolder) + QStringLiteral(".moving");
}

// One folder or file of a move, relative to the staging and content folders.
struct MoveEntry {
    QString relative;
    bool folder = false;
    // The content folder had it when the move began: a file is set aside, a folder is not made.
    bool existed = false;
};

namespace {

QString setAsideFolderOf(const QString& contentFolder)
{
    return QDir::cleanPath(contentFolder) + QStringLiteral(".previous");
}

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

} // namespace

bool removeFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    switch (kindOf(path)) {
    case EntryKind::Absent: return true;
    case EntryKind::Folder: return QDir(path).removeRecursively();
    default: return QFile::remove(path);
    }
}

namespace {

// Part of the content refresh, whose failure view tells a disk that refuses.
std::optional<QString> renamePath(const QString& from, const QString& to)
{
    if (const WriteOutcome moved = CheckedFileWrite::renameInto(from, to, CheckedFileWrite::Options().toldByItsCaller());
        !moved.newComplete())
        return moved.error;
    return std::nullopt;
}

// Every folder and file below a folder, relative to it, each folder before what it holds.
std::variant<QList<MoveEntry>, QString> entriesBelow(const QString& root)
{
    QList<MoveEntry> entries;
    if (kindOf(root) == EntryKind::Absent)
        return entries;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const EntryKind kind = kindOf(path);
        if (kind != EntryKind::Folder && kind != EntryKind::File)
            return QStringLiteral("the entry ") + path + QStringLiteral(" is not a plain file or folder");
        entries.append(MoveEntry {base.relativeFilePath(path), kind == EntryKind::Folder});
    }
    // A folder's path is a prefix of its content's, so it sorts first.
    std::sort(entries.begin(), entries.end(), [](const MoveEntry& a, const MoveEntry& b) { return a.relative < b.relative; });
    return entries;
}

} // namespace

// What a move does, written beside the content folder before its first step: enough to undo it
// from any point, by a later run too.
struct MoveRecord {
    // Also written into the database in the transaction that goes with the move: a database that
    // holds it has committed the new rows.
    qint32 mark = 0;
    bool madeContentFolder = false;
    // A new archive of the course waits beside the kept one and replaces it when the move is kept.
    bool replacesArchive = false;
    QList<MoveEntry> entries;

    QByteArray toJson() const
    {
        QJsonArray list;
        for (const MoveEntry& entry : entries)
            list.append(QJsonObject {{QStringLiteral("path"), entry.relative}, {QStringLiteral("folder"), entry.folder},
                {QStringLiteral("existed"), entry.existed}});
        return QJsonDocument(QJsonObject {{QStringLiteral("mark"), mark}, {QStringLiteral("made_content_folder"), madeContentFolder},
                                 {QStringLiteral("replaces_archive"), replacesArchive}, {QStringLiteral("entries"), list}})
            .toJson(QJsonDocument::Compact);
    }

    // Nothing for a text that is not such a record; a path that would leave the content folder
    // makes the whole record unreadable.
    static std::optional<MoveRecord> fromJson(const QByteArray& json)
    {
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        const QJsonValue mark = object.value(QLatin1String("mark"));
        const QJsonValue made = object.value(QLatin1String("made_content_folder"));
        const QJsonValue list = object.value(QLatin1String("entries"));
        // Absent from the records of moves without an archive.
        const QJsonValue archive = object.value(QLatin1String("replaces_archive"));
        if (!mark.isDouble() || !made.isBool() || !list.isArray() || !(archive.isUndefined() || archive.isBool()))
            return std::nullopt;
        MoveRecord record;
        const std::optional<qint64> number = json::wholeNumber(mark);
        if (!number || *number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max())
            return std::nullopt;
        record.mark = qint32(*number);
        record.madeContentFolder = made.toBool();
        record.replacesArchive = archive.toBool(false);
        for (const QJsonValue& item : list.toArray()) {
            const QJsonObject entry = item.toObject();
            const QJsonValue path = entry.value(QLatin1String("path"));
            const QJsonValue folder = entry.value(QLatin1String("folder"));
            const QJsonValue existed = entry.value(QLatin1String("existed"));
            if (!path.isString() || !folder.isBool() || !existed.isBool())
                return std::nullopt;
            const QString relative = path.toString();
            if (!MediaArchiveExtractor::rejectionOf(relative).isEmpty() || QDir::cleanPath(relative) != relative
                || relative == QStringLiteral("."))
                return std::nullopt;
            record.entries.append(MoveEntry {relative, folder.toBool(), existed.toBool()});
        }
        return record;
    }
};

namespace {

std::optional<QString> writeRecord(const QString& path, const QByteArray& json)
{
    // Part of the content refresh, whose failure view tells a disk without room.
    const WriteOutcome written = CheckedFileWrite::replace(path, json, CheckedFileWrite::Options().toldByItsCaller());
    if (!written.newComplete())
        return QStringLiteral("cannot write the record of the move: ") + written.error;
    return std::nullopt;
}

// Puts the content folder back as the record says it was, from whatever point the move reached:
// each step looks at what is there, so it can be run again after a run of it was cut off. The
// record and what was set aside stay when something could not be put back.
std::optional<QString> undoRecorded(const QString& contentFolder, const MoveRecord& record)
{
    const QString content = QDir::cleanPath(contentFolder);
    const QString setAside = setAsideFolderOf(content);
    QStringList errors;
    for (auto it = record.entries.crbegin(); it != record.entries.crend(); ++it) {
        const QString target = content + u'/' + it->relative;
        const QString aside = setAside + u'/' + it->relative;
        if (it->folder) {
            if (!it->existed && kindOf(target) == EntryKind::Folder && !QDir().rmdir(target))
                errors << QStringLiteral("cannot remove the folder ") + target;
        } else if (it->existed) {
            // Set aside (and maybe replaced): the one that was there goes back.
            if (kindOf(aside) == EntryKind::Absent)
                continue;
            if (kindOf(target) == EntryKind::File && !QFile::remove(target)) {
                errors << QStringLiteral("cannot remove ") + target;
                continue;
            }
            if (auto error = renamePath(aside, target))
                errors << *error;
        } else if (kindOf(target) == EntryKind::File && !QFile::remove(target)) {
            errors << QStringLiteral("cannot remove ") + target;
        }
    }
    if (record.madeContentFolder && kindOf(content) == EntryKind::Folder && !QDir().rmdir(content))
        errors << QStringLiteral("cannot remove the folder ") + content;
    if (errors.isEmpty() && !removeFolder(setAside))
        errors << QStringLiteral("cannot remove ") + setAside;
    if (errors.isEmpty() && !QFile::remove(moveRecordOf(content)) && QFileInfo::exists(moveRecordOf(content)))
        errors << QStringLiteral("cannot remove ") + moveRecordOf(content);
    if (!errors.isEmpty())
        return QStringLiteral("the previous content could not be put back whole: ") + errors.join(QStringLiteral("; "));
    return std::nullopt;
}

// The moved files stay, and the new archive that came with them (when there is one and the caller
// names the kept one) takes the kept one's name: what they replaced goes, then the record (which a
// cut-off run leaves to say the same again).
bool keepRecorded(const QString& contentFolder, const std::optional<QString>& archivePath, bool replacesArchive)
{
    const QString content = QDir::cleanPath(contentFolder);
    const QString pending = archivePath ? pendingArchiveOf(*archivePath) : QString();
    if (replacesArchive && archivePath && kindOf(pending) == EntryKind::File) {
        if (auto error = renamePath(pending, QDir::cleanPath(*archivePath))) {
            Log::write(QStringLiteral("The new archive of the course could not replace the kept one: ") + *error);
            return false;
        }
    }
    if (!removeFolder(setAsideFolderOf(content)))
        return false;
    const QString record = moveRecordOf(content);
    return QFile::remove(record) || !QFileInfo::exists(record);
}

struct Settled {
    // Why the move could not be settled, or nothing.
    std::optional<QString> error;
    // Its record could not be read and was moved aside.
    bool recordSetAside = false;
};

// The record of a move left by a run that was cut off; nothing when there is none. A record that
// cannot be read or understood (or anything else in its place) is moved aside, never opened
// if it is not a regular file, and the move is settled as one without a record.
std::variant<std::optional<MoveRecord>, Settled> recordOfMove(const QString& recordPath)
{
    const regular_file::Contents file = regular_file::readWhole(recordPath);
    if (file.outcome == regular_file::Contents::Outcome::Absent)
        return std::optional<MoveRecord>();
    if (file.isRead())
        if (std::optional<MoveRecord> record = MoveRecord::fromJson(file.bytes))
            return record;
    const QString why = file.isRead() ? QStringLiteral("it is not such a record") : file.error;
    const std::optional<QString> aside = regular_file::setAside(recordPath);
    if (!aside)
        return Settled {QStringLiteral("the record of an unfinished move cannot be read (") + why
            + QStringLiteral(") and not be moved aside: ") + recordPath};
    Log::write(QStringLiteral("The record of an unfinished move cannot be read (") + why
        + QStringLiteral("); it was moved aside to ") + QFileInfo(*aside).fileName());
    return Settled {std::nullopt, true};
}

// Settles the move as its record (when there is one) says.
std::optional<QString> settleFoundMove(const QString& content, const std::optional<QString>& archivePath,
    const std::optional<MoveRecord>& record, std::optional<qint32> committedMark)
{
    const QString recordPath = moveRecordOf(content);
    if (record) {
        if (!committedMark)
            return QStringLiteral("the database cannot tell whether the move recorded in ") + recordPath
                + QStringLiteral(" was committed");
        if (record->mark == *committedMark) {
            Log::write(QStringLiteral("A move of recordings cut off after its lessons were committed is finished: ") + content);
            if (!keepRecorded(content, archivePath, record->replacesArchive))
                return QStringLiteral("cannot finish the move into ") + content;
            return std::nullopt;
        }
        Log::write(QStringLiteral("A move of recordings cut off before its lessons were committed is undone: ") + content);
        return undoRecorded(content, *record);
    }
    // Without a record to go by, whatever was set aside is what the database describes: the move
    // that set it aside did not get to its commit.
    const QString setAside = setAsideFolderOf(content);
    if (kindOf(setAside) == EntryKind::Absent) {
        QFile::remove(recordPath);
        return std::nullopt;
    }
    const auto found = entriesBelow(setAside);
    if (const QString* error = std::get_if<QString>(&found))
        return *error;
    MoveRecord putBack;
    for (MoveEntry entry : std::get<QList<MoveEntry>>(found)) {
        entry.existed = true;
        if (!entry.folder)
            putBack.entries.append(entry);
    }
    Log::write(QStringLiteral("Recordings set aside by a run that was cut off are put back: ") + content);
    for (const MoveEntry& entry : putBack.entries)
        QDir().mkpath(QFileInfo(content + u'/' + entry.relative).path());
    return undoRecorded(content, putBack);
}

// Finishes or undoes a move into the content folder that a run left unfinished, by its record and
// the mark the database holds (nothing when it cannot be read). The new archive waiting beside the
// kept one is the finished move's only where the caller names the kept one: during a road it is
// that road's.
Settled settleMove(const QString& contentFolder, const std::optional<QString>& archivePath, std::optional<qint32> committedMark)
{
    const QString content = QDir::cleanPath(contentFolder);
    const QString recordPath = moveRecordOf(content);
    auto found = recordOfMove(recordPath);
    if (const Settled* refused = std::get_if<Settled>(&found); refused && refused->error)
        return *refused;
    const bool recordSetAside = std::holds_alternative<Settled>(found);
    const std::optional<MoveRecord> record = recordSetAside ? std::nullopt : std::get<std::optional<MoveRecord>>(found);
    return Settled {settleFoundMove(content, archivePath, record, committedMark), recordSetAside};
}

} // namespace

StagedFilesMove::StagedFilesMove(const QString& stagingFolder, const QString& contentFolder, const QString& archivePath)
    : staging_(QDir::cleanPath(stagingFolder))
    , content_(QDir::cleanPath(contentFolder))
    , archive_(QDir::cleanPath(archivePath))
{
}

// An unfinished move (neither kept nor undone) is undone: the content folder goes back to what
// the database still describes.
StagedFilesMove::~StagedFilesMove()
{
    if (record_)
        undo();
}

std::optional<QString> StagedFilesMove::check() const
{
    const auto staged = entriesBelow(staging_);
    if (const QString* error = std::get_if<QString>(&staged))
        return *error;
    const EntryKind contentKind = kindOf(content_);
    if (contentKind != EntryKind::Absent && contentKind != EntryKind::Folder)
        return QStringLiteral("the content folder ") + content_ + QStringLiteral(" is a symbolic link or not a folder");
    for (const MoveEntry& entry : std::get<QList<MoveEntry>>(staged)) {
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

std::optional<QString> StagedFilesMove::moveIn(HomeRemoteDatasource& database)
{
    const qint32 committedMark = database.contentMoveMark();
    if (auto unsettled = settleMove(content_, std::nullopt, committedMark).error)
        return QStringLiteral("an earlier move into the content folder is unfinished: ") + *unsettled;
    if (auto refused = check())
        return refused;
    auto staged = entriesBelow(staging_);
    if (const QString* error = std::get_if<QString>(&staged))
        return *error;
    auto record = std::make_unique<MoveRecord>();
    record->madeContentFolder = kindOf(content_) == EntryKind::Absent;
    record->replacesArchive = kindOf(pendingArchiveOf(archive_)) == EntryKind::File;
    for (MoveEntry& entry : std::get<QList<MoveEntry>>(staged)) {
        entry.existed = kindOf(content_ + u'/' + entry.relative) != EntryKind::Absent;
        record->entries.append(entry);
    }
    do
        record->mark = qint32(QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max()));
    while (record->mark == committedMark);
    // Part of the content refresh, whose failure view tells a disk that refuses.
    const CheckedFileWrite::Options toldByRefresh = CheckedFileWrite::Options().toldByItsCaller();
    if (const WriteOutcome made = CheckedFileWrite::makeFolder(QFileInfo(content_).path(), toldByRefresh); !made.newComplete())
        return made.error;
    if (auto error = writeRecord(moveRecordOf(content_), record->toJson()))
        return error;
    record_ = std::move(record);
    const auto fail = [this](QString error) {
        if (auto notUndone = undo())
            error += QStringLiteral("; ") + *notUndone;
        return std::optional<QString>(error);
    };
    try {
        database.setContentMoveMark(record_->mark);
    } catch (const std::exception& error) {
        return fail(QStringLiteral("cannot mark the move in the database: ") + QString::fromUtf8(error.what()));
    }
    if (record_->madeContentFolder)
        if (const WriteOutcome made = CheckedFileWrite::makeFolder(content_, toldByRefresh); !made.newComplete())
            return fail(made.error);
    const QString setAside = setAsideFolderOf(content_);
    for (const MoveEntry& entry : record_->entries) {
        const QString target = content_ + u'/' + entry.relative;
        if (entry.folder) {
            if (!entry.existed)
                if (const WriteOutcome made = CheckedFileWrite::makeFolder(target, toldByRefresh); !made.newComplete())
                    return fail(made.error);
            continue;
        }
        if (entry.existed) {
            const QString aside = setAside + u'/' + entry.relative;
            if (const WriteOutcome made = CheckedFileWrite::makeFolder(QFileInfo(aside).absolutePath(), toldByRefresh);
                !made.newComplete())
                return fail(made.error);
            if (auto error = renamePath(target, aside))
                return fail(*error);
        }
        if (auto error = renamePath(staging_ + u'/' + entry.relative, target))
            return fail(*error);
    }
    // Unpacked unsynced, one wait for all: the recordings and their names are on the disk before
    // the commit of the lessons that point at them.
    if (const WriteOutcome synced = CheckedFileWrite::syncFileSystemOf(content_, toldByRefresh); !synced.newComplete())
        return fail(synced.error);
    return std::nullopt;
}

void StagedFilesMove::keep()
{
    const bool replacesArchive = record_ && record_->replacesArchive;
    record_.reset();
    if (!keepRecorded(content_, archive_, replacesArchive))
        Log::write(QStringLiteral("The move into the content folder could not be finished; the next start finishes it: ") + content_);
    removeFolder(staging_);
}

std::optional<QString> StagedFilesMove::undo()
{
    std::optional<QString> error;
    if (record_)
        error = undoRecorded(content_, *record_);
    // The new archive goes with the lessons it came with; the kept one stays.
    QFile::remove(pendingArchiveOf(archive_));
    record_.reset();
    removeFolder(staging_);
    return error;
}

QStringList settleContentFolders(const QString& supportFolder, HomeRemoteDatasource& database)
{
    QStringList recordsSetAside;
    std::optional<qint32> committedMark;
    try {
        committedMark = database.contentMoveMark();
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("The database cannot tell which move of recordings was committed: ") + QString::fromUtf8(error.what()));
    }
    for (const QString& code : knownCourseLanguages()) {
        const auto paths = MediaContentPaths::of(supportFolder, code);
        if (!paths)
            continue;
        const Settled settled = settleMove(paths->extractedDataPath, paths->archivePath, committedMark);
        if (settled.error)
            Log::write(QStringLiteral("An unfinished move of recordings is left as it is: ") + *settled.error);
        else
            // Downloaded or unscrambled for a run that ended before its lessons were committed.
            QFile::remove(pendingArchiveOf(paths->archivePath));
        if (settled.recordSetAside)
            recordsSetAside.append(moveRecordOf(paths->extractedDataPath));
        // Unpacked or staged for a run that has ended: nothing reads it any more.
        const QString staging = QDir::cleanPath(stagingFolderOf(paths->extractedDataPath));
        removeFolder(staging);
        MediaArchiveExtractor::sweepWorkFolders(staging);
        // Cut off before they took their names: the record of a move, the downloaded archive.
        CheckedFileWrite::sweepScratchFiles(QFileInfo(QDir::cleanPath(paths->extractedDataPath)).path());
        CheckedFileWrite::sweepScratchFiles(QFileInfo(paths->archivePath).path());
    }
    return recordsSetAside;
}

} // namespace content_archive
