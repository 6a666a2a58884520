/*
 * Tests the jobs that wipe, store, check and unpack course content away from the calling thread.
 * Two fixture bodies, lessons and reference data, go in as parsed entities or as raw text, and
 * resultOf gives the outcome of a job. The rows are then compared with a reviewed dump, together
 * with the fractions that reached the ports, the log lines and the reinforcement lists in the
 * preferences. Failures are brought about inside SQLite by triggers, which shows what a job keeps
 * and what it takes back. The schema has to exist before a trigger can be added.
 */
#include "home/data/datasource/remote_isolate_datasource.h"

#include "core/database/sqlite_file.h"
#include "core/platform/stop_request.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/content_writers.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

using namespace content_test;

// One value for each of the 38 wipe steps, in their order. The lists are compared exactly, so
// these have to be the same literals that the job sends.
const QList<double> kWipeFractions {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.12, 0.15, 0.18, 0.2,
    0.24, 0.26, 0.3, 0.34, 0.37, 0.4, 0.42, 0.47, 0.48, 0.5, 0.57, 0.6, 0.62, 0.64, 0.67, 0.7, 0.75, 0.8, 0.84, 0.87, 0.9,
    0.94, 0.97, 1.0};
// Six values an eighth apart up to 0.75, then 13 more up to 1.0, which makes 19 in all.
const QList<double> kOtherMasterFractions {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.77, 0.79, 0.81, 0.83, 0.85, 0.87, 0.89,
    0.91, 0.93, 0.95, 0.97, 0.99, 1.0};

// A port whose fractions are collected in the UI thread.
struct CollectingPort {
    // Shared with the job, which may still hold the port when the test has finished with it.
    std::shared_ptr<ProgressPort> port = ProgressPort::create();
    QList<double> fractions;
    // Ties the connection to the thread that made this object. It is declared last and so
    // destroyed first, which cuts the connection before the list goes away.
    QObject context;

    CollectingPort()
    {
        // With a context object, Qt delivers a signal from another thread through the event loop
        // of the context's thread, so fractions needs no lock. The lambda keeps the address of
        // this object, which cannot be copied because of its QObject member.
        QObject::connect(port.get(), &ProgressPort::received, &context, [this](double fraction) { fractions << fraction; });
    }
};

// googletest makes a new object of this class for each test, so no files, preferences or log lines
// carry over. The members are built in the order they are declared: the platform and the log stand
// first, so they are in place before the jobs object is made and the fixtures are decoded.
class RemoteIsolateDatasourceTest : public ::testing::Test {
protected:
    FakePlatform platform;
    LogLines log;
    RemoteIsolateDatasource jobs;
    // Constant, so a test that needs altered content works on a copy.
    const LessonModelBaseEntity lessons = lesson_model::LessonModel::decode(readFixture(QStringLiteral("content/lessons.json")));
    const OtherMasterModelBaseEntity otherMaster
        = other_master_model::OtherMasterModel::decode(readFixture(QStringLiteral("content/other_master.json")));

