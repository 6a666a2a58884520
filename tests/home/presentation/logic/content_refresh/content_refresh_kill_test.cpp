// The content import killed at chosen moments (SIGKILL, in a program of its own), then the program
// started over on what it left: the lessons and the recordings must agree, and no recording may be
// lost.

#include "core/database/sqlite_file.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/remote_datasource.h"
#include "helpers/content_kill_helper.h"
#include "support/content_archive_fixture.h"
#include "support/fakes.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <string>
#include <vector>

namespace {

using archive_fixture::Entry;

struct HelperRun {
    const char* moment;
    int count = 0;
};

class ContentRefreshKillTest : public ::testing::Test {
public:
    ContentRefreshKillTest()
    {
        fake.platform.folders = std::make_unique<ContentFolders>(root.path());
    }

    QString support() const { return fake.platform.folders->applicationSupport(); }
    MediaContentPaths paths() const { return *MediaContentPaths::of(support(), QStringLiteral("MR")); }
    QString content() const { return paths().extractedDataPath; }
    QString databasePath() const { return QDir(support()).filePath(HomeRemoteDatasource::kDatabaseFileName); }
    QStringList rowsOfMR() const { return content_test::dumpContentRows(databasePath(), QStringLiteral("MR")); }
    static QStringList importedRows()
    {
        return QString::fromUtf8(content_test::readFixture(QStringLiteral("content/imported_rows_MR.txt"))).split(u'\n', Qt::SkipEmptyParts);
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The lessons and recordings a learner had before: the seeded course and four recordings, two
    // of which the new archive replaces.
    void seedPreviousContent()
    {
        {
            HomeRemoteDatasource database;
            writeCourse(database, QStringLiteral("MR"));
        }
        writeFile(content() + QStringLiteral("marathi/sub_tasks/st1.mp3"), "old recording");
        writeFile(content() + QStringLiteral("marathi/sub_tasks/st2.mp3"), "old second recording");
        writeFile(content() + QStringLiteral("marathi/old.mp3"), "old");
        writeFile(content() + QStringLiteral("start.mp3"), "old tune");
        writeFile(paths().archivePath, "old archive");
    }

    // The archive the learner picks: the fixture course with four recordings, in folders that are
    // there and folders that are not.
    static QList<Entry> newEntries()
    {
        return archive_fixture::courseEntries()
            + QList<Entry> {{QStringLiteral("marathi/sub_tasks/st2.mp3"), "new second recording"},
                {QStringLiteral("marathi/audios/hello.mp3"), QByteArray(3000, 'h')},
                {QStringLiteral("marathi/audios/deep/bye.mp3"), "bye"}};
    }
    // The staged files that move in: every entry of the archive.
    static int stagedFileCount() { return int(newEntries().size()); }

    void offer(const QList<Entry>& entries)
    {
        writeFile(picked, archive_fixture::scrambled(archive_fixture::zipOf(entries), content_kill::kArchiveKey));
    }

    // Runs the helper; the moment it was to die at must be the way it ended.
    void runHelper(const HelperRun& run)
    {
        QProcess helper;
        QStringList arguments {root.path(), picked, QLatin1String(run.moment)};
        if (run.count > 0)
            arguments << QString::number(run.count);
        helper.start(QStringLiteral(KORUMBELA_CONTENT_KILL_HELPER_PATH), arguments);
        ASSERT_TRUE(helper.waitForStarted(60000));
        // Generous: the import is short, but the machine may be busy and sanitized.
        ASSERT_TRUE(helper.waitForFinished(180000));
        const QString errors = QString::fromLocal8Bit(helper.readAllStandardError());
        if (QLatin1String(run.moment) == QLatin1String(content_kill::kNever)) {
            lastExitCode = helper.exitCode();
            ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            return;
        }
        ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << errors.toStdString();
        ASSERT_TRUE(errors.contains(QLatin1String(content_kill::kKilledAt) + QLatin1String(run.moment)))
            << "killed elsewhere: " << errors.toStdString();
    }

    // The program's start, as far as the content folders go.
    void startOver()
    {
        HomeRemoteDatasource database;
        content_archive::settleContentFolders(support(), database);
    }

    // What the content folder's parent holds besides the content folder: leftovers.
    QStringList besideTheContentFolder() const
    {
        const QString content = QDir::cleanPath(paths().extractedDataPath);
        QStringList names = QDir(QFileInfo(content).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeOne(QFileInfo(content).fileName());
        return names;
    }

    QTemporaryDir root;
    FakePlatform fake;
    const QString picked = QDir(root.path()).filePath(QStringLiteral("Downloads/course.bin"));
    int lastExitCode = -1;
};

enum class After { Previous, New };

struct KillCase {
    const char* name;
    std::vector<HelperRun> runs;
    After expected;
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.name;
}

// One test per moment, each with its own time limit: every case runs the helper two or three times.
class ContentRefreshKillMoment : public ContentRefreshKillTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(ContentRefreshKillMoment, LeavesLessonsAndRecordingsThatAgreeOnceStartedOver)
{
    const KillCase& c = GetParam();
    seedPreviousContent();
    const QStringList previousRows = rowsOfMR();
    const QStringList previousRecordings = content_test::folderSnapshot(content());
    offer(newEntries());

    for (const HelperRun& run : c.runs) {
        runHelper(run);
        ASSERT_FALSE(HasFatalFailure());
    }
    startOver();

    // The kept archive is the one the lessons came with, and no other waits beside it.
    const QString archiveFolder = QFileInfo(paths().archivePath).path();
    EXPECT_EQ(QDir(archiveFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QFileInfo(paths().archivePath).fileName()});
    QFile archive(paths().archivePath);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readAll(), c.expected == After::Previous ? QByteArray("old archive") : archive_fixture::zipOf(newEntries()));
    if (c.expected == After::Previous) {
        EXPECT_EQ(rowsOfMR(), previousRows);
        EXPECT_EQ(content_test::folderSnapshot(content()), previousRecordings) << "every recording back, byte for byte";
    } else {
        EXPECT_EQ(rowsOfMR(), importedRows());
        QFile replaced(content() + QStringLiteral("marathi/sub_tasks/st2.mp3"));
        ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
        EXPECT_EQ(replaced.readAll(), "new second recording");
        EXPECT_TRUE(QFile::exists(content() + QStringLiteral("marathi/audios/deep/bye.mp3")));
        EXPECT_TRUE(QFile::exists(content() + QStringLiteral("marathi/old.mp3"))) << "a recording the archive lacks stays";
    }
    EXPECT_EQ(besideTheContentFolder(), QStringList()) << "nothing staged, set aside or half unpacked is left";

    // And the next import goes through.
    runHelper({content_kill::kNever});
    EXPECT_EQ(lastExitCode, 0);
    EXPECT_EQ(rowsOfMR(), importedRows());
    EXPECT_EQ(besideTheContentFolder(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Moments, ContentRefreshKillMoment,
    ::testing::Values(KillCase {"while_unpacking", {{content_kill::kUnpacked, 2}}, After::Previous},
        KillCase {"after_the_first_recording_moved_in", {{content_kill::kMovedIn, 1}}, After::Previous},
        KillCase {"after_every_recording_moved_in", {{content_kill::kMovedIn, ContentRefreshKillTest::stagedFileCount()}},
            After::Previous},
        KillCase {"before_the_commit", {{content_kill::kBeforeCommit}}, After::Previous},
        KillCase {"after_the_commit", {{content_kill::kAfterCommit}}, After::New},
        KillCase {"again_while_the_next_start_puts_the_recordings_back",
            {{content_kill::kBeforeCommit}, {content_kill::kPutBack, 1}}, After::Previous}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the start's care (a refresh started right away), the next import finds the unfinished
// move before it moves anything: when that import fails too, the learner still has every recording
// of the lessons the database describes.
TEST_F(ContentRefreshKillTest, TheNextImportSettlesAnUnfinishedMoveBeforeItsOwn)
{
    seedPreviousContent();
    const QStringList previousRows = rowsOfMR();
    const QStringList previousRecordings = content_test::folderSnapshot(content());
    offer(newEntries());
    runHelper({content_kill::kMovedIn, 2});
    ASSERT_FALSE(HasFatalFailure());

    // The next import fails in its save, after its own move.
    SqliteFile(databasePath())
        .exec(QStringLiteral("CREATE TRIGGER injected_failure BEFORE INSERT ON sub_lesson_table BEGIN SELECT RAISE(ABORT, 'injected'); END;"));
    runHelper({content_kill::kNever});
    EXPECT_EQ(lastExitCode, 1);
    SqliteFile(databasePath()).exec(QStringLiteral("DROP TRIGGER injected_failure"));

    EXPECT_EQ(rowsOfMR(), previousRows);
    EXPECT_EQ(content_test::folderSnapshot(content()), previousRecordings);
    EXPECT_EQ(besideTheContentFolder(), QStringList());
}

} // namespace
