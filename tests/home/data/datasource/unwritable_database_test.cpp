// A database file that takes no writes: without write permission, refused to every user (made
// immutable, a read-only mount), or on a full disk. Lessons go on from what it holds; the learner is
// told once, in the alert of the other damage, that progress cannot be saved here; every progress
// row a lesson writes is kept for the learner's next login, and when even that cannot be written it
// goes to the server at once, or with the logout.

#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"
#include "support/faulty_disk.h"
#include "support/loopback_server.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"
#include "support/table_rows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <functional>

namespace {

const QString upload = QStringLiteral("/api/v2/user_progress_trackings");
constexpr qint64 learner = 7;

QString databasePath()
{
    return QDir(Platform::current().folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
}

// Each uploaded row as "<sub-lesson> <status>", in the order sent.
QStringList uploadedRows(const LoopbackServer& server)
{
    QStringList rows;
    for (const LoopbackServer::Request& request : server.requestsTo(upload))
        for (const QJsonValue& row : request.json.toObject().value(QLatin1String("data")).toArray())
            rows << row.toObject().value(QLatin1String("sub_lesson_id")).toString() + u' '
                    + row.toObject().value(QLatin1String("status")).toString();
    return rows;
}

QStringList describe(const QList<UserProgressTableData>& rows)
{
    QStringList described;
    for (const UserProgressTableData& row : rows)
        described << row.lesson_id + u' ' + row.sublesson_id + u' ' + row.language + u' ' + row.status;
    return described;
}

class UnwritableDatabaseTest : public SeededCourseTest {
protected:
    UnwritableDatabaseTest()
    {
        fake().preferences.setInt(LocalSfStorage::userIdKey, int(learner));
        const auto repository = std::make_shared<HomeRepository>(db());
        FetchListOfLessonTypeObjectUsecase(repository).call(QStringLiteral("MR"));
        // The lesson list the learner opened lesson 101 from.
        Constants::listOfLessonTableData = db().fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::all);
        Constants::currentLessonIndex = 0;
        while (Constants::listOfLessonTableData.at(Constants::currentLessonIndex).serverId != QStringLiteral("101"))
            ++Constants::currentLessonIndex;
        Constants::subLessonList = FetchSubLessonListUsecase(repository).call(QStringLiteral("MR"), QStringLiteral("101"));
        Constants::currentSubLessonIndex = 1;
        // Progress from before the file stopped taking writes.
        for (const char* subLesson : {"1011", "1021", "1022"}) {
            EXPECT_EQ(db().fillUserProgressTable(completedSubLessonRow(QStringLiteral("Keys"), QString::fromLatin1(subLesson))),
                ProgressSaving::inTable);
        }
        before = tableRows();
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().navigator.push(QStringLiteral("WelcomeToSubLEssonScreen"), nullptr, {});
        notice.watchForDamage();
    }
    ~UnwritableDatabaseTest() override
    {
        Constants::subLessonList.clear();
        Constants::listOfLessonTableData.clear();
        ServerSettings::setBaseUrlOverride(std::nullopt);
    }

    // As main does at start: the file opens, and what there is to tell is told in one alert, which
    // the learner closes. What that alert said.
    QString startTheProgram()
    {
        notice.show(DatabaseOpeningNotice::check(db()));
        const QString told = fake().dialogs.topText();
        while (fake().dialogs.hasDialog())
            fake().dialogs.answer();
        return told;
    }

    // The learner opens the current sub-lesson, whose welcome screen saves its start, and skips it
    // with Shift+F2, which saves its completion and opens the next one, whose screen saves its start.
    void takeASubLesson()
    {
        {
            WelcomeToSublessonScreenController controller(true, local.useCases());
            controller.init();
            fake().scheduler.advance(1300);
            for (const KeyEvent::Type type : {KeyEvent::Type::Down, KeyEvent::Type::Up})
                controller.onKeyPressedByUser(keyEvent(LogicalKeys::function(2), type, true));
            fake().scheduler.advance(1000);
        }
        WelcomeToSublessonScreenController next(false, local.useCases());
        next.init();
        fake().scheduler.advance(1300);
    }

    int timesTold(const QString& message)
    {
        QCoreApplication::sendPostedEvents();
        return int(fake().transcript.lines().filter(QStringLiteral("say en-US 0.5 \"")).filter(message).size());
    }
    QList<UserProgressTableData> tableRows()
    {
        const auto rows = db().select(db().userProgressTable());
        return QList<UserProgressTableData>(rows.begin(), rows.end());
    }
    PendingProgressStore pending() const { return PendingProgressStore(local.platform.platform.folders->applicationSupport()); }

    FaultyDisk disk;
    std::optional<WithoutOverridingFilePermissions> withoutRootRights;
    DatabaseOpeningNotice notice;
    QList<UserProgressTableData> before;
};

struct Refusal {
    const char* name;
    // Makes the database file (closed) refuse writes from now on; the test's thread may have to
    // give up root's rights for that.
    std::function<void(FaultyDisk&, std::optional<WithoutOverridingFilePermissions>& rights, const QString& path)> refuse;
    // Found as the file opens (told at start), or only by the first write (told then).
    bool foundAtOpening;
};

class RefusedWrites : public UnwritableDatabaseTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedWrites, TheLessonGoesOnTheLearnerIsToldOnceAndEveryRowIsKeptForTheNextLogin)
{
    local.reopenAfter([&](const QString& path) { GetParam().refuse(disk, withoutRootRights, path); });
    if (withoutRootRights) {
        ASSERT_TRUE(withoutRootRights->holds()) << "the test cannot give up root's rights";
    }
    log.clear();