    QString databasePath() const
    {
        // Built from the platform of this fixture and the datasource's own constant, so it names
        // the file the jobs are expected to use.
        return QDir(platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }

    // Made anew on each call over the same preferences, so nothing remembered in an earlier object
    // can stand in for what was really stored.
    LocalSfStorage storage() { return LocalSfStorage(platform.preferences, platform.secrets); }

    // The rows that the two fixture bodies give under the code MR, as reviewed.
    static QStringList expectedRowsOfMR()
    {
        // Without SkipEmptyParts the newline at the end of the file would add an empty row to the
        // list.
        return QString::fromUtf8(readFixture(QStringLiteral("content/imported_rows_MR.txt"))).split(u'\n', Qt::SkipEmptyParts);
    }

    // The lines of an import of the fixtures under `code`, as the MR lines read with that code.
    static QStringList expectedRowsOf(const QString& code)
    {
        // Replaces the whole quoted pair, for example course_language_id="MR" by
        // course_language_id="HI". The letters MR elsewhere in a row stay as they are.
        return expectedRowsOfMR().replaceInStrings(QStringLiteral("course_language_id=\"MR\""),
            QStringLiteral("course_language_id=\"") + code + u'"');
    }

    bool importAll(const QString& code)
    {
        // The empty braces stand for no ports: the import then runs without reporting fractions.
        return resultOf(jobs.importCourseContent(code, lessons, otherMaster, {}));
    }

    // Asking for the version opens the file and makes the tables. It is needed before
    // injectFailure() when no job has run yet, because a trigger can only be put on an existing
    // table.
    void createSchema()
    {
        HomeRemoteDatasource database;
        ASSERT_EQ(database.userVersion(), 2);
    }

    // Makes every insert into (or delete from) `table` that meets `when` fail inside SQLite.
    void injectFailure(const QString& table, const QString& event, const QString& when = QStringLiteral("1"))
    {
        SqliteFile file(databasePath());
        // RAISE(ABORT) undoes only the statement that fired it and leaves the transaction open, so
        // whether the rest is kept is up to the job under test. The trigger is stored in the file
        // and so also works on the job's connection. Its name is fixed: drop it before injecting
        // the next one.
        file.exec(QStringLiteral("CREATE TRIGGER injected_failure BEFORE %1 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")
                      .arg(event, table, when));
    }
};

// What the lessons fixture leaves in the preferences, under whichever code it is saved and whether
// it comes parsed or as raw text.
const ReinforcementLists kFixtureReinforcements {
    .initialText = {QString::fromUtf8("फिर एक बार")},
    .finalText = {QString::fromUtf8("और अंत में एक बार")},
    // The recording "again.mp3" has no text of its own: left out, so texts and recordings pair up.
    .initialAudio = {QStringLiteral("fir_ek_bar.mp3")},
    .finalAudio = {QStringLiteral("antmeekbar.mp3")},
};

TEST_F(RemoteIsolateDatasourceTest, TheThreeJobsStoreTheFixtureBodiesAndReportTheirFractions)
{
    CollectingPort wipePort;
    CollectingPort lessonPort;
    CollectingPort otherMasterPort;
    // There is no database yet: the wipe creates it, finds no rows and still goes through its
    // steps.
    EXPECT_TRUE(resultOf(jobs.wipeAllDataFromLocalDatabase(QStringLiteral("MR"), wipePort.port)));
    EXPECT_TRUE(resultOf(jobs.saveLessonDataInLocalDb(QStringLiteral("MR"), lessons, lessonPort.port)));
    EXPECT_TRUE(resultOf(jobs.saveOtherMasterDataInLocalDb(QStringLiteral("MR"), otherMaster, otherMasterPort.port)));

    EXPECT_EQ(wipePort.fractions, kWipeFractions);
    // The body has two lessons, so the fractions are 1/2 and 2/2.
    EXPECT_EQ(lessonPort.fractions, (QList<double> {0.5, 1.0}));
    EXPECT_EQ(otherMasterPort.fractions, kOtherMasterFractions);
    // Without a code the dump covers the rows of all languages, so a row stored under a wrong code
    // would be found as well.
    EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR());
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), kFixtureReinforcements);

    const QStringList lines = log.lines();
    for (const char* line : {"Save Lesson Data - Isolate works", "Total Data is 2", "no sublesson found",
             "Lesson number 1 with sublesson number 2 has no Task",
             "Lesson number 1 with sublesson number 1 with Task no 2 have no subtask", "Save Other-Master Data - Isolate works"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
}

TEST_F(RemoteIsolateDatasourceTest, ImportReplacesTheCourseLanguageAndLeavesEverythingElse)
{
    ASSERT_TRUE(importAll(QStringLiteral("HI")));
    // Differs from "MR" only in case. The codes have to be matched exactly, so the imports of MR
    // below must leave these rows alone.
    ASSERT_TRUE(importAll(QStringLiteral("mr")));
    {
        SqliteFile file(databasePath());
        file.exec(QStringLiteral("INSERT INTO user_progress_table (lesson_id, lesson_name, language, status, sublesson_id, "
                                 "lesson_completed, speed, accuracy, score) VALUES ('11', 'Home row', 'mr', 'completed', '21', 1, 20, 90, 9)"));
    }
    ReinforcementLists keptHi;
    // A text that no import of the fixture yields, so lists overwritten under the wrong code would
    // be noticed.
    keptHi.initialText = {QStringLiteral("kept")};
    storage().saveReinforcementData(QStringLiteral("HI"), keptHi);
    // Joins the two columns into one text, here "completed21", to compare before and after. The
    // row has the language "mr", so matching without regard to case would also reach it.
    const QStringList progress = SqliteFile(databasePath()).column(QStringLiteral("SELECT status || sublesson_id FROM user_progress_table"));

    CollectingPort wipePort;
    CollectingPort lessonPort;
    CollectingPort otherMasterPort;
    ASSERT_TRUE(resultOf(jobs.importCourseContent(QStringLiteral("MR"), lessons, otherMaster,
        {wipePort.port, lessonPort.port, otherMasterPort.port})));
    // A second import replaces the first instead of adding to it.
    ASSERT_TRUE(importAll(QStringLiteral("MR")));

    EXPECT_EQ(wipePort.fractions, kWipeFractions);
    EXPECT_EQ(lessonPort.fractions, (QList<double> {0.5, 1.0}));
    EXPECT_EQ(otherMasterPort.fractions, kOtherMasterFractions);
    // One dump per code: MR is present once despite two imports, and the other two are as they
    // were.
    EXPECT_EQ(dumpContentRows(databasePath(), QStringLiteral("MR")), expectedRowsOfMR());
    EXPECT_EQ(dumpContentRows(databasePath(), QStringLiteral("HI")), expectedRowsOf(QStringLiteral("HI")));
    EXPECT_EQ(dumpContentRows(databasePath(), QStringLiteral("mr")), expectedRowsOf(QStringLiteral("mr")));
    // Progress belongs to the learner and not to the content, so no import may remove it.
    EXPECT_EQ(SqliteFile(databasePath()).column(QStringLiteral("SELECT status || sublesson_id FROM user_progress_table")), progress);
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), kFixtureReinforcements);
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("HI")).initialText, QStringList {QStringLiteral("kept")});
}

