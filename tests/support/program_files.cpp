/*
 * Describes, for each kind of file the program writes, an old state, a write of the new one
 * through the program's own code, and the exact bytes expected before and after. A caller takes an
 * entry from all() or named() and lets it build its FileWrite on a Scene; putOld() sets the start,
 * writeNew() makes the change, and files() can then be compared with oldFiles() and newFiles().
 * The Scene gives them one root folder, one set of services and one loopback server. Paths in
 * Files are relative to that root, so the expected sets do not depend on where it lies.
 */
#include "support/program_files.h"

#include "core/database/damaged_files.h"
#include "core/platform/content_folders.h"
#include "core/platform/preferences.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/downloader.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_archive_downloader.h"
#include "home/data/datasource/media_archive_extractor.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/content_archive_fixture.h"
#include "support/server_harness.h"
#include "support/table_rows.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace program_files {

namespace {

// Throws when the file cannot be opened or takes fewer bytes than given, because a case without
// its starting files would judge the wrong thing. The folders are made first, as QFile creates
// none.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("the test cannot write " + path.toStdString());
}

// Files of one run that share a folder would see each other's: two course languages keep them apart.
MediaContentPaths pathsIn(const Scene& scene, const QString& courseLanguage = QStringLiteral("MR"))
{
    // The result is dereferenced without a test, so the language has to be one that of() has paths
    // for.
    return *MediaContentPaths::of(scene.support(), courseLanguage);
}

// Below the root, as Files names them.
QString relative(const Scene& scene, const QString& path)
{
    return QDir(scene.root()).relativeFilePath(path);
}

// ---- the pending progress: a row the database does not take ----

class PendingProgress final : public FileWrite {
public:
    static constexpr qint64 learner = 7;

    PendingProgress(Scene& scene, FaultyDisk& disk)
        : scene_(scene)
        , disk_(disk)
    {
    }

    void putOld() override
    {
        // The preferences and the store get the same id: the expected file is the one of learner
        // 7, so the old rows have to be in it.
        scene_.fake.preferences.setInt(LocalSfStorage::userIdKey, int(learner));
        PendingProgressStore(scene_.support()).add(learner, oldRows());
    }
    bool writeNew() override
    {
        // The database's disk is full too, so the row goes to the pending file.
        HomeRemoteDatasource& database = scene_.services->database();
        // The result is dropped; the call touches the database while its disk still has room,
        // before the next line fills it.
        database.userVersion();
        disk_.fill(database.connection().filePath());
        // Any other outcome counts as a failed write, even a save in the database, because this
        // case is about the pending file.
        return database.fillUserProgressTable(completedSubLessonRow(QStringLiteral("Keys"), QStringLiteral("1012")))
            == ProgressSaving::inPendingFile;
    }
    Files files() const override
    {
        Files found = scene_.filesBelow(scene_.support());
        // Matches part of the path, so a leftover whose name merely contains these words is listed
        // too and shows as a difference.
        found.removeIf([](const auto& entry) { return !entry.key().contains(QLatin1String("pending_progress")); });
        return found;
    }
    Files oldFiles() const override { return {{fileName(), PendingProgressStore::toJson(oldRows())}}; }
    // The new row goes last, in order of arrival and not sorted: 1011, 1021, then 1012.
    Files newFiles() const override { return {{fileName(), PendingProgressStore::toJson(oldRows() + QList {newRow()})}}; }
    QString folder() const override { return scene_.support(); }
    QString whatIsLost() const override
    {
        // A row the file refused is held for the run: the logout's upload carries it.
        if (files() != newFiles() && !scene_.services->database().progressNotOnServer().contains(newRow()))
            return QStringLiteral("the new row is neither in the file nor held for the logout");
        return {};
    }

private:
    // The rows differ in nothing but the sub-lesson. The one for 1012 has to equal, field by
    // field, what writeNew() makes the program store, or neither newFiles() nor the search in
    // whatIsLost() can match.
    static UserProgressTableData row(const QString& subLesson)
    {
        UserProgressTableData row {};
        row.lesson_id = QStringLiteral("3");
        row.lesson_name = QStringLiteral("Keys");
        row.language = QStringLiteral("mr");
        row.status = QStringLiteral("completed");
        row.sublesson_id = subLesson;
        // A fixed time in UTC keeps the expected JSON the same on each run and in each time zone.
        row.last_update_at_local = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
        row.speed = 20;
        row.accuracy = 80;
        return row;
    }
    static QList<UserProgressTableData> oldRows() { return {row(QStringLiteral("1011")), row(QStringLiteral("1021"))}; }
    static UserProgressTableData newRow() { return row(QStringLiteral("1012")); }
    QString fileName() const { return relative(scene_, PendingProgressStore(scene_.support()).fileOf(learner)); }

