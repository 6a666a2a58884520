/*
 * Drives the refresh of course content from end to end: download from a loopback server or import
 * from a picked archive, unpack, wipe, save, then load the shared lists. The controller works
 * through events and worker threads, so a test starts a road, waits for the finished signal, and
 * then compares the recorded phases, the database rows, the recordings and the kept archive. The
 * rule behind most tests is that a refresh which fails or is cut short leaves the earlier course
 * as it was. Faults are injected through server answers, database triggers, links, and a disk that
 * refuses writes. Time, speech, dialogs and the file picker are fakes.
 */
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"

#include "core/database/damaged_files.h"
#include "core/database/sqlite_file.h"
#include "core/resource/audios.h"
#include "core/util/constant.h"
#include "core/util/server_settings.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/content_transaction.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
#include "support/content_archive_fixture.h"
#include "support/faulty_disk.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"
#include "support/statement_pause.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

namespace {

using Answer = LoopbackServer::Answer;
using archive_fixture::Entry;

// The first three are asked of the content server. The archive's path is not known to the
// controller in advance: it learns the address from the answer to kMediaAddressPath.
const QString kLessonsPath = QStringLiteral("/api/v2/dictionary/lessons");
const QString kOtherMasterPath = QStringLiteral("/api/v2/dictionary/other_master");
const QString kMediaAddressPath = QStringLiteral("/api/v2/generate_zip_content");
const QString kArchivePath = QStringLiteral("/media/course.zip");
// The fixture stores this value as the archive key and offer() scrambles with it. Both have to use
// the same one, or the import could not read the archive.
constexpr quint8 kTestKey = 0x3C;

// Sends the bytes exactly as given, which lets a test answer with broken JSON or invalid UTF-8
// that a JSON helper could not produce.
Answer raw(QByteArray body, int status = 200)
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker instead of an empty array, so a lost file is not
    // mistaken for an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the folders on the way and replaces what the file held. The ASSERT leaves this helper
// only, so a test goes on after a failed write, with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The phase of a state, by its flag's name.
QString phaseOf(const FetchDataFromServerState& s)
{
    // The names are joined with commas when several flags are set, so an expected single name also
    // proves that no other of these flags was on.
    const QList<QPair<const char*, bool>> flags {{"isFetchingLessonData", s.isFetchingLessonData},
        {"isSavingLessonData", s.isSavingLessonData}, {"isFetchingOtherMasterData", s.isFetchingOtherMasterData},
        {"isSavingOtherMasterData", s.isSavingOtherMasterData}, {"isReadingLocalData", s.isReadingLocalData},
        {"isWipingOldData", s.isWipingOldData}, {"isDataReady", s.isDataReady}, {"isFetchingMediaUrl", s.isFetchingMediaUrl},
        {"isDownloadingZipFile", s.isDownloadingZipFile}, {"isExtractingZipFile", s.isExtractingZipFile},
        {"hasZipFileError", s.hasZipFileError}, {"isReadingOfflineFile", s.isReadingOfflineFile},
        {"hasDamagedStore", s.hasDamagedStore}};
    QStringList set;
    for (const auto& [name, on] : flags)
        if (on)
            set << QLatin1String(name);
    // Without any flag the two cases differ: a controller that has not started is idle, while one
    // that has started and shows no phase has failed.
    if (!s.isStarted)
        return set.isEmpty() ? QStringLiteral("idle") : QStringLiteral("not started: ") + set.join(u',');
    return set.isEmpty() ? QStringLiteral("failed") : set.join(u',');
}

// Keeps a server, a database, a controller and a record of its signals for one test. Table tests
// call startAfresh to get an empty database and a new controller without building the whole
// fixture again.
class ContentRefreshTest : public ::testing::Test {
public:
    // Constants and Audios are shared by the whole process, so what an earlier test left there has
    // to go first. Language and key are stored before the controller exists, so they are there
    // whenever it reads them.
    ContentRefreshTest()
    {
        Constants::resetSession();
        Audios::courseLanguage.clear();
        LocalSfStorage(h.fake.preferences, h.fake.secrets).changeCourseLanguage(QStringLiteral("MR"));
        h.fake.preferences.setInt(ServerSettings::archiveKeyKey, kTestKey);
        h.fake.preferences.setInt(ServerSettings::transferTimeoutKey, 10000);
        controller = std::make_unique<ContentRefreshController>(services());
        connect();
    }

    // The controller goes first, while the database and the server it works with are still there,
    // and the shared lists are cleared once it can no longer fill them.
    ~ContentRefreshTest() override
    {
        controller.reset();
        Constants::resetSession();
        Audios::courseLanguage.clear();
    }

    // The connections belong to one controller object. Wherever a test replaces the controller it
    // has to call this again, or phases and endings would stay silent and waitForEnd would run out
    // of time.
    void connect()
    {
        QObject::connect(controller.get(), &ContentRefreshController::stateChanged, &h.context,
            [this](const FetchDataFromServerState& s) { phases << phaseOf(s); });
        QObject::connect(controller.get(), &ContentRefreshController::finished, &h.context,
            [this](const QString& code, bool success) { endings << code + (success ? QStringLiteral(" ok") : QStringLiteral(" failed")); });
    }

    // The services are built over the current database object. That is why startAfresh drops the
    // controller before the database, and makes the new ones in the opposite order.
    ContentRefreshServices services()
    {
        // As the lesson list makes them, over the test's database object and the harness's client.
        return ContentRefreshServices::of(UseCases(std::make_shared<HomeRepository>(*database), ServerRepository(h.api)), *database);
    }