TEST_F(RemoteIsolateDatasourceTest, WipeRemovesExactlyTheRowsOfTheCodeFromAll38Tables)
{
    ASSERT_TRUE(importAll(QStringLiteral("MR")));
    ASSERT_TRUE(importAll(QStringLiteral("mr")));
    CollectingPort port;
    EXPECT_TRUE(resultOf(jobs.wipeAllDataFromLocalDatabase(QStringLiteral("MR"), port.port)));
    EXPECT_EQ(port.fractions, kWipeFractions);
    EXPECT_EQ(dumpContentRows(databasePath(), QStringLiteral("MR")), QStringList());
    // The complete dump equals the rows of "mr", which shows both that nothing of "MR" is left and
    // that nothing else was taken.
    EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOf(QStringLiteral("mr")));

    // Nothing stored for the code: still 38 steps and success.
    CollectingPort again;
    EXPECT_TRUE(resultOf(jobs.wipeAllDataFromLocalDatabase(QStringLiteral("DE"), again.port)));
    EXPECT_EQ(again.fractions, kWipeFractions);
    EXPECT_EQ(ContentWriters::wipeSteps().size(), 38u);
}

TEST_F(RemoteIsolateDatasourceTest, AFailureAfterTheWipeLeavesThePreviousContentAndPreferences)
{
    ASSERT_TRUE(importAll(QStringLiteral("MR")));
    ReinforcementLists before;
    // Different from the lists in the fixture: if the import stored its lists before it was
    // certain to succeed, the comparison below would fail.
    before.initialText = {QStringLiteral("previous")};
    storage().saveReinforcementData(QStringLiteral("MR"), before);

    // In the lesson tree (after the wipe and the first rows), then in the last row of the import.
    const std::pair<const char*, const char*> failures[] = {
        {"task_table", "NEW.server_id = '42'"},
        {"other_master_configuration_evaluation_certificate_grade_certificate_grade_speed_table", "1"},
    };
    for (const auto& [table, when] : failures) {
        injectFailure(QLatin1String(table), QStringLiteral("INSERT"), QLatin1String(when));
        CollectingPort wipePort;
        EXPECT_FALSE(resultOf(jobs.importCourseContent(QStringLiteral("MR"), lessons, otherMaster, {wipePort.port, {}, {}})))
            << table;
        // The fractions tell what was tried, not what was kept: they reach 1.0 although the
        // deletions are rolled back afterwards.
        EXPECT_EQ(wipePort.fractions, kWipeFractions) << "the wipe ran before the failure";
        // The old rows are back in full, so the wipe and both saves have to share one transaction.
        EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR()) << table;
        EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), before);
        // The next round creates a trigger of the same name.
        SqliteFile(databasePath()).exec(QStringLiteral("DROP TRIGGER injected_failure"));
    }
    // The two messages show which part failed: the first round in the lessons, the second in the
    // reference data.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Save lesson data in local db failed :- injected failure")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Exception occur in saveOtherMasterDataInLocalDb injected failure")).size(), 1);
}