    Scene& scene_;
    FaultyDisk& disk_;
};

// ---- the preferences ----

class Preferences final : public FileWrite {
public:
    explicit Preferences(Scene& scene)
        : scene_(scene)
        , path_(scene.support() + QStringLiteral("/preferences.ini"))
    {
    }

    void putOld() override
    {
        preferences_ = std::make_unique<QtPreferences>(path_);
        preferences_->setValues({{QStringLiteral("current_course_language_client_release_2"), QStringLiteral("MR")},
            {QStringLiteral("user_object"), QStringLiteral("{\"name\":\"Asha\",\"id\":7}")}});
    }
    bool writeNew() override
    {
        // writeNew() may be called on an object whose putOld() never ran; the file is then opened
        // as it stands.
        if (!preferences_)
            preferences_ = std::make_unique<QtPreferences>(path_);
        preferences_->setDouble(QStringLiteral("font_size_client_release_2"), 30.5);
        // What the program reads for the rest of the run, saved or not.
        return preferences_->getDouble(QStringLiteral("font_size_client_release_2")) == 30.5;
    }
    Files files() const override
    {
        Files found = scene_.filesBelow(scene_.support());
        found.removeIf([](const auto& entry) { return !entry.key().contains(QLatin1String("preferences.ini")); });
        return found;
    }
    Files oldFiles() const override { return {{relative(scene_, path_), QtPreferences::iniText(oldValues())}}; }
    Files newFiles() const override
    {
        // The map is ordered by key, so the font size lands between the course language and the
        // user object, whatever the order in which the values were set.
        QMap<QString, QVariant> values = oldValues();
        values.insert(QStringLiteral("font_size_client_release_2"), 30.5);
        return {{relative(scene_, path_), QtPreferences::iniText(values)}};
    }
    QString folder() const override { return scene_.support(); }
    // writeNew() reports what can be read back in this run, which may hold although the file was
    // refused, so its true is no proof of a save.
    bool saysWhetherSaved() const override { return false; }

private:
    static QMap<QString, QVariant> oldValues()
    {
        return {{QStringLiteral("current_course_language_client_release_2"), QStringLiteral("MR")},
            {QStringLiteral("user_object"), QStringLiteral("{\"name\":\"Asha\",\"id\":7}")}};
    }

    Scene& scene_;
    QString path_;
    std::unique_ptr<QtPreferences> preferences_;
};

// ---- the record of a move of recordings ----

class MoveRecord final : public FileWrite {
public:
    explicit MoveRecord(Scene& scene)
        : scene_(scene)
    {
    }

    void putOld() override
    {
        // The same name in both folders makes the move a replacement, and the two texts tell which
        // recording is in place afterwards.
        writeFile(content() + QStringLiteral("/a.mp3"), "old recording");
        writeFile(staging() + QStringLiteral("/a.mp3"), "new recording");
    }
    bool writeNew() override
    {
        content_archive::StagedFilesMove move(staging(), content(), pathsIn(scene_).archivePath);
        // A result that tests true stands for a failure, and the move then goes out of scope
        // without keep(). keep() comes only after the files have moved in.
        if (move.moveIn(scene_.services->database()))
            return false;
        move.keep();
        return true;
    }
    // The staged files are the refresh's, which removes them when it fails (and the next start).
    Files files() const override
    {
        Files found = scene_.filesBelow(folder());
        // The slash limits the match to what lies inside the staging folder; without it a
        // neighbour whose name merely begins the same would be dropped as well.
        const QString staged = relative(scene_, staging()) + u'/';
        found.removeIf([&staged](const auto& entry) { return entry.key().startsWith(staged); });
        return found;
    }
    Files oldFiles() const override { return {{relative(scene_, content() + QStringLiteral("/a.mp3")), "old recording"}}; }
    Files newFiles() const override { return {{relative(scene_, content() + QStringLiteral("/a.mp3")), "new recording"}}; }
    // The parent of the content folder, so that anything a move leaves beside that folder is
    // listed and counts as a difference.
    QString folder() const override { return QFileInfo(content()).path(); }

private:
    // cleanPath() drops a trailing slash, which folder() depends on: QFileInfo::path() gives
    // "/x/data" for "/x/data/", the folder itself, but "/x" for "/x/data".
    QString content() const { return QDir::cleanPath(pathsIn(scene_).extractedDataPath); }
    QString staging() const { return QDir::cleanPath(content_archive::stagingFolderOf(content())); }