    QString databasePath() const
    {
        return QDir(h.fake.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }
    MediaContentPaths paths() const { return *MediaContentPaths::of(h.fake.platform.folders->applicationSupport(), QStringLiteral("MR")); }

    // The rows expected after a complete import of the served course, one per line. The same text
    // serves for the online refresh and for the archive import, which have to give the same
    // result.
    static QStringList importedRows()
    {
        return QString::fromUtf8(content_test::readFixture(QStringLiteral("content/imported_rows_MR.txt"))).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList rowsOfMR() const { return content_test::dumpContentRows(databasePath(), QStringLiteral("MR")); }

    // The same answer to every request of the path (a later call replaces it).
    void serve(const QString& path, Answer answer)
    {
        // The answer is captured by value, because the server calls the handler long after this
        // function has returned.
        h.server.respond(QStringLiteral("GET"), path, [answer](const LoopbackServer::Request&) { return answer; });
    }

    // The server of a whole course: lessons, reference data, the media archive's address and the archive.
    void serveCourse(Answer archive)
    {
        // Sets the four answers of a working server. Tests that need one of them broken replace it
        // after this call, since the latest answer for a path counts.
        serve(kLessonsPath, raw(content_test::readFixture(QStringLiteral("content/lessons.json"))));
        serve(kOtherMasterPath, raw(content_test::readFixture(QStringLiteral("content/other_master.json"))));
        // The address is that of the loopback server itself, so the archive's request is recorded
        // there with the others.
        serve(kMediaAddressPath, Answer::json(QJsonObject {{QStringLiteral("zip_file"), h.server.url(kArchivePath).toString()}}));
        serve(kArchivePath, std::move(archive));
    }
    // The first entry has the path of a recording from seedOldContent and replaces it; the second
    // is new. Tests that compare the kept archive byte for byte have to hold on to one result.
    static QByteArray mediaZip()
    {
        return archive_fixture::zipOf({{QStringLiteral("marathi/sub_tasks/st1.mp3"), "new recording"},
            {QStringLiteral("marathi/audios/hello.mp3"), QByteArray(4000, 'h')}});
    }

    // Earlier content of the course language: the seeded course, two recordings and the archive
    // they came in.
    void seedOldContent()
    {
        // The three files have different jobs: st1.mp3 is in the new archive too and should be
        // replaced, old.mp3 is not and should stay, and the archive is plain text because it is
        // just compared, not unpacked.
        writeCourse(*database, QStringLiteral("MR"));
        writeFile(paths().extractedDataPath + QStringLiteral("marathi/sub_tasks/st1.mp3"), "old recording");
        writeFile(paths().extractedDataPath + QStringLiteral("marathi/old.mp3"), "old");
        writeFile(paths().archivePath, "old archive");
    }
    // The kept archive is of the lessons' version, and no other waits beside it.
    void expectKeptArchive(const QByteArray& bytes) const
    {
        // Checks the content and then the folder's full listing, hidden entries included, so a
        // pending download left beside the kept archive would show.
        EXPECT_EQ(readFile(paths().archivePath), bytes);
        EXPECT_EQ(QDir(QFileInfo(paths().archivePath).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {QFileInfo(paths().archivePath).fileName()});
    }

    // What a refresh that fails or is cut short leaves as it was.
    struct PreviousContent {
        QStringList rows;
        QStringList recordings;
        // These lists are kept by LocalSfStorage and not in the database, so comparing the rows
        // would not notice a change to them.
        ReinforcementLists lists;
    };
    // From an empty database: the earlier content with lists of its own, and the course served.
    PreviousContent startWithPreviousContent()
    {
        // Starting afresh comes first because it deletes the database file that the seeding then
        // fills. Serving comes last, so a case can replace an answer afterwards.
        startAfresh();
        seedOldContent();
        PreviousContent previous;
        // A text of the test's own, so lists overwritten by an import would be told apart from
        // these.
        previous.lists.finalText = {QStringLiteral("previous")};
        LocalSfStorage(h.fake.preferences, h.fake.secrets).saveReinforcementData(QStringLiteral("MR"), previous.lists);
        previous.rows = rowsOfMR();
        previous.recordings = content_test::folderSnapshot(paths().extractedDataPath);
        serveCourse(raw(mediaZip()));
        return previous;
    }
    // Compares rows, recordings, lists and the kept archive with what was noted before the
    // refresh, and looks for leftovers beside the content folder.
    void expectPreviousContent(const PreviousContent& previous) const
    {
        EXPECT_EQ(rowsOfMR(), previous.rows);
        EXPECT_EQ(content_test::folderSnapshot(paths().extractedDataPath), previous.recordings);
        EXPECT_EQ(LocalSfStorage(h.fake.preferences, h.fake.secrets).loadReinforcementData(QStringLiteral("MR")), previous.lists);
        // The content path ends in a slash. Without cleanPath, absolutePath would name the content
        // folder itself instead of the folder that holds it.
        const QString beside = QFileInfo(QDir::cleanPath(paths().extractedDataPath)).absolutePath();
        // The content folder has to be the single entry: the staged and the set-aside folders
        // would stand here under names of their own.
        EXPECT_EQ(QDir(beside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' '), QStringLiteral("Korumbela-Data(MR)"))
            << "nothing staged or set aside is left";
        expectKeptArchive("old archive");
    }

    // An empty database and a new controller, for the next case of a table.
    void startAfresh()
    {
        // The order is needed: the controller uses the database object, and the object has to
        // close the file before the file is deleted.
        controller.reset();
        database.reset();
        // SQLite may keep recent changes in the side files of a database in WAL mode, so they have
        // to go together with the main file.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(databasePath() + suffix);
        database = std::make_unique<HomeRemoteDatasource>();
        controller = std::make_unique<ContentRefreshController>(services());
        connect();
        // The phases are not cleared, which is why the table tests look at the controller's
        // current state instead. The recordings on disk stay as well, and seedOldContent writes
        // its own files over them.
        endings.clear();
    }

    // Every file and folder of the test's folders except the database's files and the media archive.
    QStringList filesBesideTheDatabaseAndTheArchive() const
    {
        QStringList files = content_test::folderSnapshot(h.fake.dir.path());
        // The archive's folder holds nothing else.
        const QString archiveFolder = QDir(h.fake.dir.path()).relativeFilePath(QFileInfo(paths().archivePath).path()) + u'/';
        // Matching the database by name also drops its side files, whose names begin with the same
        // text.
        files.removeIf([&](const QString& line) {
            return line.contains(HomeRemoteDatasource::kDatabaseFileName) || line.startsWith(archiveFolder);
        });
        return files;
    }

    // Counts the endings since the last startAfresh. After a second refresh on the same controller
    // a test has to ask for 2, or the first ending would satisfy the wait at once.
    bool waitForEnd(int count = 1) { return waitUntil([&] { return endings.size() >= count; }, 20000); }

    QStringList spoken() const
    {
        // The fake writes a spoken line as say, language, rate and the text in quotes. Taking the
        // part after the first quote turns say hi-IN 0.5 "100 %" into 100 %.
        QStringList said;
        for (const QString& line : h.fake.transcript.lines())
            if (line.startsWith(QLatin1String("say ")))
                said << line.section(u'"', 1, 1);
        return said;
    }

    // Declared first and so destroyed last: the database, the log and the controller below all go
    // while the fake platform and the server still exist.
    ServerHarness h;
    // The UI thread's database object, over the file in the harness's fake platform folder.
    std::unique_ptr<HomeRemoteDatasource> database = std::make_unique<HomeRemoteDatasource>();
    content_test::LogLines log;
    // Declared after the database so that it is destroyed before it.
    std::unique_ptr<ContentRefreshController> controller;
    QStringList phases;
    // One text per finished signal, the language and then ok or failed, for example MR ok. A
    // repeated signal would show as an extra entry.
    QStringList endings;
};

// ---- the online refresh ----

TEST_F(ContentRefreshTest, AFullRefreshStoresTheCourseUnpacksTheMediaAndLoadsTheSharedLists)
{
    // The course in place beforehand makes this a replacement rather than a first load, so the
    // test also sees which old files survive.
    seedOldContent();
    // Made once: a zip carries its entries' modification times.
    const QByteArray zip = mediaZip();
    serveCourse(raw(zip));

    ASSERT_TRUE(controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(endings, QStringList {"MR ok"});
    // Everything is fetched, parsed, downloaded and unpacked before the old content is touched.
    EXPECT_EQ(phases,
        (QStringList {"isFetchingLessonData", "isFetchingOtherMasterData", "isFetchingMediaUrl", "isDownloadingZipFile",
            "isExtractingZipFile", "isWipingOldData", "isSavingLessonData", "isSavingOtherMasterData", "idle",
            "isReadingLocalData", "isDataReady"}));
    EXPECT_EQ(rowsOfMR(), importedRows());
    ASSERT_TRUE(controller->state().lessonList.has_value());
    // The list shown, the shared lesson table and the id list have to name the same lessons in the
    // same order. The next lines compare them pairwise.
    EXPECT_EQ(serverIdsOf(*controller->state().lessonList), Constants::lessonIdList);
    EXPECT_EQ(serverIdsOf(Constants::listOfLessonTableData), Constants::lessonIdList);
    EXPECT_EQ(Constants::lessonIdList.size(), 2);
    EXPECT_FALSE(Constants::listOfLessonType.isEmpty());
    EXPECT_FALSE(Constants::otherMasterCharactersTableData.isEmpty());
    EXPECT_EQ(Audios::courseLanguage, QStringLiteral("MR"));

    // The archive replaced its own files and left the others; nothing is left half-way.
    const QString content = paths().extractedDataPath;
    // The first file was replaced by the archive, the second added, and the third, which the
    // archive does not hold, was left in place.
    EXPECT_EQ(readFile(content + QStringLiteral("marathi/sub_tasks/st1.mp3")), "new recording");
    EXPECT_EQ(readFile(content + QStringLiteral("marathi/audios/hello.mp3")), QByteArray(4000, 'h'));
    EXPECT_EQ(readFile(content + QStringLiteral("marathi/old.mp3")), "old");
    // Compared with the very bytes that were served, so the kept archive is the download itself
    // and not a copy packed again.
    EXPECT_EQ(readFile(paths().archivePath), zip);
    // The folders in which new recordings wait and old ones are set aside during the exchange.
    // Either of them left behind would mean an exchange that did not finish.
    EXPECT_FALSE(QFileInfo::exists(content + QStringLiteral("../Korumbela-Data(MR).incoming")));
    EXPECT_FALSE(QFileInfo::exists(content + QStringLiteral("../Korumbela-Data(MR).previous")));

    // The archive address is fetched without the credentials of the content server.
    const auto archiveRequests = h.server.requestsTo(kArchivePath);
    ASSERT_EQ(archiveRequests.size(), 1);
    EXPECT_TRUE(archiveRequests.first().header("Authorization").isEmpty());
    EXPECT_TRUE(archiveRequests.first().header("Api-Key").isEmpty());
    EXPECT_FALSE(controller->isRunning());
}

// The bodies are decoded and read by a worker, not by the reply handler in the UI thread: the
// lesson model's own log lines (three null types in the fixture) come from another thread.
TEST_F(ContentRefreshTest, TheServersBodiesAreDecodedAndReadOffTheUiThread)
{
    serveCourse(raw(mediaZip()));
    ASSERT_TRUE(controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR ok"});
    // The total is counted first and then the worker threads' share. Both being 3 leaves none that
    // came from the UI thread.
    EXPECT_EQ(log.lines().count(QStringLiteral("json is null in types")), 3);
    EXPECT_EQ(log.workerLines().count(QStringLiteral("json is null in types")), 3);
}

// The expected input types (a row for every sub-task) are read by a worker of their own: loading
// the shared lists does not wait for them, and they join the shared map when they arrive.
TEST_F(ContentRefreshTest, TheExpectedInputTypesArriveFromAWorkerAfterTheSharedListsAreLoaded)
{
    serveCourse(raw(mediaZip()));
    ASSERT_TRUE(controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    ASSERT_TRUE(waitForEnd());
    // The refresh may finish before this worker does, so the end of the refresh is not enough to
    // wait for.
    ASSERT_TRUE(waitUntil([] { return !Constants::expectedInputTypeWithIdMap.isEmpty(); }));
    // A copy of the complete map, since the shared one is emptied below and the second load is
    // compared with it.
    const QHash<QString, QString> types = Constants::expectedInputTypeWithIdMap;

    // The workers' one thread is kept busy until the lists are loaded: a read waited for in the UI
    // thread would be taken off the pool and run there.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // One semaphore tells that the blocking job has begun, the other keeps it waiting. Together
    // they make sure that the pool has no free thread during the load.
    QSemaphore started;
    QSemaphore hold;
    pool.setMaxThreadCount(1);
    pool.start([&] {
        started.release();
        hold.acquire();
    });
    // Runs on every way out, including an ASSERT that fails early. Otherwise the blocked job would
    // keep its thread and the pool would stay at one thread for later tests. Releasing twice does
    // no harm.
    const auto release = qScopeGuard([&] {
        hold.release();
        pool.setMaxThreadCount(threads);
    });
    // Without this wait the load could start before the blocking job held the only thread, and its
    // worker might slip in first.
    started.acquire();

    // Both are emptied so that whatever they hold after the load was put there by it.
    Constants::expectedInputTypeWithIdMap.clear();
    Constants::listOfLessonType.clear();
    controller->loadSharedListsForLocalLessons(QStringLiteral("MR"), Constants::listOfLessonTableData);
    // The one worker thread is blocked, so a filled map could only mean that the read had run in
    // the calling thread.
    EXPECT_TRUE(Constants::expectedInputTypeWithIdMap.isEmpty()) << "not read in the UI thread";
    EXPECT_FALSE(Constants::listOfLessonType.isEmpty()) << "the other lists are there";
    // Lets the blocking job end. The read that was queued behind it can now run and fill the map.
    hold.release();
    ASSERT_TRUE(waitUntil([] { return !Constants::expectedInputTypeWithIdMap.isEmpty(); }));
    EXPECT_EQ(Constants::expectedInputTypeWithIdMap, types);
}

// The rows and the shared lists are read after the import in several events of the window
// thread, not in one: a call queued when the rows are read runs before the lists are all there,
// and the list is shown only after them.
TEST_F(ContentRefreshTest, AfterTheImportTheWindowGoesOnBetweenTheReadsOfTheSharedLists)
{
    serveCourse(raw(mediaZip()));
    QStringList seen;
    QObject::connect(controller.get(), &ContentRefreshController::stateChanged, &h.context, [&](const FetchDataFromServerState& s) {
        // This handler also hears the other phases; the one that matters is the moment at which
        // the reading of the local data begins.
        if (!s.isReadingLocalData)
            return;
        // A queued call runs once control is back in the event loop. If the controller read
        // everything within one event, it could run only after the lists were complete.
        QMetaObject::invokeMethod(
            &h.context,
            [&] {
                // The three answers tell how far the controller had come: the list already on
                // show, the lists still empty, or loaded but not yet shown.
                seen << (controller->state().isDataReady ? QStringLiteral("the list was shown first")
                        : Constants::otherMasterCharactersTableData.isEmpty() ? QStringLiteral("the lists were still loading")
                                                                                : QStringLiteral("the lists were loaded first"));
            },
            Qt::QueuedConnection);
    });
    ASSERT_TRUE(controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR ok"});
    // A single entry also shows that the reading phase was announced once.
    EXPECT_EQ(seen, QStringList {"the lists were still loading"});
    EXPECT_FALSE(Constants::otherMasterCharactersTableData.isEmpty());
    EXPECT_FALSE(Constants::listOfLessonType.isEmpty());
    EXPECT_EQ(Constants::lessonIdList.size(), 2);
}

TEST_F(ContentRefreshTest, TheMediaDownloadSpeaksItsPercentageEveryThreeSecondsAndOneHundredOnce)
{
    const QByteArray zip = mediaZip();
    Answer archive = raw(zip);
    archive.hold = true; // nothing at first, then 40 % of the body, then the rest
    // Two fifths of the body. If the archive had 1000 bytes, the pause would come after 400, the
    // fraction would be 0.4 and the spoken text 40 %.
    const qsizetype part = zip.size() * 2 / 5;
    archive.pauseAt = {part};
    serveCourse(archive);

    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    // The request has to have reached the server before the held answer is of any use to the test.
    ASSERT_TRUE(waitUntil([&] { return h.server.requestsTo(kArchivePath).size() == 1; }));
    ASSERT_TRUE(controller->state().isDownloadingZipFile);
    // Drops what was said during the earlier phases, so the lists compared below start with the
    // download.
    h.fake.transcript.clear();

    // The fake clock moves by one tick, so the test hears the spoken progress without waiting for
    // real seconds. No byte has come yet, hence 0 %.
    h.fake.scheduler.advance(SpokenProgress::tickMs);
    EXPECT_EQ(spoken(), QStringList {"0 %"});
    // The first release lets the answer go as far as the pause; the second, further down, sends
    // the rest.
    h.server.releaseHeld();
    // The bytes arrive through the real network stack, so the fraction has to be waited for before
    // the clock moves on.
    ASSERT_TRUE(waitUntil([&] { return controller->fractions().downloadProgress > 0.0; }));
    EXPECT_DOUBLE_EQ(controller->fractions().downloadProgress, double(part) / double(zip.size()));
    h.fake.scheduler.advance(SpokenProgress::tickMs);
    EXPECT_EQ(spoken(), (QStringList {"0 %", QString::number(qRound(100.0 * part / zip.size())) + QStringLiteral(" %")}));

    h.server.releaseHeld();
    ASSERT_TRUE(waitForEnd());
    // Three more ticks after the end: a progress timer that had not been stopped would speak again
    // here.
    h.fake.scheduler.advance(3 * SpokenProgress::tickMs);
    // The first two entries were checked above. What follows them has to be a single 100 %,
    // although several phases ran to completion after the download.
    EXPECT_EQ(spoken().mid(2), QStringList {"100 %"})
        << "once for the download: the wipe and the two saves that end a moment later say it no more";
    EXPECT_EQ(endings, QStringList {"MR ok"});
    // Beside a screen reader, in turn with what it reads.
    EXPECT_TRUE(h.fake.transcript.lines().contains(QStringLiteral("say hi-IN 0.5 \"100 %\"")))
        << h.fake.transcript.lines().join(u'\n').toStdString();
    // The fake marks an utterance that waits for its turn beside a screen reader, so the mark
    // shows how the progress was asked to be said.
    EXPECT_TRUE(h.fake.speech.utterances.contains(QStringLiteral("100 % (in turn)")))
        << h.fake.speech.utterances.join(u'\n').toStdString();

    // The next refresh is heard to its end again.
    serveCourse(raw(zip));
    h.fake.transcript.clear();
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    // The second ending on the same controller, hence the count of 2.
    ASSERT_TRUE(waitForEnd(2));
    // The clock was not advanced during this refresh, so no tick spoke a percentage on the way and
    // just the closing one is heard. It has to come again although it was said for the refresh
    // before.
    EXPECT_EQ(spoken().filter(QStringLiteral("%")), QStringList {"100 %"});
}

TEST_F(ContentRefreshTest, WithoutAConnectionTheDialogOffersRetryWhichGoesOn)
{
    seedOldContent();
    serveCourse(raw(mediaZip()));
    // Called after serveCourse: the loopback server keeps its answers, but requests now go to an
    // address that refuses them until the test sets the address back.
    h.useRefusedServer();

    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    // The refresh has not ended at this point. It waits for the learner's answer, so the test
    // waits for the dialog and not for an ending.
    ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
    EXPECT_EQ(h.fake.dialogs.openDialogs(), QStringList {Dialogs::internetConnectivityDialogName});
    EXPECT_NE(rowsOfMR(), importedRows());

    // The connection is back: Retry fetches again and the refresh goes on to the end.
    ServerSettings::setBaseUrlOverride(h.server.url());
    h.fake.dialogs.answer(Dialogs::retryAnswer);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR ok"});
    // The state is the failed one while the dialog is open. Retry goes back to the lessons, the
    // first step, within the same refresh, which is why just one ending was recorded.
    EXPECT_EQ(phases.mid(0, 3), (QStringList {"isFetchingLessonData", "failed", "isFetchingLessonData"}));
    EXPECT_EQ(rowsOfMR(), importedRows());
}

// Close gives the refresh up. In contrast to Retry it leads to an ending, and since the connection
// failed at the first request nothing had been written.
TEST_F(ContentRefreshTest, CloseOnTheConnectivityDialogEndsInTheFailedViewWithTheOldContent)
{
    seedOldContent();
    const QStringList before = rowsOfMR();
    h.useRefusedServer();
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitUntil([&] { return h.fake.dialogs.hasDialog(); }));
    h.fake.dialogs.answer(Dialogs::closeAnswer);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR failed"});
    EXPECT_EQ(phaseOf(controller->state()), QStringLiteral("failed"));
    EXPECT_EQ(rowsOfMR(), before);
}

// Breaks one of the two data answers per case, by status, by shape, by encoding or by a lost
// connection. The wipe comes after all fetching, so the rows and recordings have to be untouched
// in each case.
TEST_F(ContentRefreshTest, AFailureAfterTheLessonsWereFetchedLeavesTheOldContent)
{
    struct Case {
        const char* name;
        // Runs after serveCourse and replaces one of its answers; the other answers stay those of
        // a working server.
        std::function<void(ContentRefreshTest&)> breakIt;
        // The beginning of an expected log line. Some cases give more of it, to tell apart the
        // causes within the same phase.
        const char* log;
    };
    const Case cases[] = {
        {"the reference data answers 500",
            [](ContentRefreshTest& t) { t.serve(kOtherMasterPath, raw(R"({"message":"down"})", 500)); },
            "Exception accur in fetching Other master data from server "},
        {"the reference data is not what the model reads",
            [](ContentRefreshTest& t) { t.serve(kOtherMasterPath, raw(R"({"characters": 3})")); },
            "Exception accur in fetching Other master data from server "},
        {"the lessons carry an id written 12.0",
            [](ContentRefreshTest& t) {
                QByteArray lessons = content_test::readFixture(QStringLiteral("content/lessons.json"));
                // Rewrites the first id up to the comma after it. The text stays valid JSON, so
                // the refusal comes from the model's reading and not from the parser.
                const qsizetype at = lessons.indexOf("\"id\":");
                const qsizetype end = lessons.indexOf(',', at);
                ASSERT_TRUE(at >= 0 && end > at);
                lessons.replace(at, end - at, "\"id\": 12.0");
                t.serve(kLessonsPath, raw(lessons));
            },
            "Exception accur in fetching lesson list from server "},
        {"the lessons are not JSON", [](ContentRefreshTest& t) { t.serve(kLessonsPath, raw("lessons")); },
            "Exception accur in fetching lesson list from server Invalid JSON: "},
        {"the lessons are not UTF-8",
            [](ContentRefreshTest& t) {
                QByteArray lessons = content_test::readFixture(QStringLiteral("content/lessons.json"));
                // The byte C3 opens a two-byte character, but 28 is a plain bracket and cannot
                // continue it. The rest of the body remains well formed, so the encoding is the
                // one fault.
                lessons.replace("Home row", "Home\xC3\x28row");
                t.serve(kLessonsPath, raw(lessons));
            },
            "Exception accur in fetching lesson list from server Invalid JSON: the text is not valid UTF-8"},
        {"the reference data is not JSON", [](ContentRefreshTest& t) { t.serve(kOtherMasterPath, raw("{\"characters\": [")); },
            "Exception accur in fetching Other master data from server Invalid JSON: "},
        {"the lessons are cut off halfway",
            [](ContentRefreshTest& t) {
                Answer cut = raw(content_test::readFixture(QStringLiteral("content/lessons.json")));
                // The server closes the connection after half the body, so the client sees a
                // broken transfer instead of a short but complete answer.
                cut.closeAt = cut.body.size() / 2;
                t.serve(kLessonsPath, cut);
            },
            "Exception accur in fetching lesson list from server socket error"},
        {"the reference data is cut off halfway",
            [](ContentRefreshTest& t) {
                Answer cut = raw(content_test::readFixture(QStringLiteral("content/other_master.json")));
                cut.closeAt = cut.body.size() / 2;
                t.serve(kOtherMasterPath, cut);
            },
            "Exception accur in fetching Other master data from server socket error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveCourse(raw(mediaZip()));
        c.breakIt(*this);
        startAfresh();
        seedOldContent();
        const QStringList before = rowsOfMR();

        controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(endings, QStringList {"MR failed"});
        EXPECT_EQ(phaseOf(controller->state()), QStringLiteral("failed"));
        EXPECT_EQ(rowsOfMR(), before);
        EXPECT_EQ(readFile(paths().extractedDataPath + QStringLiteral("marathi/sub_tasks/st1.mp3")), "old recording");
        bool logged = false;
        // Looks through all lines, because the controller logs other things around the failure.
        for (const QString& line : log.lines())
            logged = logged || line.startsWith(QLatin1String(c.log));
        EXPECT_TRUE(logged) << c.log;
    }
}

// Goes through the later steps: the archive's address, its download, its unpacking, the wipe and
// both saves. The database steps fail inside the transaction, so the rows deleted or written
// before the fault have to come back with it.
TEST_F(ContentRefreshTest, AFailureOfTheMediaOrOfTheSaveLeavesThePreviousLessonsAndRecordings)
{
    struct Case {
        const char* name;
        std::function<void(ContentRefreshTest&)> arrange;
        const char* log;
    };
    // Makes a case that installs a trigger in the test's database. The trigger raises ABORT at the
    // chosen table, so SQLite itself refuses that statement and the production code needs no hook.
    const auto failing = [](const char* trigger) {
        return [trigger](ContentRefreshTest& t) { SqliteFile(t.databasePath()).exec(QLatin1String(trigger)); };
    };
    // A null log stands for a case in which no particular line is expected. The last case fails at
    // the end of the reference data, when nearly everything has been written, and so asks most of
    // the rollback.
    const Case cases[] = {
        {"no media address", [](ContentRefreshTest& t) { t.serve(kMediaAddressPath, Answer::json(QJsonObject {})); }, nullptr},
        {"the archive answers 404", [](ContentRefreshTest& t) { t.serve(kArchivePath, raw("gone", 404)); },
            "Exception occurred while downloading media from server: "},
        {"the archive is not a zip archive", [](ContentRefreshTest& t) { t.serve(kArchivePath, raw("not a zip")); },
            "Exception accur in extracting zip file "},
        {"a delete of the wipe fails",
            failing("CREATE TRIGGER injected_failure BEFORE DELETE ON other_master_games_table BEGIN SELECT RAISE(ABORT, 'injected'); END;"),
            "Error occurred while removing data from local database: "},
        {"a row of the lesson tree fails",
            failing("CREATE TRIGGER injected_failure BEFORE INSERT ON sub_lesson_table BEGIN SELECT RAISE(ABORT, 'injected'); END;"),
            "Error occurred while saving data in local database: "},
        {"the last row of the reference data fails",
            failing("CREATE TRIGGER injected_failure BEFORE INSERT ON "
                    "other_master_configuration_evaluation_certificate_grade_certificate_grade_speed_table BEGIN SELECT "
                    "RAISE(ABORT, 'injected'); END;"),
            "Error occurred while saving data in local database: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviousContent previous = startWithPreviousContent();
        // After the seeding, because the trigger needs its table to exist, and an insert trigger
        // installed earlier would have stopped the seeding itself.
        c.arrange(*this);

        controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(endings, QStringList {"MR failed"});
        EXPECT_EQ(phaseOf(controller->state()), QStringLiteral("failed"));
        expectPreviousContent(previous);
        if (c.log) {
            bool logged = false;
            for (const QString& line : log.lines())
                logged = logged || line.startsWith(QLatin1String(c.log));
            EXPECT_TRUE(logged) << c.log;
        }
        // A trigger is part of the database file and outlives the connection that made it, so it
        // is removed explicitly.
        SqliteFile(databasePath()).exec(QStringLiteral("DROP TRIGGER IF EXISTS injected_failure"));
    }
}

// The program closes in the middle of a refresh: the screens go, and the controller with them,
// while its import is inside a statement of one of its steps. The import ends at that statement
// and waits for nothing more; the previous lessons, lists and recordings are there as they were;
// what was staged goes, and the next start finds nothing to settle.
TEST_F(ContentRefreshTest, TheControllerThatGoesInTheMiddleOfTheImportEndsItWithTheOldContentWhole)
{
    // Each moment names the statement that a trigger catches, as timing and table, and the count
    // of the call at which the import is held.
    const struct {
        const char* name;
        const char* when;
        int call;
    } moments[] = {
        {"the wipe", "BEFORE DELETE ON sub_task_table", 1},
        {"the lessons", "AFTER INSERT ON sub_task_table", 1},
        {"the reference data", "AFTER INSERT ON other_master_games_levels_steps_table", 1},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.name);
        // Made anew for each moment, with its own database, since the import is broken off at a
        // different step each time.
        const PreviousContent previous = startWithPreviousContent();

        // The connection of the import's jobs, known before the first of them runs.
        std::atomic<db::DatabaseConnection*> jobs {nullptr};
        ContentRefreshServices withJobsKnown = services();
        // Wraps the factory of the import's jobs. It first runs a small job that notes the
        // connection's address, then hands the same transaction to the original factory, so the
        // jobs themselves run unchanged.
        withJobsKnown.contentJobs = [make = withJobsKnown.contentJobs, &jobs](std::shared_ptr<ContentTransaction> transaction) {
            transaction->run([&jobs](HomeRemoteDatasource& database) {
                jobs = &database.connection();
                return true;
            });
            return make(std::move(transaction));
        };
        // Takes the place of the controller that startWithPreviousContent made, so the signals
        // have to be connected again.
        controller = std::make_unique<ContentRefreshController>(std::move(withJobsKnown));
        connect();
        // Holds the caught statement until a stop has been requested on the import's connection.
        // Thus the controller is certain to go while the statement is still running, without any
        // timing by sleep.
        StatementPause pause(moment.call, [&jobs] { return jobs.load() && jobs.load()->stopRequested(); });
        // Installed after the seeding, which writes to the same tables and would otherwise be
        // caught itself.
        SqliteFile(databasePath()).exec(StatementPause::createTrigger(QLatin1String(moment.when)));

        controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
        // Waits until the import is really inside the statement; destroying the controller earlier
        // would test a different moment.
        ASSERT_TRUE(waitUntil([&] { return pause.calls() >= moment.call; }));
        // Destroying the controller has to request the stop, as that is what lets the held
        // statement go on.
        controller.reset();
        SqliteFile(databasePath()).exec(StatementPause::dropTrigger());

        // The count stands at the moment's own call: one more row written to that table after the
        // stop would have raised it.
        EXPECT_EQ(pause.calls(), moment.call) << "nothing written after the close";
        // The controller went before the refresh was over, so nobody is told of an end.
        EXPECT_TRUE(endings.isEmpty()) << endings.join(u',').toStdString();
        expectPreviousContent(previous);
        // A second data source stands for the next start of the program. An empty result means
        // that no half-finished exchange of recordings was found.
        HomeRemoteDatasource nextStart;
        EXPECT_TRUE(content_archive::settleContentFolders(h.fake.platform.folders->applicationSupport(), nextStart).isEmpty());
    }
}

// The unpacking of a large media archive on a worker: the controller that goes asks it to stop,
// and it ends at its next block instead of writing the rest (the program's end waits for it).
TEST_F(ContentRefreshTest, TheControllerThatGoesWhileItUnpacksEndsTheUnpacking)
{
    seedOldContent();
    const QStringList recordings = content_test::folderSnapshot(paths().extractedDataPath);
    // 64 MiB in a single entry, so that plenty of blocks are still to be written when the
    // controller goes.
    serveCourse(raw(archive_fixture::zipOf({{QStringLiteral("marathi/big.mp3"), QByteArray(64 << 20, 'b')}})));
    // The controller must not be destroyed inside its own signal, so the handler queues the reset.
    // The wait below then watches for the pointer to become empty.
    QObject::connect(controller.get(), &ContentRefreshController::stateChanged, &h.context, [this](const FetchDataFromServerState& s) {
        if (s.isExtractingZipFile)
            // Once the unpacking has been handed to its worker.
            QMetaObject::invokeMethod(&h.context, [this] { controller.reset(); }, Qt::QueuedConnection);
    });
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitUntil([&] { return !controller; }));
    // The worker may still be in its last block after the controller has gone. Folders and log are
    // compared once the pool is empty.
    QThreadPool::globalInstance()->waitForDone();
    // The line proves that the unpacking was stopped; an unpacking that had run to its end would
    // leave the recordings unchanged here as well.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Exception accur in extracting media The unpacking was stopped")).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(content_archive::stagingFolderOf(paths().extractedDataPath) + QStringLiteral("marathi/big.mp3")));
    EXPECT_EQ(content_test::folderSnapshot(paths().extractedDataPath), recordings);
}

// The database file found damaged while the course downloads (by the check of every page, or a
// read elsewhere): nothing of it can be saved. The road ends in the view that says a restart helps,
// with nothing changed, and Retry is not offered: it would fail again for the rest of the run.
TEST_F(ContentRefreshTest, AFileFoundDamagedDuringTheDownloadEndsInTheViewThatSaysToRestart)
{
    seedOldContent();
    const QStringList before = rowsOfMR();
    serveCourse(raw(mediaZip()));
    const QByteArray lessons = content_test::readFixture(QStringLiteral("content/lessons.json"));
    // The damage is reported from within the answer to the lessons request. That places it after
    // the start of the refresh and before anything is saved.
    h.server.respond(QStringLiteral("GET"), kLessonsPath, [this, lessons](const LoopbackServer::Request&) {
        db::DamagedFiles::report(database->connection().filePath(), QStringLiteral("The database file is damaged: found by the test"));
        return raw(lessons);
    });
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR failed"});
    EXPECT_EQ(phaseOf(controller->state()), QStringLiteral("hasDamagedStore"));
    ASSERT_FALSE(spoken().isEmpty());
    EXPECT_EQ(spoken().last(), ContentRefreshController::damagedStoreText + QStringLiteral(". Please restart Korumbela to download them again. ")
            + ContentRefreshController::damagedStoreKeysText);
    EXPECT_EQ(rowsOfMR(), before);
    // The ending says failed, yet hasFailed is false: that question is about a failure that can be
    // retried, and this view has none.
    EXPECT_FALSE(controller->hasFailed());
    EXPECT_FALSE(controller->retry());
    // The refused retry sent no request of its own.
    EXPECT_EQ(h.server.requestsTo(kLessonsPath).size(), 1);
}

// The staged recordings go in as a whole or not at all, and never into or through a link.
TEST_F(ContentRefreshTest, ARecordingThatCannotBeMovedInLeavesTheOldLessonsAndRecordings)
{
    // A folder outside the content that stands for somebody else's files. Its one file has the
    // name of a recording in the archive, so writing through a link would be noticed.
    const QString elsewhere = h.fake.dir.filePath(QStringLiteral("elsewhere"));
    struct Case {
        const char* name;
        std::function<void(ContentRefreshTest&)> arrange;
        // Part of the log line that names the obstacle. The beginning of the line is the same for
        // the three cases and is checked in the loop.
        const char* log;
    };
    const Case cases[] = {
        {"a folder where the archive has a file, after files that could move",
            [](ContentRefreshTest& t) { writeFile(t.paths().extractedDataPath + QStringLiteral("marathi/zz/last.mp3/kept.mp3"), "kept"); },
            "is a folder where the new content has a file"},
        {"a link to a folder outside",
            [elsewhere](ContentRefreshTest& t) {
                QDir(t.paths().extractedDataPath + QStringLiteral("marathi/sub_tasks")).removeRecursively();
                ASSERT_TRUE(QFile::link(elsewhere, t.paths().extractedDataPath + QStringLiteral("marathi/sub_tasks")));
            },
            "is a symbolic link"},
        {"the content folder is a link",
            [elsewhere](ContentRefreshTest& t) {
                // The link has to take the name of the folder itself, so the trailing slash is
                // removed first.
                const QString content = QDir::cleanPath(t.paths().extractedDataPath);
                QDir(content).removeRecursively();
                ASSERT_TRUE(QFile::link(elsewhere, content));
            },
            "is a symbolic link or not a folder"},
    };
    // The entry that meets the folder in the first case stands last, after two files that could be
    // moved without trouble.
    const QByteArray zip = archive_fixture::zipOf({{QStringLiteral("marathi/audios/hello.mp3"), "hello"},
        {QStringLiteral("marathi/sub_tasks/st1.mp3"), "new recording"}, {QStringLiteral("marathi/zz/last.mp3"), "last"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        seedOldContent();
        // The folder is rebuilt after the seeding because a link from the case before may still be
        // in place, and seedOldContent then writes its recording through it into this folder.
        QDir(elsewhere).removeRecursively();
        writeFile(elsewhere + QStringLiteral("/st1.mp3"), "not ours");
        c.arrange(*this);
        const QStringList before = rowsOfMR();
        // Taken after arrange, so the obstacle is part of the picture to be preserved.
        const QStringList everything = filesBesideTheDatabaseAndTheArchive();
        serveCourse(raw(zip));

        controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(endings, QStringList {"MR failed"});
        EXPECT_EQ(rowsOfMR(), before);
        // Only the database and the downloaded archive changed: not the content folder, not the
        // link's target, nothing else.
        EXPECT_EQ(filesBesideTheDatabaseAndTheArchive().join(u'\n').toStdString(), everything.join(u'\n').toStdString());
        bool logged = false;
        // Beginning and cause have to stand in the same line; found in two different lines they
        // would prove nothing.
        for (const QString& line : log.lines())
            logged = logged || (line.startsWith(QLatin1String("Exception accur in extracting zip file ")) && line.contains(QLatin1String(c.log)));
        EXPECT_TRUE(logged) << c.log;
    }
}

// Both entry points share one guard: while a refresh runs, another refresh and an import are
// refused, and the running one goes on to its normal end.
TEST_F(ContentRefreshTest, ASecondRequestWhileOneRunsIsRefusedAndLogged)
{
    Answer lessons = raw(content_test::readFixture(QStringLiteral("content/lessons.json")));
    serveCourse(raw(mediaZip()));
    // The held answer keeps the first refresh in its first phase for as long as the test needs.
    serve(kLessonsPath, Answer::held(lessons));

    ASSERT_TRUE(controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    ASSERT_TRUE(waitUntil([&] { return h.server.requestsTo(kLessonsPath).size() == 1; }));
    // A pick is ready, so an import that was wrongly let through would leave its request for a
    // file in the transcript, where the test looks below.
    h.fake.filePicker.nextPick = QStringLiteral("/nowhere.zip");
    EXPECT_FALSE(controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    EXPECT_FALSE(controller->syncDataOffline());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("fetchDataEitherOnlineOrOffline refused: the content is already being loaded")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("syncDataOffline refused: the content is already being loaded")));
    EXPECT_TRUE(controller->state().isFetchingLessonData) << "the refused request leaves the running one's view";
    EXPECT_FALSE(h.fake.transcript.lines().contains(QStringLiteral("pick file zip")));

    // From here on the path answers at once, for the refresh started at the end of the test. The
    // release lets the answer already being held go out.
    serve(kLessonsPath, lessons);
    h.server.releaseHeld();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR ok"});
    // One request for the lessons in total, so the refused call sent none and was not kept for
    // later either.
    EXPECT_EQ(h.server.requestsTo(kLessonsPath).size(), 1);
    // Once it has ended, the next one runs.
    EXPECT_TRUE(controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    ASSERT_TRUE(waitForEnd(2));
}

TEST_F(ContentRefreshTest, WithoutMediaDownloadAndInCloseModeTheMediaStepsAreLeftOut)
{
    serveCourse(raw(mediaZip()));
    // Turns off the archive's address request, the download and the unpacking; lessons and
    // reference data are still fetched and saved.
    controller->mediaDownloadMode = QStringLiteral("No");
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR ok"});
    EXPECT_TRUE(h.server.requestsTo(kMediaAddressPath).isEmpty());
    // Skips the two fetches, the wipe and the two saves, which make five phases.
    EXPECT_EQ(phases.mid(5), (QStringList {"idle", "isReadingLocalData", "isDataReady"}));

    // "close": only what the database holds, without a server call.
    Constants::resetSession();
    // Emptied by hand, as the same controller goes on and the next comparison is about the second
    // run alone.
    phases.clear();
    // Written in capitals here and still taken as the close mode.
    controller->contentMode = QStringLiteral("CLOSE");
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(endings.last(), QStringLiteral("MR ok"));
    EXPECT_EQ(phases, (QStringList {"isReadingLocalData", "isDataReady"}));
    EXPECT_TRUE(Constants::listOfLessonType.isEmpty()) << "the shared lists are not loaded in close mode";
    // Still the one request of the first run.
    EXPECT_EQ(h.server.requestsTo(kLessonsPath).size(), 1);
}

// ---- the import from an archive file ----

class ArchiveImportTest : public ContentRefreshTest {
public:
    // Writes the scrambled archive of the entries where the learner will pick it.
    void offer(const QList<Entry>& entries)
    {
        // The file has a blank in its name and does not end in zip, so the import cannot depend on
        // either.
        const QString picked = h.fake.dir.filePath(QStringLiteral("Downloads/course of MR.bin"));
        // The picked file is scrambled with the key that the fixture stored, so the import has to
        // undo that before it can read a zip.
        writeFile(picked, archive_fixture::scrambled(archive_fixture::zipOf(entries), kTestKey));
        h.fake.filePicker.nextPick = picked;
    }
};

TEST_F(ArchiveImportTest, AScrambledArchiveImportsTheSameCourse)
{
    seedOldContent();
    offer(archive_fixture::courseEntries());

    ASSERT_TRUE(controller->syncDataOffline());
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(endings, QStringList {"MR ok"});
    EXPECT_TRUE(h.fake.transcript.lines().contains(QStringLiteral("pick file zip")));
    // In contrast to the online road there are no fetching phases and no idle between saving and
    // reading. The unpacking still comes before the wipe.
    EXPECT_EQ(phases,
        (QStringList {"isReadingOfflineFile", "isExtractingZipFile", "isWipingOldData", "isSavingLessonData",
            "isSavingOtherMasterData", "isReadingLocalData", "isDataReady"}));
    EXPECT_EQ(rowsOfMR(), importedRows());
    // What is kept is the plain zip and not the scrambled file, so it has the same form as an
    // archive downloaded from the server.
    expectKeptArchive(archive_fixture::zipOf(archive_fixture::courseEntries()));
    EXPECT_EQ(readFile(paths().extractedDataPath + QStringLiteral("marathi/sub_tasks/st1.mp3")), "new recording");
    EXPECT_EQ(readFile(paths().extractedDataPath + QStringLiteral("marathi/old.mp3")), "old");
    EXPECT_EQ(Constants::lessonIdList.size(), 2);
    EXPECT_FALSE(Constants::otherMasterCharactersTableData.isEmpty());
    EXPECT_TRUE(h.server.requests().isEmpty()) << "an import needs no server";
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Original Zip file path is ") + *h.fake.filePicker.nextPick));
    // The unscrambled archive is first written under a pending name beside the kept one, so the
    // old archive survives until the import has gone through.
    EXPECT_TRUE(lines.contains(QStringLiteral("Decrypted ZIP file saved to: ") + content_archive::pendingArchiveOf(paths().archivePath)));
}

// Everything wrong with the archive has to be found before the wipe. The cases cover reference
// files that are blank, absent or empty objects, invalid JSON, an entry path that climbs out of
// the folder, and two entries of one name.
TEST_F(ArchiveImportTest, ABadArchiveShowsTheArchiveErrorAndLosesNothing)
{
    const QList<Entry> course = archive_fixture::courseEntries();
    struct Case {
        const char* name;
        QList<Entry> entries;
        const char* log;
    };
    // The last two cases put the broken Lesson.txt after and before the good one. A repeated name
    // is refused either way, so the result does not depend on which of the two would win.
    const Case cases[] = {
        {"an empty Keystroke.txt", archive_fixture::withFile(course, QStringLiteral("Keystroke.txt"), "\n  \n"),
            "The reference data of the archive cannot be read: "},
        {"no Game.txt", archive_fixture::withoutFile(course, QStringLiteral("Game.txt")), "Error reading file: Game.txt"},
        {"a file holding {}", archive_fixture::withFile(course, QStringLiteral("Configuration.txt"), "{}"),
            "The reference data of the archive cannot be read: "},
        {"invalid JSON", archive_fixture::withFile(course, QStringLiteral("Lesson.txt"), "{\"lessons\": [}"),
            "Lesson.txt cannot be read: "},
        {"a hostile entry", archive_fixture::withFile(course, QStringLiteral("../../escaped.mp3"), "x"),
            "Error in zip file extraction: the entry \"../../escaped.mp3\" is refused"},
        {"a broken Lesson.txt after the good one",
            course + QList<Entry> {{QStringLiteral("Lesson.txt"), "{\"lessons\": [}"}},
            "Error in zip file extraction: the entry \"Lesson.txt\" is refused"},
        {"a broken Lesson.txt before the good one",
            QList<Entry> {{QStringLiteral("Lesson.txt"), "{\"lessons\": [}"}} + course,
            "Error in zip file extraction: the entry \"Lesson.txt\" is refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        seedOldContent();
        const QStringList before = rowsOfMR();
        offer(c.entries);

        controller->syncDataOffline();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(endings, QStringList {"MR failed"});
        // This view belongs to the archive's content and differs from the general failed one,
        // which the test with a link in the content folder expects.
        EXPECT_EQ(phaseOf(controller->state()), QStringLiteral("hasZipFileError"));
        EXPECT_EQ(rowsOfMR(), before);
        EXPECT_EQ(readFile(paths().extractedDataPath + QStringLiteral("marathi/sub_tasks/st1.mp3")), "old recording");
        expectKeptArchive("old archive");
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(paths().extractedDataPath).absolutePath() + QStringLiteral("/escaped.mp3")));
        bool logged = false;
        for (const QString& line : log.lines())
            logged = logged || line.startsWith(QLatin1String(c.log));
        EXPECT_TRUE(logged) << c.log;
    }
}

TEST_F(ArchiveImportTest, ALinkInTheContentFolderStopsTheImportBeforeAnythingChanges)
{
    seedOldContent();
    const QString elsewhere = h.fake.dir.filePath(QStringLiteral("elsewhere"));
    writeFile(elsewhere + QStringLiteral("/st1.mp3"), "not ours");
    QDir(paths().extractedDataPath + QStringLiteral("marathi/sub_tasks")).removeRecursively();
    // The archive holds a recording in sub_tasks, so moving it in would mean writing through this
    // link.
    ASSERT_TRUE(QFile::link(elsewhere, paths().extractedDataPath + QStringLiteral("marathi/sub_tasks")));
    const QStringList before = rowsOfMR();
    const QStringList recordings = content_test::folderSnapshot(paths().extractedDataPath);
    offer(archive_fixture::courseEntries());

    ASSERT_TRUE(controller->syncDataOffline());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR failed"});
    // Ends in the general failure and not in the archive's error: the archive is sound, and the
    // obstacle lies in the content folder.
    EXPECT_EQ(phases, (QStringList {"isReadingOfflineFile", "isExtractingZipFile", "failed"})) << "refused before the wipe";
    EXPECT_EQ(rowsOfMR(), before);
    EXPECT_EQ(content_test::folderSnapshot(paths().extractedDataPath), recordings);
    // The file behind the link has the same name as the archive's recording and still holds its
    // own text.
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("/st1.mp3")), "not ours");
}

// A cancelled pick leaves everything as it was: the lessons, the recordings, and the list in place
// of the view (no failure to retry). A picked file that cannot be read takes the road of the
// content mode instead, the server refresh.
TEST_F(ArchiveImportTest, ACancelledPickChangesNothingAndAnUnreadableFileStartsTheServerRefresh)
{
    seedOldContent();
    const QStringList before = rowsOfMR();
    const QStringList recordings = content_test::folderSnapshot(paths().extractedDataPath);
    serveCourse(raw(mediaZip()));

    // An empty pick is how the fake picker stands for a cancelled dialog.
    h.fake.filePicker.nextPick.reset();
    ASSERT_TRUE(controller->syncDataOffline());
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("User cancel file picking")));
    EXPECT_FALSE(log.lines().contains(QStringLiteral("Error is picking and saving .zip file")));
    EXPECT_TRUE(h.server.requests().isEmpty());
    // After a cancelled pick the state is idle again and not failed, which is what brings the list
    // back.
    EXPECT_EQ(phases, (QStringList {"isReadingOfflineFile", "idle"}));
    EXPECT_EQ(endings, QStringList {"MR failed"}) << "nothing loaded";
    EXPECT_FALSE(controller->hasFailed()) << "and nothing to retry";
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(rowsOfMR(), before);
    EXPECT_EQ(content_test::folderSnapshot(paths().extractedDataPath), recordings);

    // The path was picked but no file is there, so the picker succeeds and the reading fails.
    h.fake.filePicker.nextPick = h.fake.dir.filePath(QStringLiteral("Downloads/gone.zip"));
    ASSERT_TRUE(controller->syncDataOffline());
    // The second ending: the first came from the cancelled pick, although nothing was loaded then.
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Error is picking and saving .zip file")));
    EXPECT_EQ(h.server.requestsTo(kLessonsPath).size(), 1);
    EXPECT_EQ(endings.last(), QStringLiteral("MR ok"));
    EXPECT_EQ(rowsOfMR(), importedRows());
}

// The program closes while a large picked archive is being unscrambled: the controller that goes
// stops it at its next block (the program's end waits for one block, not for the whole archive).
// No copy of the new archive is left, and the kept one stays with the lessons it came with.
TEST_F(ArchiveImportTest, TheControllerThatGoesWhileItUnscramblesEndsTheUnscrambling)
{
    seedOldContent();
    const QStringList before = rowsOfMR();
    // Far more blocks than can be unscrambled in the moment before the controller goes (a file
    // with holes: nothing to write for the test).
    const QString picked = h.fake.dir.filePath(QStringLiteral("Downloads/large course.bin"));
    QDir().mkpath(QFileInfo(picked).path());
    QFile large(picked);
    // 256 MiB by size alone. Setting the length without writing leaves the making of the blocks to
    // the file system, which keeps the set-up quick.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(qint64(256) << 20));
    large.close();
    h.fake.filePicker.nextPick = picked;

    ASSERT_TRUE(controller->syncDataOffline());
    // Straight after the start, with no event loop in between. The destructor alone has to stop
    // the worker.
    controller.reset();
    // Waits for the worker to leave its current block, so that the folder is compared after the
    // last thing it could write.
    QThreadPool::globalInstance()->waitForDone();

    EXPECT_TRUE(endings.isEmpty());
    EXPECT_EQ(rowsOfMR(), before);
    expectKeptArchive("old archive");
}

TEST_F(ArchiveImportTest, WithoutAStoredCourseLanguageNothingHappens)
{
    // The fixture's constructor stored a language, so it is taken away again. Without one the
    // import would not know which course the archive belongs to.
    h.fake.preferences.remove(LocalSfStorage::currentCourseLanguageKey);
    offer(archive_fixture::courseEntries());
    EXPECT_FALSE(controller->syncDataOffline());
    // The refusal comes before any change of state, and the line below shows that the learner is
    // not asked for a file either.
    EXPECT_TRUE(phases.isEmpty());
    EXPECT_FALSE(h.fake.transcript.lines().contains(QStringLiteral("pick file zip")));
}

} // namespace

// ---- a failed refresh is heard and has a way on ----

TEST_F(ContentRefreshTest, AFailedRefreshSaysSoAndRetryRunsItAgainForTheSameCourseLanguage)
{
    serveCourse(raw(mediaZip()));
    // Replaces only the lessons' answer; serving the course again further down repairs it.
    serve(kLessonsPath, raw(R"({"message":"down"})", 500));
    EXPECT_FALSE(controller->hasFailed());
    EXPECT_FALSE(controller->retry()) << "nothing to retry before a failure";

    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(endings, QStringList {"MR failed"});
    EXPECT_TRUE(controller->hasFailed());
    // The failure is spoken as one line: what happened, the advice to try again, and the keys that
    // work in the view.
    const QString failure = ContentRefreshController::failedText + QStringLiteral(". Please try again. ")
        + ContentRefreshController::failureKeysText;
    ASSERT_FALSE(spoken().isEmpty());
    EXPECT_EQ(spoken().last(), failure) << spoken().join(u'\n').toStdString();

    // The server is back: the same course language is fetched again, to the end.
    serveCourse(raw(mediaZip()));
    EXPECT_TRUE(controller->retry());
    // The retry above is already running, so this one meets the same guard as any second request.
    EXPECT_FALSE(controller->retry()) << "one road at a time";
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(endings, (QStringList {"MR failed", "MR ok"}));
    // A refresh that succeeds takes back the failure of the one before.
    EXPECT_FALSE(controller->hasFailed());
    EXPECT_EQ(rowsOfMR(), importedRows());
}

// A file of the refresh that the disk refuses (no room, or read-only): the failure says which,
// nothing changed, and the learner's picked archive is never replaced by a server download.
TEST_F(ArchiveImportTest, ADiskThatRefusesIsWhatTheFailureSays)
{
    using Fault = FaultyDisk::FileFault;
    // Names the place that refuses. Most are folders, so whatever the refresh writes there meets
    // the fault; the database is a single file and is handled on its own.
    enum class Where { support, archiveFolder, besideContent, contentFolder, database };
    struct Case {
        const char* name;
        bool online;
        Where where;
        // For the database: full or read-only.
        Fault fault;
        const char* phase;
    };
    // The first case of each road sets in at a different step, from the body of the lessons to the
    // commit. An import whose unpacking is refused shows the archive's view, and the other cases
    // the general one.
    const Case cases[] = {
        {"the large lessons body, kept in a file while it comes", true, Where::support, Fault::fullAtWrite, "failed"},
        {"the large lessons body, in a read-only folder", true, Where::support, Fault::readOnlyFolder, "failed"},
        {"the recordings archive", true, Where::archiveFolder, Fault::fullAtWrite, "failed"},
        {"the recordings archive, in a read-only folder", true, Where::archiveFolder, Fault::readOnlyFolder, "failed"},
        {"the unpacked recordings and the record of their move", true, Where::besideContent, Fault::fullAtWrite, "failed"},
        {"the unpacked recordings, in a read-only folder", true, Where::besideContent, Fault::readOnlyFolder, "failed"},
        // Unpacked without a wait for each: the one wait for all of them, before the commit.
        {"the recordings moved in, at the wait for the disk", true, Where::contentFolder, Fault::fullAtSync, "failed"},
        // The transaction's connection is opened after the disk is there.
        {"the database", true, Where::database, Fault::fullAtWrite, "failed"},
        {"the database, read-only", true, Where::database, Fault::readOnlyFile, "failed"},
        {"the archive the learner picked unpacked", false, Where::besideContent, Fault::fullAtWrite, "hasZipFileError"},
        {"the archive the learner picked unpacked, in a read-only folder", false, Where::besideContent, Fault::readOnlyFolder,
            "hasZipFileError"},
        {"the archive the learner picked", false, Where::archiveFolder, Fault::fullAtWrite, "failed"},
        {"the archive the learner picked, in a read-only folder", false, Where::archiveFolder, Fault::readOnlyFolder, "failed"},
        {"the archive the learner picked, into a read-only database", false, Where::database, Fault::readOnlyFile, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new controller, the seeding and the offered archive all have to be finished before
        // the disk begins to refuse, since they write to the same folders.
        startAfresh();
        seedOldContent();
        const QStringList before = rowsOfMR();
        serveCourse(raw(mediaZip()));
        // Over the bound above which a body goes to a file; blanks after the object are no content.
        serve(kLessonsPath, raw(content_test::readFixture(QStringLiteral("content/lessons.json")) + QByteArray(300 * 1024, ' ')));
        offer(archive_fixture::courseEntries());
        // Lives for one pass of the loop, so the next case can seed again on a disk that takes
        // writes.
        FaultyDisk disk;
        switch (c.where) {
        case Where::support: disk.refuseFiles(h.fake.platform.folders->applicationSupport(), c.fault); break;
        case Where::archiveFolder: disk.refuseFiles(QFileInfo(paths().archivePath).path(), c.fault); break;
        // The folder that holds the content folder, where new recordings are staged. The slash at
        // the end has to go first, or this would be the content folder itself.
        case Where::besideContent: disk.refuseFiles(QFileInfo(QDir::cleanPath(paths().extractedDataPath)).path(), c.fault); break;
        case Where::contentFolder: disk.refuseFiles(QDir::cleanPath(paths().extractedDataPath), c.fault); break;
        case Where::database:
            c.fault == Fault::readOnlyFile ? disk.refuseWritesTo(databasePath()) : disk.fill(databasePath());
            break;
        }
        // Two faults mean no room, at a write or at the wait for the disk; the other two mean that
        // writing is not allowed. The spoken reason and the two state flags depend on this split.
        const bool full = c.fault == Fault::fullAtWrite || c.fault == Fault::fullAtSync;
        // Noted so that the import cases can show afterwards that no request was added.
        const qsizetype requestsBefore = h.server.requests().size();
        // The notice has messages of its own for a full or unwritable disk. It watches here so the
        // test can see that the learner is not told the same thing twice.
        DatabaseOpeningNotice notice;
        notice.watchForDamage();

        c.online ? controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")) : controller->syncDataOffline();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(endings, QStringList {"MR failed"});
        EXPECT_EQ(phaseOf(controller->state()), QLatin1String(c.phase));
        // Exactly one of the two flags may be set, since the view says one reason.
        EXPECT_EQ(controller->state().lacksRoomOnDisk, full);
        EXPECT_EQ(controller->state().diskRefusesWrites, !full);
        ASSERT_FALSE(spoken().isEmpty());
        EXPECT_EQ(spoken().last(),
            (full ? ContentRefreshController::notEnoughRoomText : ContentRefreshController::cannotWriteText)
                + QStringLiteral(". Please try again. ") + ContentRefreshController::failureKeysText);
        if (!c.online) {
            EXPECT_EQ(h.server.requests().size(), requestsBefore) << "no server download in place of the learner's archive";
        }
        EXPECT_EQ(rowsOfMR(), before);
        EXPECT_EQ(readFile(paths().extractedDataPath + QStringLiteral("marathi/sub_tasks/st1.mp3")), "old recording");
        expectKeptArchive("old archive");
        // Delivers what is still queued. Without this a notice about to speak would be missed, and
        // the two checks for silence would prove nothing.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(spoken().filter(DatabaseOpeningNotice::diskFullMessage).isEmpty()) << "told by the failure view alone";
        EXPECT_TRUE(spoken().filter(DatabaseOpeningNotice::fileCannotBeWrittenMessage).isEmpty()) << "told by the failure view alone";
    }
    // The disk takes writes again: the failure is what it was before.
    startAfresh();
    // A plain server error after the disk cases: neither disk reason may be carried over from
    // them.
    serve(kLessonsPath, raw(R"({"message":"down"})", 500));
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(controller->state().lacksRoomOnDisk);
    EXPECT_FALSE(controller->state().diskRefusesWrites);
}

// The import refused by the disk is tried again from its failure view as the import: the learner
// picks the archive again, and it goes in once the disk takes it.
TEST_F(ArchiveImportTest, RetryAfterTheDiskRefusedTheArchiveImportsItAgain)
{
    seedOldContent();
    serveCourse(raw(mediaZip()));
    offer(archive_fixture::courseEntries());
    {
        // The block ends the fault: the disk object goes with it, and the retry below finds a
        // folder that takes the archive.
        FaultyDisk disk;
        disk.refuseFiles(QFileInfo(paths().archivePath).path(), FaultyDisk::FileFault::fullAtWrite);
        ASSERT_TRUE(controller->syncDataOffline());
        ASSERT_TRUE(waitForEnd());
        ASSERT_TRUE(controller->hasFailed());
    }
    // The controller remembers which road failed. After an import, Retry asks for the file again
    // instead of turning to the server, although a whole course is being served.
    ASSERT_TRUE(controller->retry());
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(endings, (QStringList {"MR failed", "MR ok"}));
    // Two picks, one for each attempt: the path picked first is not used again on its own.
    EXPECT_EQ(h.fake.transcript.lines().count(QStringLiteral("pick file zip")), 2);
    EXPECT_TRUE(h.server.requests().isEmpty());
    EXPECT_EQ(rowsOfMR(), importedRows());
}

// The failure view is read by a screen reader as it takes the focus (its texts are shown): the
// program does not say them a second time. The progress, hidden from a screen reader, is still said.
TEST_F(ContentRefreshTest, AFailureIsLeftToARunningScreenReader)
{
    // Set before the refresh starts, so it already holds when the failure would be spoken.
    h.fake.screenReader.running = true;
    serve(kLessonsPath, raw(R"({"message":"down"})", 500));
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(controller->hasFailed());
    EXPECT_TRUE(spoken().filter(ContentRefreshController::failedText).isEmpty()) << spoken().join(u'\n').toStdString();
    // Announcing goes by the same rule as the failure text: silent while a screen reader runs,
    // spoken as soon as it does not.
    controller->announce(QStringLiteral("Retry button"));
    EXPECT_TRUE(spoken().filter(QStringLiteral("Retry button")).isEmpty()) << "the screen reader reads the focused button";
    h.fake.screenReader.running = false;
    controller->announce(QStringLiteral("Retry button"));
    // One in total, from the second call; the first, made while the reader ran, was dropped and
    // not kept for later.
    EXPECT_EQ(spoken().filter(QStringLiteral("Retry button")).size(), 1) << "said while no screen reader runs";
}

TEST_F(ContentRefreshTest, WhileTheServerDoesNotAnswerTheLearnerHearsThatItWaits)
{
    // The server takes the request and does not answer it, so the refresh stays in its first phase
    // for the whole test.
    serve(kLessonsPath, Answer::hanging());
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitUntil([&] { return h.server.requestsTo(kLessonsPath).size() == 1; }));
    const auto waits = [&] { return spoken().count(ContentRefreshController::waitingText); };
    // Counted first, because the waiting text may already have been said when the refresh began;
    // the test is about what each tick adds.
    const int before = waits();
    h.fake.scheduler.advance(ContentRefreshController::waitingSpeechMs);
    EXPECT_EQ(waits(), before + 1);
    h.fake.scheduler.advance(ContentRefreshController::waitingSpeechMs);
    EXPECT_EQ(waits(), before + 2) << "said again at every tick while it waits";
    // Waiting is not a failure, so the view offers no Retry while the request is still open.
    EXPECT_FALSE(controller->hasFailed());
}

// Beside a screen reader that is reading, "Please wait" waits for its turn: the next tick does not
// ask for it again over the one still waiting, which would begin only to be cut.
TEST_F(ContentRefreshTest, APleaseWaitStillToBeHeardIsNotAskedForAgain)
{
    // Makes a spoken text last longer than one tick but less than two. The text asked for at the
    // first tick is thus still unfinished at the second and over by the third.
    h.fake.speech.speechDurationMs = 4000;
    serve(kLessonsPath, Answer::hanging());
    controller->fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
    ASSERT_TRUE(waitUntil([&] { return h.server.requestsTo(kLessonsPath).size() == 1; }));
    h.fake.transcript.clear();
    // Counts the transcript lines with the quoted text, so requests to speak are what is counted.
    const auto waits = [&] { return h.fake.transcript.lines().filter(QStringLiteral("\"Please wait\"")).size(); };
    h.fake.scheduler.advance(ContentRefreshController::waitingSpeechMs);
    EXPECT_EQ(waits(), 1);
    h.fake.scheduler.advance(ContentRefreshController::waitingSpeechMs);
    // The count stays at 1 although a tick has passed: the controller asks whether its last text
    // has been heard before it speaks again.
    EXPECT_EQ(waits(), 1) << "the first is still to be heard";
    h.fake.scheduler.advance(ContentRefreshController::waitingSpeechMs);
    EXPECT_EQ(waits(), 2) << "heard, it is said again at the next tick";
    EXPECT_EQ(h.fake.transcript.lines().filter(QStringLiteral("stop speech")), QStringList {}) << "nothing cut";
}