TEST_F(RemoteIsolateDatasourceTest, EachJobCommitsWholeOrNotAtAll)
{
    ASSERT_TRUE(importAll(QStringLiteral("MR")));

    // A trigger runs per row, so it takes rows to make the step fail. The import above has
    // provided them.
    injectFailure(QStringLiteral("other_master_games_table"), QStringLiteral("DELETE"));
    CollectingPort wipePort;
    EXPECT_FALSE(resultOf(jobs.wipeAllDataFromLocalDatabase(QStringLiteral("MR"), wipePort.port)));
    // Thirty values, the last being 0.7. The games table is step 31, whose 0.75 is not sent
    // because the fraction follows the finished step.
    EXPECT_EQ(wipePort.fractions, kWipeFractions.mid(0, 30)) << "fractions up to the step before the games table";
    EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR());
    EXPECT_EQ(log.lines()
                  .filter(QStringLiteral("Exception accur in wipeAllDataFromLocalDatabase in deletion of local database. + injected failure"))
                  .size(),
        1);
    SqliteFile(databasePath()).exec(QStringLiteral("DROP TRIGGER injected_failure"));

    // A failing sub-lesson row ends the lesson save with nothing of it kept.
    ASSERT_TRUE(resultOf(jobs.wipeAllDataFromLocalDatabase(QStringLiteral("MR"), nullptr)));
    // The id picks out a single sub-lesson, so rows written before it have to be taken back too.
    injectFailure(QStringLiteral("sub_lesson_table"), QStringLiteral("INSERT"), QStringLiteral("NEW.server_id = '22'"));
    EXPECT_FALSE(resultOf(jobs.saveLessonDataInLocalDb(QStringLiteral("MR"), lessons, nullptr)));
    EXPECT_EQ(dumpContentRows(databasePath()), QStringList());
    SqliteFile(databasePath()).exec(QStringLiteral("DROP TRIGGER injected_failure"));

    // A failing row of the reference data: nothing of the save is kept.
    injectFailure(QStringLiteral("other_master_key_strokes_table"), QStringLiteral("INSERT"));
    CollectingPort otherMasterPort;
    EXPECT_FALSE(resultOf(jobs.saveOtherMasterDataInLocalDb(QStringLiteral("MR"), otherMaster, otherMasterPort.port)));
    // One step was finished before the key strokes failed, so its fraction arrived, yet the dump
    // below is empty.
    EXPECT_EQ(otherMasterPort.fractions, QList<double> {0.125});
    EXPECT_EQ(dumpContentRows(databasePath()), QStringList());
}

TEST_F(RemoteIsolateDatasourceTest, AFailingLessonOrConfigurationRowIsLoggedAndSkipped)
{
    // No job has run here, so the tables have to be made before the triggers.
    createSchema();
    injectFailure(QStringLiteral("lesson_table"), QStringLiteral("INSERT"), QStringLiteral("NEW.server_id = '11'"));
    {
        SqliteFile file(databasePath());
        // Has a name of its own because it has to exist beside the trigger from injectFailure().
        file.exec(QStringLiteral("CREATE TRIGGER injected_configuration_failure BEFORE INSERT ON other_master_configuration_table "
                                 "BEGIN SELECT RAISE(ABORT, 'no configuration'); END;"));
    }
    // Unlike a failing task or sub-lesson, these two kinds of rows do not end the import: it
    // reports success.
    ASSERT_TRUE(importAll(QStringLiteral("MR")));

    QStringList expected = expectedRowsOfMR();
    // The expectation is the complete dump less the lesson with id 11 and the row of the
    // configuration table. The bar after the table name keeps other tables with the same beginning
    // in the list.
    expected.removeIf([](const QString& row) {
        return row.startsWith(QStringLiteral("lesson_table | server_id=\"11\""))
            || row.startsWith(QStringLiteral("other_master_configuration_table |"));
    });
    EXPECT_EQ(dumpContentRows(databasePath()), expected) << "the lesson's sub-lessons and the other configuration rows stay";
    EXPECT_EQ(log.lines().filter(QStringLiteral("SQLite Exception: injected failure")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("SQLite Exception: no configuration")).size(), 1);
}