    Scene& scene_;
};

// ---- the mark beside a database file found damaged ----

class DamagedMark final : public FileWrite {
public:
    explicit DamagedMark(Scene& scene)
        : scene_(scene)
    {
    }

    // There is no mark to begin with, so the old state is the empty set that oldFiles() returns.
    // The database itself is not created either; report() is given just its path.
    void putOld() override {}
    bool writeNew() override { return db::DamagedFiles::report(databasePath(), QStringLiteral("a damaged page")); }
    Files files() const override
    {
        Files found = scene_.filesBelow(scene_.support());
        found.removeIf([](const auto& entry) { return !entry.key().contains(QLatin1String("marked.db")); });
        return found;
    }
    Files oldFiles() const override { return {}; }
    Files newFiles() const override
    {
        return {{relative(scene_, db::DamagedFiles::markPath(databasePath())), "a damaged page"}};
    }
    QString folder() const override { return scene_.support(); }
    // What report() returns is not to be read as telling whether the mark is on the disk.
    bool saysWhetherSaved() const override { return false; }

private:
    QString databasePath() const { return scene_.support() + QStringLiteral("/marked.db"); }

    Scene& scene_;
};

// ---- a downloaded certificate ----

const QByteArray certificate = "%PDF-1.4 the new certificate";

class Certificate final : public FileWrite {
public:
    explicit Certificate(Scene& scene)
        : scene_(scene)
    {
    }

    void putOld() override { writeFile(pathOf(name()), "the earlier certificate"); }
    bool writeNew() override
    {
        Downloader downloader;
        const auto saved = awaitResult<bool>([&](std::function<void(const bool&)> done) {
            downloader.downloadFile(scene_.server.url(QStringLiteral("/certificate.pdf")), name(), done);
        });
        // An empty result means that the callback never came, which says nothing about the file.
        // It therefore throws instead of passing for a refused write, which is false.
        if (!saved)
            throw std::runtime_error("the download never ended");
        return *saved;
    }
    // Nothing is filtered out, so a partial download left under another name shows as a
    // difference.
    Files files() const override { return scene_.filesBelow(folder()); }
    Files oldFiles() const override { return {{relative(scene_, pathOf(name())), "the earlier certificate"}}; }
    Files newFiles() const override
    {
        Files files = oldFiles();
        // A file that is there is never replaced.
        files.insert(relative(scene_, pathOf(QStringLiteral("Asha - First Test Certificate (2).pdf"))), certificate);
        return files;
    }
    QString folder() const override { return scene_.downloads(); }

private:
    // The literal name in newFiles() is meant to be this one with "(2)" before the extension, so a
    // change in certificateFileName() has to be followed there.
    static QString name() { return Downloader::certificateFileName(QStringLiteral("Asha"), false); }
    QString pathOf(const QString& fileName) const { return scene_.downloads() + u'/' + fileName; }

    Scene& scene_;
};

// ---- the recordings archive, downloaded or unscrambled from a picked file ----

QByteArray archiveBytes()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 300 * 1024; ++i)
        bytes += "recording " + QByteArray::number(i) + '\n';
    return bytes;
}

// Holds the states that both ways of getting an archive share: the same old bytes and the same new
// ones. A subclass supplies writeNew() and the course language, which selects the path.
class RecordingsArchive : public FileWrite {
public:
    RecordingsArchive(Scene& scene, QString courseLanguage)
        : scene_(scene)
        , courseLanguage_(std::move(courseLanguage))
    {
    }

    void putOld() override { writeFile(archive(), "the old archive"); }
    Files files() const override { return scene_.filesBelow(folder()); }
    Files oldFiles() const override { return {{relative(scene_, archive()), "the old archive"}}; }
    Files newFiles() const override { return {{relative(scene_, archive()), archiveBytes()}}; }
    QString folder() const override { return QFileInfo(archive()).path(); }

protected:
    QString archive() const { return pathsIn(scene_, courseLanguage_).archivePath; }

    Scene& scene_;
    QString courseLanguage_;
};

class DownloadedArchive final : public RecordingsArchive {
public:
    explicit DownloadedArchive(Scene& scene)
        : RecordingsArchive(scene, QStringLiteral("MR"))
    {
    }