    EXPECT_EQ(startTheProgram(), GetParam().foundAtOpening ? DatabaseOpeningNotice::cannotSaveMessage : QString())
        << "in the alert over the first screen, with whatever else there is to tell";
    EXPECT_EQ(timesTold(DatabaseOpeningNotice::cannotSaveMessage), GetParam().foundAtOpening ? 1 : 0)
        << fake().transcript.lines().join(u'\n').toStdString();
    takeASubLesson();

    const QStringList transcript = fake().transcript.lines();
    EXPECT_EQ(transcript.filter(QStringLiteral("replace WelcomeToSubLEssonScreen")).size(), 1) << "the lesson went on";
    EXPECT_EQ(Constants::currentSubLessonIndex, 2);
    EXPECT_EQ(timesTold(DatabaseOpeningNotice::cannotSaveMessage), 1) << transcript.join(u'\n').toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("The database file cannot be written")).size(), 1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(tableRows(), before) << "the file took nothing";
    EXPECT_EQ(describe(pending().rowsOf(learner)),
        (QStringList {QStringLiteral("101 1012 mr in_progress"), QStringLiteral("101 1012 mr completed"),
            QStringLiteral("101 1013 mr in_progress")}))
        << "every row of the lesson, for the learner's next login";
    EXPECT_TRUE(QFileInfo(databasePath()).isFile()) << "left where it is";
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedWrites,
    ::testing::Values(
        // The permission of a learner who is not root: the system refuses to open it for writing.
        Refusal {"without_write_permission",
            [](FaultyDisk&, std::optional<WithoutOverridingFilePermissions>& rights, const QString& path) {
                ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
                rights.emplace();
            },
            true},
        // Made immutable, or on a read-only mount: refused to root too. A test cannot make one
        // without privileges, so SQLite's file layer refuses as the system would.
        Refusal {"refused_to_every_user",
            [](FaultyDisk& disk, auto&, const QString& path) { disk.refuseWritesTo(path); }, true},
        Refusal {"a_full_disk", [](FaultyDisk& disk, auto&, const QString& path) { disk.fill(path); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither the database nor the folder of the pending progress takes a row (a disk full for both):
// the rows go to the server at once; refused there, they are held for the run and go with the
// logout.
class NothingTakesTheRows : public UnwritableDatabaseTest {
protected:
    NothingTakesTheRows()
    {
        EXPECT_TRUE(server.start());
        ServerSettings::setBaseUrlOverride(server.url());
        fake().secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-a"));
        server.respond(QStringLiteral("POST"), upload,
            [this](const auto&) { return LoopbackServer::Answer::json(QJsonObject {}, uploadStatus); });
        server.answer(QStringLiteral("DELETE"), QStringLiteral("/api/v2/sessions/destroy"),
            LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("bye")}}));
        // Opened through the faulty disk, with its journals, before the disk fills up.
        local.reopenAfter([](const QString&) {});
        db().userVersion();
        disk.fill(databasePath());
        withoutRootRights.emplace();
        support = local.platform.platform.folders->applicationSupport();
        EXPECT_TRUE(QFile::setPermissions(support, QFile::ReadOwner | QFile::ExeOwner));
    }
    ~NothingTakesTheRows() override
    {
        QFile::setPermissions(support, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    LoopbackServer server;
    int uploadStatus = 200;
    QString support;
};

TEST_F(NothingTakesTheRows, TheyGoToTheServerAtOnce)
{
    ASSERT_TRUE(withoutRootRights->holds());
    takeASubLesson();
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo(upload).size() == 3; })) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(uploadedRows(server), (QStringList {QStringLiteral("1012 in_progress"), QStringLiteral("1012 completed"),
                                        QStringLiteral("1013 in_progress")}));
    EXPECT_EQ(timesTold(DatabaseOpeningNotice::cannotSaveMessage), 1);
    EXPECT_FALSE(QFile::exists(pending().fileOf(learner)));
    EXPECT_TRUE(waitUntil([&] { return db().progressNotOnServer() == before; }))
        << "the server has them: nothing more to send";
}

TEST_F(NothingTakesTheRows, RefusedThereTheyGoWithTheLogout)
{
    ASSERT_TRUE(withoutRootRights->holds());
    uploadStatus = 500;
    takeASubLesson();
    ASSERT_TRUE(waitUntil([&] {
        return log.lines().filter(QStringLiteral("Exception occur in saveCurrentSublessonProgressOnServer")).size() == 3;
    })) << log.lines().join(u'\n').toStdString();
    ASSERT_EQ(db().progressNotOnServer().size(), before.size() + 3) << "held for the run";

    uploadStatus = 200;
    const QObject context;
    const auto loggedOut = awaitResult<APIResponse>([&](auto done) { local.useCases().logoutUser.call(&context, done); });
    ASSERT_TRUE(loggedOut);
    EXPECT_EQ(uploadedRows(server).mid(3),
        (QStringList {QStringLiteral("1011 completed"), QStringLiteral("1021 completed"), QStringLiteral("1022 completed"),
            QStringLiteral("1012 in_progress"), QStringLiteral("1012 completed"), QStringLiteral("1013 in_progress")}));
}

} // namespace