TEST_F(RemoteIsolateDatasourceTest, AnEmptyLessonListWritesNothingAndWipesNothing)
{
    ASSERT_TRUE(importAll(QStringLiteral("MR")));
    ReinforcementLists before;
    before.finalAudio = {QStringLiteral("kept.mp3")};
    storage().saveReinforcementData(QStringLiteral("MR"), before);

    CollectingPort lessonPort;
    EXPECT_FALSE(resultOf(jobs.saveLessonDataInLocalDb(QStringLiteral("MR"), LessonModelBaseEntity {}, lessonPort.port)));
    CollectingPort wipePort;
    // The list is checked before the wipe starts. Otherwise an empty answer would delete the
    // stored course and put nothing in its place.
    EXPECT_FALSE(resultOf(jobs.importCourseContent(QStringLiteral("MR"), LessonModelBaseEntity {}, otherMaster, {wipePort.port, {}, {}})));

    EXPECT_EQ(lessonPort.fractions, QList<double>());
    EXPECT_EQ(wipePort.fractions, QList<double>());
    EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR());
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), before);
    // count() looks for whole equal lines, unlike filter(), which also accepts part of one. One
    // line is due from each of the two calls.
    EXPECT_EQ(log.lines().count(QStringLiteral("List of lessons inside lessonModelBaseEntity is empty")), 2);
}

TEST_F(RemoteIsolateDatasourceTest, ReinforcementsOfAnImportReplaceTheStoredOnesEvenWhenEmpty)
{
    storage().saveReinforcementData(QStringLiteral("MR"), kFixtureReinforcements);
    // The fixture's own entity is constant and stays unchanged; only this copy loses its
    // reinforcements.
    LessonModelBaseEntity plain = lessons;
    for (auto& lesson : plain.lessons)
        for (auto& subLesson : lesson.subLessons)
            for (auto& task : subLesson.tasks)
                task.reinforcementTypes.clear();
    EXPECT_TRUE(resultOf(jobs.saveLessonDataInLocalDb(QStringLiteral("MR"), plain, nullptr)));
    // Empty lists are stored like any others. Keeping the old ones would leave reinforcements from
    // content that has been replaced.
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), ReinforcementLists {});
}

TEST_F(RemoteIsolateDatasourceTest, AReferenceBodyWithEmptyListsStillSendsAllFractionsAndWritesTheConfiguration)
{
    OtherMasterModelBaseEntity bare = otherMaster;
    bare.characters.clear();
    bare.keystrokes.clear();
    bare.games.clear();
    bare.dubiousKey.clear();
    bare.messageCategories.clear();
    bare.soundConfigurations.clear();
    CollectingPort port;
    EXPECT_TRUE(resultOf(jobs.saveOtherMasterDataInLocalDb(QStringLiteral("MR"), bare, port.port)));
    // The steps are counted, not the rows: an empty list still sends its fraction.
    EXPECT_EQ(port.fractions, kOtherMasterFractions);
    EXPECT_EQ(dumpContentRows(databasePath()).filter(QRegularExpression(QStringLiteral("^other_master_configuration"))).size(), 13);
    // The total equals the number of configuration rows just filtered, so nothing else was
    // written.
    EXPECT_EQ(dumpContentRows(databasePath()).size(), 13);
}

TEST_F(RemoteIsolateDatasourceTest, AClosedPortDropsFractionsAndTheJobGoesOn)
{
    CollectingPort port;
    // Closed before the job starts, so it meets a closed port from its first fraction on.
    port.port->close();
    // One port serves all three parts, and none of them may take its being closed for a failure.
    EXPECT_TRUE(resultOf(jobs.importCourseContent(QStringLiteral("MR"), lessons, otherMaster, {port.port, port.port, port.port})));
    EXPECT_EQ(port.fractions, QList<double>());
    EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR());
}