    bool writeNew() override
    {
        MediaArchiveDownloader downloader;
        const auto status = awaitResult<MediaArchiveDownloader::Status>([&](auto done) {
            downloader.download(
                scene_.server.url(QStringLiteral("/archive.zip")), archive(), {},
                [done](MediaArchiveDownloader::Status status, const QString&) { done(status); }, CheckedFileWrite::Options().toldByItsCaller());
        });
        if (!status)
            throw std::runtime_error("the download never ended");
        // Every other status counts as not saved; the message that comes with it is dropped in the
        // callback.
        return *status == MediaArchiveDownloader::Status::Completed;
    }
};

// One key for both directions: putOld() scrambles the picked file with it, and writeNew() needs
// the same one to get archiveBytes() back.
constexpr quint8 archiveKey = 0x3C;

class UnscrambledArchive final : public RecordingsArchive {
public:
    explicit UnscrambledArchive(Scene& scene)
        : RecordingsArchive(scene, QStringLiteral("HI"))
    {
    }

    void putOld() override
    {
        // The base puts the old archive in place; the scrambled source is a second file, which the
        // write reads and does not replace.
        RecordingsArchive::putOld();
        writeFile(picked(), archive_fixture::scrambled(archiveBytes(), archiveKey));
    }
    // unscrambleToFile() returns a value that tests true on failure, hence the negation.
    bool writeNew() override { return !content_archive::unscrambleToFile(picked(), archive(), archiveKey); }

private:
    // The expected sets do not name this file, so it has to stay outside folder(), or files()
    // would list it as a stray.
    QString picked() const { return scene_.root() + QStringLiteral("/picked/recordings.zip"); }
};

// ---- the recordings unpacked from the archive ----

class UnpackedRecordings final : public FileWrite {
public:
    explicit UnpackedRecordings(Scene& scene)
        : scene_(scene)
    {
    }

    // Only the archive is laid down here. The staging folder gets nothing, so the old state is
    // empty and whatever appears there comes from the extractor.
    void putOld() override { writeFile(archive(), archive_fixture::zipOf(entries())); }
    bool writeNew() override { return MediaArchiveExtractor().extract(archive(), staging()); }
    Files files() const override { return scene_.filesBelow(folder()); }
    Files oldFiles() const override { return {}; }
    Files newFiles() const override
    {
        Files files;
        for (const auto& [name, bytes] : entries())
            files.insert(relative(scene_, staging() + u'/' + name), bytes);
        return files;
    }
    // The parent of the staging folder is searched, so files unpacked beside it by mistake are
    // seen too.
    QString folder() const override { return QFileInfo(staging()).path(); }

private:
    static QList<archive_fixture::Entry> entries()
    {
        // The second entry lies in a subfolder, which the extractor has to create, and its 70000
        // bytes are more than one 65536-byte block could carry.
        return {{QStringLiteral("a.mp3"), "recording a"}, {QStringLiteral("marathi/b.mp3"), QByteArray(70000, 'b')}};
    }
    QString archive() const { return scene_.root() + QStringLiteral("/picked/unpack.zip"); }
    QString staging() const
    {
        return QDir::cleanPath(content_archive::stagingFolderOf(pathsIn(scene_, QStringLiteral("HI")).extractedDataPath));
    }

    Scene& scene_;
};

// ---- a large answer of the server, kept in a file while it arrives ----

const QString answerMark = QStringLiteral("korumbela-answer-");

QByteArray largeAnswer()
{
    // The text stays valid JSON, as the filling is plain letters that need no escapes. The loop
    // ends at 614400 bytes, and the closing quote and brace make it 614402.
    QByteArray body = "{\"lessons\":\"";
    for (int i = 0; body.size() < 600 * 1024; ++i)
        body += char('a' + i % 26);
    return body + "\"}";
}

class AnswerSpool final : public FileWrite {
public:
    explicit AnswerSpool(Scene& scene)
        : scene_(scene)
    {
    }

    void putOld() override {}
    bool writeNew() override
    {
        const QObject context;
        const auto outcome = awaitResult<HttpOutcome>([&](auto done) {
            scene_.services->http().fetch(scene_.server.url(QStringLiteral("/dictionary/lessons")), &context, done);
        });
        if (!outcome)
            throw std::runtime_error("the answer never came");
        // Its file goes with the last holder of the body, on a worker.
        waitUntil([this] { return files().isEmpty(); });
        // Stored only after the wait above. files() adds an entry as soon as received_ is set, so
        // storing it earlier would keep isEmpty() false and the wait could not succeed.
        if (outcome->isReply())
            received_ = outcome->reply->body;
        return outcome->isReply();
    }
    Files files() const override
    {
        Files found = scene_.filesBelow(scene_.support());
        found.removeIf([](const auto& entry) { return !entry.key().contains(answerMark); });
        // The bytes handed on are listed as if they were a file, under a name that is no path, so
        // one comparison covers both the answer and the absence of a leftover spool file.
        if (received_)
            found.insert(QStringLiteral("<the answer handed on>"), *received_);
        return found;
    }
    Files oldFiles() const override { return {}; }
    Files newFiles() const override { return {{QStringLiteral("<the answer handed on>"), largeAnswer()}}; }
    QString folder() const override { return scene_.support(); }

private:
    Scene& scene_;
    std::optional<QByteArray> received_;
};

} // namespace

