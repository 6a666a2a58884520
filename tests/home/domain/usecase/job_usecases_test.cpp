/*
 * Runs the save, wipe and extract use cases through one real HomeRepository and checks what they
 * leave behind. Saves and wipes are judged by the rows dumped from the database file, extraction
 * by a snapshot of the target folder, and progress by the fractions that a CollectingPort gathers.
 * The steps build on each other: the content stored for "HI" at the start is what later shows that
 * wiping "MR" left it alone.
 */
#include "home/data/content_test_support.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/extract_media_usecase.h"
#include "home/domain/usecase/save_lesson_data_usecase.h"
#include "home/domain/usecase/save_other_master_data_usecase.h"
#include "home/domain/usecase/wipe_old_data_usecase.h"
#include "support/content_archive_fixture.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace content_test;

// A port whose fractions are collected in the UI thread.
struct CollectingPort {
    std::shared_ptr<ProgressPort> port = ProgressPort::create();
    QList<double> fractions;
    // As the receiver, this object decides the thread in which the lambda runs. Being declared
    // last, it is destroyed first, which cuts the connection before the list of fractions goes
    // away.
    QObject context;

    CollectingPort()
    {
        QObject::connect(port.get(), &ProgressPort::received, &context, [this](double fraction) { fractions << fraction; });
    }
};

class JobUsecaseTest : public ::testing::Test {
protected:
    FakePlatform platform;
    LogLines log;
    // Members are built in the order of declaration, so the database has to stand before the
    // repository that is made from it.
    HomeRemoteDatasource database;
    // As the refresh builds them: one repository, shared by the use cases.
    std::shared_ptr<HomeRepositoryBase> repository = std::make_shared<HomeRepository>(database);
    const LessonModelBaseEntity lessons = lesson_model::LessonModel::decode(readFixture(QStringLiteral("content/lessons.json")));
    const OtherMasterModelBaseEntity otherMaster
        = other_master_model::OtherMasterModel::decode(readFixture(QStringLiteral("content/other_master.json")));

    QString databasePath() const
    {
        return QDir(platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }
    // The expected rows are recorded for "MR". Swapping the code in course_language_id gives the
    // rows that the same content must produce under another code.
    static QStringList importedRowsOf(const QString& code)
    {
        return QString::fromUtf8(readFixture(QStringLiteral("content/imported_rows_MR.txt")))
            .split(u'\n', Qt::SkipEmptyParts)
            .replaceInStrings(QStringLiteral("course_language_id=\"MR\""), QStringLiteral("course_language_id=\"") + code + u'"');
    }
};

// Each job use case reaches its own job with its arguments in order.
TEST_F(JobUsecaseTest, EachJobUseCaseReachesItsJob)
{
    CollectingPort lessonPort;
    EXPECT_TRUE(resultOf(SaveLessonDataUsecase(repository).call(QStringLiteral("HI"), lessons, lessonPort.port)));
    EXPECT_EQ(lessonPort.fractions, (QList<double> {0.5, 1.0}));
    // A new port for each job keeps the fractions of one from being counted with those of another.
    CollectingPort otherMasterPort;
    EXPECT_TRUE(resultOf(SaveOtherMasterDataUsecase(repository).call(QStringLiteral("HI"), otherMaster, otherMasterPort.port)));
    EXPECT_EQ(otherMasterPort.fractions.size(), 19);
    // The recorded rows cover both kinds of content, so the comparison has to wait until both
    // saves are done.
    EXPECT_EQ(dumpContentRows(databasePath(), QStringLiteral("HI")), importedRowsOf(QStringLiteral("HI")));

    // The wipe removes the rows of its own code only.
    EXPECT_TRUE(resultOf(SaveLessonDataUsecase(repository).call(QStringLiteral("MR"), lessons, nullptr)));
    // "MR" has had just its lessons saved, without a progress port, and the wipe must still
    // succeed.
    CollectingPort wipePort;
    EXPECT_TRUE(resultOf(WipeOldDataUsecase(repository).call(QStringLiteral("MR"), wipePort.port)));
    EXPECT_EQ(wipePort.fractions.size(), 38);
    EXPECT_EQ(dumpContentRows(databasePath(), QStringLiteral("MR")), QStringList());
    EXPECT_EQ(dumpContentRows(databasePath(), QStringLiteral("HI")), importedRowsOf(QStringLiteral("HI")));

    // The folder first, the archive second.
    const QString archive = platform.dir.filePath(QStringLiteral("media.zip"));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive_fixture::zipOf({{QStringLiteral("marathi/start.mp3"), "tune"}}));
    // Closing writes out what is buffered, so the extraction finds a complete archive.
    file.close();
    const QString target = platform.dir.filePath(QStringLiteral("content/"));
    EXPECT_TRUE(resultOf(ExtractMediaUsecase(repository).call(target, archive, nullptr)));
    EXPECT_EQ(folderSnapshot(target), (QStringList {"marathi/", "marathi/start.mp3 = tune"}));
    // With the paths swapped the job reports false as its result.
    EXPECT_FALSE(resultOf(ExtractMediaUsecase(repository).call(archive, target, nullptr))) << "the two paths are not interchangeable";
}

} // namespace