// The server's bodies are decoded and read by a job on a worker: a body of tens of megabytes must
// not hold up the UI thread. A failure comes back as its text, chained down to the bad value.
TEST_F(RemoteIsolateDatasourceTest, DecodesAndReadsTheServersBodiesOnAWorker)
{
    const QByteArray lessonBody = readFixture(QStringLiteral("content/lessons.json"));
    // The result holds either the entity or the text of the failure, so the alternative is checked
    // before it is taken out.
    const auto parsed = resultOf(jobs.parseLessonData(lessonBody));
    ASSERT_TRUE(std::holds_alternative<LessonModelBaseEntity>(parsed)) << std::get<QString>(parsed).toStdString();
    EXPECT_EQ(std::get<LessonModelBaseEntity>(parsed).lessons.size(), 2);
    // The fixture has three types that are null; the model logs each while it reads them.
    EXPECT_EQ(log.workerLines().count(QStringLiteral("json is null in types")), 3);

    const auto otherMasterParsed = resultOf(jobs.parseOtherMasterData(readFixture(QStringLiteral("content/other_master.json"))));
    ASSERT_TRUE(std::holds_alternative<OtherMasterModelBaseEntity>(otherMasterParsed));
    EXPECT_EQ(std::get<OtherMasterModelBaseEntity>(otherMasterParsed).characters.size(), 2);

    QByteArray twelvePointZero = lessonBody;
    twelvePointZero.replace("\"id\": 11,", "\"id\": 11.0,");
    // Makes sure the text was found and replaced. After a change to the fixture, replace() might
    // do nothing and the case would test a sound body.
    ASSERT_NE(twelvePointZero, lessonBody);
    // Only the beginning of each message is fixed, since the parser's own words may follow it. In
    // the third body the byte C3 announces a two-byte character, but 28 cannot continue one. The
    // last body has 11.0 where an integer is due: equal in value, but refused.
    const std::pair<QByteArray, QString> lessonFailures[] = {
        {"lessons", QStringLiteral("Invalid JSON: ")},
        {"[1]", QStringLiteral("Invalid JSON: an object is expected, not a list")},
        {"{\"lessons\": [], \"x\": \"\xC3\x28\"}", QStringLiteral("Invalid JSON: the text is not valid UTF-8")},
        {twelvePointZero, QStringLiteral("Exception occur in lesson_model in parsing json Exception: Exception occur in lesson in "
                                         "parsing json Lesson.id: expected an integer or null, found the number 11.0")},
    };
    for (const auto& [body, failure] : lessonFailures) {
        const auto result = resultOf(jobs.parseLessonData(body));
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << body.left(40).toStdString();
        EXPECT_TRUE(std::get<QString>(result).startsWith(failure)) << std::get<QString>(result).toStdString();
    }
    const auto otherMasterFailure = resultOf(jobs.parseOtherMasterData(R"({"characters": 3})"));
    ASSERT_TRUE(std::holds_alternative<QString>(otherMasterFailure));
    EXPECT_EQ(std::get<QString>(otherMasterFailure),
        QStringLiteral("OtherMasterModel.characters: expected a list, found the number 3"));
}

// The bodies as they came are stored while they are read, with the same rows, fractions and
// lists as their parsed entities; the reference data also as several texts read as one.
TEST_F(RemoteIsolateDatasourceTest, TheBodiesAsTheyCameAreStoredAsTheirEntitiesAre)
{
    const LessonContentBody lessonBody {readFixture(QStringLiteral("content/lessons.json"))};
    // The inner braces make a list of texts, here with a single one.
    const OtherMasterContentBody otherMasterBody {{readFixture(QStringLiteral("content/other_master.json"))}};
    CollectingPort wipePort;
    CollectingPort lessonPort;
    CollectingPort otherMasterPort;
    // Lines logged so far are left out below, so that the count of three covers this import alone
    // and not an earlier reading of the same lessons.
    const qsizetype linesBefore = log.lines().size();
    ASSERT_TRUE(resultOf(jobs.importCourseContent(QStringLiteral("MR"), lessonBody, otherMasterBody,
        {wipePort.port, lessonPort.port, otherMasterPort.port})));
    EXPECT_EQ(wipePort.fractions, kWipeFractions);
    EXPECT_EQ(lessonPort.fractions, (QList<double> {0.5, 1.0}));
    EXPECT_EQ(otherMasterPort.fractions, kOtherMasterFractions);
    EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR());
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), kFixtureReinforcements);
    const QStringList lines = log.lines().mid(linesBefore);
    for (const char* line : {"Total Data is 2", "no sublesson found", "Lesson number 1 with sublesson number 2 has no Task"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
    EXPECT_EQ(lines.count(QStringLiteral("json is null in types")), 3) << "the lessons are read once";

    // Each save alone, the reference data split in two texts whose members read as one.
    const QCborMap otherMasterTree = fixtureBody(QStringLiteral("content/other_master.json"));
    // The first text keeps all keys but gets the number 3 for two of them, and the second holds
    // their real values. If the first text won, 3 would be refused as a value for these keys.
    QCborMap first = otherMasterTree;
    QCborMap second;
    for (const char* key : {"games", "configuration"}) {
        second.insert(QLatin1String(key), otherMasterTree.value(QLatin1String(key)));
        first.insert(QLatin1String(key), QCborValue(3)); // replaced by the second text's
    }
    // Clears the rows of the import above, so that the dump at the end shows only what the two
    // separate saves wrote.
    ASSERT_TRUE(resultOf(jobs.wipeAllDataFromLocalDatabase(QStringLiteral("MR"), nullptr)));
    EXPECT_TRUE(resultOf(jobs.saveLessonDataInLocalDb(QStringLiteral("MR"), lessonBody, nullptr)));
    EXPECT_TRUE(resultOf(jobs.saveOtherMasterDataInLocalDb(
        QStringLiteral("MR"), OtherMasterContentBody {{jsonText(first), jsonText(second)}}, nullptr)));
    EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR());
}