Scene::Scene(const QString& root, FaultyDisk& disk)
    : disk(disk)
    , root_(QDir::cleanPath(root))
{
    // The folders are set before the services are built, so that services which ask for them find
    // this scene's root.
    fake.platform.folders = std::make_unique<ContentFolders>(root_);
    services = std::make_unique<AppServices>();
    if (!server.start())
        throw std::runtime_error("the loopback server did not start");
    // The lambda is called on the spot, here and in the two answers below, so the server is given
    // finished answers. The paths have to be those that the cases request.
    server.answer(QStringLiteral("GET"), QStringLiteral("/certificate.pdf"), [] {
        LoopbackServer::Answer answer;
        answer.body = certificate;
        answer.contentType = "application/pdf";
        return answer;
    }());
    server.answer(QStringLiteral("GET"), QStringLiteral("/archive.zip"), [] {
        LoopbackServer::Answer answer;
        answer.body = archiveBytes();
        answer.contentType = "application/zip";
        return answer;
    }());
    server.answer(QStringLiteral("GET"), QStringLiteral("/dictionary/lessons"), [] {
        LoopbackServer::Answer answer;
        answer.body = largeAnswer();
        return answer;
    }());
}

Scene::~Scene()
{
    // The services go first, while the fake platform and the server still exist, whatever the
    // order in which the members are destroyed.
    services.reset();
}

QString Scene::support() const
{
    return fake.platform.folders->applicationSupport();
}

QString Scene::downloads() const
{
    return fake.platform.folders->downloads();
}

Files Scene::filesBelow(const QString& folder) const
{
    Files files;
    // Hidden files are asked for as well, because a temporary file may begin with a dot and would
    // otherwise go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Matches the beginning of the name, so companions whose names extend the database's, such
        // as a journal, are skipped with it. Their bytes are not part of any expected state.
        if (QFileInfo(path).fileName().startsWith(HomeRemoteDatasource::kDatabaseFileName))
            continue;
        QFile file(path);
        // A file that cannot be opened stays in the set with a marker as its content, so it shows
        // as a difference and not as absent.
        files.insert(QDir(root_).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return files;
}

const std::vector<ProgramFile>& all()
{
    // Built once and kept until the program ends, so references from here and from named() stay
    // valid. The values stand in the order of ProgramFile's fields. Each lambda builds its case
    // when called, and a new object on the same scene finds the files that an earlier one left.
    static const std::vector<ProgramFile> files {
        {"pending_progress", true, true, true, [](Scene& s) { return std::make_unique<PendingProgress>(s, s.disk); }},
        {"preferences", true, true, true, [](Scene& s) { return std::make_unique<Preferences>(s); }},
        {"move_record", false, true, false, [](Scene& s) { return std::make_unique<MoveRecord>(s); }},
        {"damaged_mark", true, true, false, [](Scene& s) { return std::make_unique<DamagedMark>(s); }},
        {"certificate", true, true, false, [](Scene& s) { return std::make_unique<Certificate>(s); }},
        {"downloaded_archive", false, true, true, [](Scene& s) { return std::make_unique<DownloadedArchive>(s); }},
        {"unscrambled_archive", false, true, true, [](Scene& s) { return std::make_unique<UnscrambledArchive>(s); }},
        {"unpacked_recordings", false, false, false, [](Scene& s) { return std::make_unique<UnpackedRecordings>(s); }},
        {"answer_spool", false, false, false, [](Scene& s) { return std::make_unique<AnswerSpool>(s); }},
    };
    return files;
}

const ProgramFile& named(const QString& name)
{
    for (const ProgramFile& file : all())
        if (name == QLatin1String(file.name))
            return file;
    // Names are compared exactly, case included. The function returns a reference and has no entry
    // to give for an unknown name, so a misspelt one ends the run here.
    throw std::runtime_error("no program file is named " + name.toStdString());
}

} // namespace program_files