// However far into a body its fault is, and whatever it is, the import keeps nothing of it: the
// previous content and lists stay, and the log tells why.
TEST_F(RemoteIsolateDatasourceTest, ABodyThatDoesNotReadLeavesThePreviousContent)
{
    ASSERT_TRUE(importAll(QStringLiteral("MR")));
    ReinforcementLists before;
    before.initialText = {QStringLiteral("previous")};
    storage().saveReinforcementData(QStringLiteral("MR"), before);

    const QCborMap lessonTree = fixtureBody(QStringLiteral("content/lessons.json"));
    const QCborMap otherMasterTree = fixtureBody(QStringLiteral("content/other_master.json"));
    const QByteArray lessonText = jsonText(lessonTree);
    const QByteArray otherMasterText = jsonText(otherMasterTree);
    // Each case spoils one of the two bodies and leaves the other sound, so the log text shows
    // where the import stopped.
    struct Case {
        const char* name;
        QByteArray lessons;
        QByteArray otherMaster;
        const char* log;
    };
    // The faults lie late on purpose: in the last lesson, or in the reference data after sound
    // lessons, when rows may already have been written. std::nullopt takes the key out, and
    // chopped(2) drops the last two bytes.
    const Case cases[] = {
        {"a value of the last lesson", jsonText(edited(lessonTree, QStringLiteral("lessons.1.id"), QCborValue(QStringLiteral("12")))),
            otherMasterText,
            "Save lesson data in local db failed :- Exception occur in lesson_model in parsing json Exception: Exception occur "
            "in lesson in parsing json Lesson.id: expected an integer or null, found the string \"12\""},
        {"the last lesson is not JSON", QByteArray(lessonText).replace("\"id\":12,", "\"id\":12,,"), otherMasterText,
            "Save lesson data in local db failed :- Invalid JSON: "},
        {"no lessons", R"({"lessons": []})", otherMasterText,
            "List of lessons inside lessonModelBaseEntity is empty"},
        {"the reference data without its configuration", lessonText,
            jsonText(edited(otherMasterTree, QStringLiteral("configuration"), std::nullopt)),
            "Exception occur in saveOtherMasterDataInLocalDb OtherMasterModel.configuration: expected an object, found nothing "
            "(the key is missing)"},
        {"the reference data cut off", lessonText, otherMasterText.chopped(2),
            "Exception occur in saveOtherMasterDataInLocalDb Invalid JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fails if neither body differs from the sound ones, for instance because the replaced
        // text no longer occurs in the fixture.
        ASSERT_TRUE(c.lessons != lessonText || c.otherMaster != otherMasterText);
        EXPECT_FALSE(resultOf(jobs.importCourseContent(
            QStringLiteral("MR"), LessonContentBody {c.lessons}, OtherMasterContentBody {{c.otherMaster}}, {})));
        EXPECT_EQ(dumpContentRows(databasePath()), expectedRowsOfMR());
        EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), before);
        // The log goes on growing through the cases, so each expected text has to be one that no
        // earlier case produces.
        bool logged = false;
        for (const QString& line : log.lines())
            logged = logged || line.startsWith(QLatin1String(c.log));
        EXPECT_TRUE(logged) << c.log;
    }
}

// A closing program does not wait for the check of a large lessons body (seconds at hundreds of
// lessons): stopped, it ends after the lesson it reads.
TEST_F(RemoteIsolateDatasourceTest, TheCheckOfTheLessonsEndsAfterALessonOnceStopped)
{
    auto stop = std::make_shared<StopRequest>();
    // Requested before the job is started, so the result does not depend on how fast the worker
    // is.
    stop->request();
    // The stop comes back as a failure text and not as a count, so a check cut short cannot pass
    // for a complete one.
    EXPECT_EQ(resultOf(jobs.checkLessonData(readFixture(QStringLiteral("content/lessons.json")), stop)),
        (std::variant<qsizetype, QString>(QStringLiteral("The check of the lessons was stopped"))));
}

// The server's bodies are checked on a worker before anything changes, keeping only the count of
// the lessons; a failure comes back as the same text as parsing gives.
TEST_F(RemoteIsolateDatasourceTest, ChecksTheServersBodiesOnAWorkerKeepingNothingButTheCount)
{
    const QByteArray lessonBody = readFixture(QStringLiteral("content/lessons.json"));
    EXPECT_EQ(resultOf(jobs.checkLessonData(lessonBody)), (std::variant<qsizetype, QString>(qsizetype(2))));
    // A body without lessons passes the check with the count 0, although an import refuses it: the
    // caller has to look at the number.
    EXPECT_EQ(resultOf(jobs.checkLessonData(R"({"lessons": []})")), (std::variant<qsizetype, QString>(qsizetype(0))));
    // Here no value means no fault. Otherwise the result is the text of the failure.
    EXPECT_EQ(resultOf(jobs.checkOtherMasterData({readFixture(QStringLiteral("content/other_master.json"))})), std::nullopt);

    QByteArray twelvePointZero = lessonBody;
    twelvePointZero.replace("\"id\": 11,", "\"id\": 11.0,");
    for (const QByteArray& body : {twelvePointZero, QByteArray("lessons"), QByteArray("{\"lessons\": [], \"x\": \"\xC3\x28\"}")}) {
        const auto parsed = resultOf(jobs.parseLessonData(body));
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        // The expected text comes from parsing the same body, so the two ways of reading cannot
        // drift apart in their messages.
        EXPECT_EQ(resultOf(jobs.checkLessonData(body)), (std::variant<qsizetype, QString>(std::get<QString>(parsed))));
    }
    // The second body breaks off inside a list, so broken JSON is covered besides a value of the
    // wrong type.
    for (const QByteArray& body : {QByteArray(R"({"characters": 3})"), QByteArray("{\"characters\": [")}) {
        const auto parsed = resultOf(jobs.parseOtherMasterData(body));
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_EQ(resultOf(jobs.checkOtherMasterData({body})), std::get<QString>(parsed));
    }
}

TEST_F(RemoteIsolateDatasourceTest, UnpacksAnArchiveOnAWorkerAndReportsAMissingOne)
{
    const QString archive = platform.dir.filePath(QStringLiteral("media.zip"));
    {
        QuaZip zip(archive);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile file(&zip);
        // The entry lies in a folder that has no entry of its own in the archive, so unpacking has
        // to create that folder.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("marathi/start.mp3"))));
        file.write("tune");
        // The entry has to be closed before the archive. zip.close() then writes the directory at
        // the end of the file, without which it could not be read.
        file.close();
        zip.close();
    }
    // The slash at the end is needed: the path of the unpacked file is made by appending to this
    // text.
    const QString target = platform.dir.filePath(QStringLiteral("content/"));
    EXPECT_TRUE(resultOf(jobs.extractMediaContent(target, archive)));
    QFile unpacked(target + QStringLiteral("marathi/start.mp3"));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), "tune");

    // An archive that does not exist gives false and one log line, not an exception in the caller.
    EXPECT_FALSE(resultOf(jobs.extractMediaContent(target, platform.dir.filePath(QStringLiteral("none.zip")))));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Exception accur in extracting media ")).size(), 1);
}

} // namespace
