#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "support/loopback_server.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

class ProgressTest : public SeededCourseTest {
protected:
    void openLesson(const QString& lessonId)
    {
        Constants::subLessonList
            = FetchSubLessonListUsecase(HomeRepository(db())).call(QStringLiteral("MR"), lessonId);
    }

    void complete(const QString& lessonId, const QString& subLessonId)
    {
        UserProgressTableCompanion row;
        row.lesson_id = lessonId;
        row.lesson_name = QStringLiteral("Keys");
        row.language = QStringLiteral("mr");
        row.status = QStringLiteral("completed");
        row.sublesson_id = subLessonId;
        row.lesson_completed = 0;
        row.last_update_at_server = QDateTime::currentDateTime();
        row.last_update_at_local = QDateTime::currentDateTime();
        row.speed = 0;
        row.accuracy = 0;
        row.score = 0;
        ASSERT_EQ(db().fillUserProgressTable(row), ProgressSaving::inTable);
    }

    QList<UserProgressTableData> progressRows()
    {
        const auto rows = db().select(db().userProgressTable());
        return QList<UserProgressTableData>(rows.begin(), rows.end());
    }
};

TEST_F(ProgressTest, ResumePointAndPercentage)
{
    const CommonFunctionUtil util(local.useCases());
    openLesson(QStringLiteral("101"));
    ASSERT_EQ(Constants::subLessonList.size(), 3);
    EXPECT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("101")), 0);
    EXPECT_EQ(util.getCurrentLessonProgressInPercentage(QStringLiteral("101")), QVariant::fromValue<qint64>(0));

    complete(QStringLiteral("101"), QStringLiteral("1011"));
    EXPECT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("101")), 1);
    EXPECT_EQ(util.getCurrentLessonProgressInPercentage(QStringLiteral("101")).toDouble(), 33.33);

    Constants::subLessonList.clear();
    EXPECT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("101")), 0) << "not in the list: from the start";
    EXPECT_EQ(util.getCurrentLessonProgressInPercentage(QStringLiteral("101")), QVariant::fromValue<qint64>(0))
        << "no sub-lessons: 0, never a division by zero";
}

// A test lesson half taken is opened again at its first sub-lesson (its marks cover the whole test
// only from there), though its progress still counts the sub-lessons done.
TEST_F(ProgressTest, ATestIsOpenedAgainAtItsFirstSubLesson)
{
    ASSERT_TRUE(db().fetchListOfLessonTypeObject(QStringLiteral("MR")));
    const CommonFunctionUtil util(local.useCases());
    openLesson(QStringLiteral("102"));
    ASSERT_EQ(Constants::subLessonList.size(), 2);
    complete(QStringLiteral("102"), QStringLiteral("1021"));
    EXPECT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("102")), 0);
    EXPECT_EQ(util.getCurrentLessonProgressInPercentage(QStringLiteral("102")), QVariant::fromValue<qint64>(50));

    // A practice lesson resumes where it was left.
    openLesson(QStringLiteral("101"));
    complete(QStringLiteral("101"), QStringLiteral("1011"));
    EXPECT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("101")), 1);
}

// The list on screen lacks the sub-lesson at which the lesson resumes (the content changed under
// the learner's progress): the lesson starts over and shows no progress, never a negative share.
TEST_F(ProgressTest, AResumeSubLessonMissingFromTheListCountsAsNoProgress)
{
    const CommonFunctionUtil util(local.useCases());
    openLesson(QStringLiteral("101"));
    complete(QStringLiteral("101"), QStringLiteral("1011"));
    ASSERT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("101")), 1) << "resumes at 1012";
    Constants::subLessonList.removeIf([](const SubLessonTableData& s) { return s.serverId == QStringLiteral("1012"); });
    ASSERT_EQ(Constants::subLessonList.size(), 2);

    EXPECT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("101")), 0);
    EXPECT_EQ(util.getCurrentLessonProgressInPercentage(QStringLiteral("101")), QVariant::fromValue<qint64>(0));
}

TEST_F(ProgressTest, SavesLocallyAlwaysAndOnTheServerOnlyForACertificate)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    ServerSettings::setBaseUrlOverride(server.url());
    server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/user_progress_trackings"),
        LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("ok")}}));

    Constants::listOfLessonTableData = db().fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::all);
    Constants::currentLessonIndex = 0;
    while (Constants::listOfLessonTableData.at(Constants::currentLessonIndex).serverId != QStringLiteral("101"))
        ++Constants::currentLessonIndex;
    const QObject context;
    bool done = false;
    CommonFunctionUtil(local.useCases()).saveCurrentUserProgressOnServerAndDatabase(
        false, QStringLiteral("1011"), 0, 0, 0, false, &context, [&] { done = true; });
    EXPECT_TRUE(done);
    auto rows = progressRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().lesson_id, QStringLiteral("101"));
    EXPECT_EQ(rows.first().language, QStringLiteral("mr"));
    EXPECT_EQ(rows.first().status, QStringLiteral("completed"));
    EXPECT_EQ(rows.first().sublesson_id, QStringLiteral("1011"));

    done = false;
    CommonFunctionUtil(local.useCases()).saveCurrentUserProgressOnServerAndDatabase(
        true, QStringLiteral("1013"), 80, 0, 31, true, &context, [&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    rows = progressRows();
    ASSERT_EQ(rows.size(), 2) << "saved locally before the upload";
    EXPECT_EQ(rows.last().accuracy, 80);
    EXPECT_EQ(rows.last().speed, 31);
    EXPECT_EQ(rows.last().lesson_completed, 1);
    const auto uploads = server.requestsTo(QStringLiteral("/api/v2/user_progress_trackings"));
    ASSERT_EQ(uploads.size(), 1) << "only the certificate request reaches the server";
    ServerSettings::setBaseUrlOverride(std::nullopt);
}

// The completed row of a test goes to the server when a certificate is asked for. The server has
// it then: the logout that follows sends the other rows only, while the row stays in the table
// until then, so the lesson still resumes as it did.
TEST_F(ProgressTest, ARowTheServerTookForACertificateIsNotSentAgainAtLogout)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    ServerSettings::setBaseUrlOverride(server.url());
    const QString uploads = QStringLiteral("/api/v2/user_progress_trackings");
    server.respond(QStringLiteral("POST"), uploads, [](const LoopbackServer::Request&) {
        return LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("Progress saved")}});
    });
    server.answer(QStringLiteral("DELETE"), QStringLiteral("/api/v2/sessions/destroy"),
        LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("bye")}}));
    fake().preferences.setInt(LocalSfStorage::userIdKey, 7);
    // A session without a token would send nothing at its logout.
    LocalSfStorage().setAccessToken(QStringLiteral("tok"), 7);

    Constants::listOfLessonTableData = db().fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::all);
    Constants::currentLessonIndex = 0;
    while (Constants::listOfLessonTableData.at(Constants::currentLessonIndex).serverId != QStringLiteral("101"))
        ++Constants::currentLessonIndex;
    openLesson(QStringLiteral("101"));
    complete(QStringLiteral("101"), QStringLiteral("1012"));
    const QObject context;
    const CommonFunctionUtil util(local.useCases());
    // The summary's save, then the certificate's.
    util.saveCurrentUserProgressOnServerAndDatabase(true, QStringLiteral("1013"), 80, 75, 31);
    bool sent = false;
    util.saveCurrentUserProgressOnServerAndDatabase(true, QStringLiteral("1013"), 80, 75, 31, true, &context, [&] { sent = true; });
    ASSERT_TRUE(waitUntil([&] { return sent; }));
    ASSERT_EQ(server.requestsTo(uploads).size(), 1);
    EXPECT_EQ(progressRows().size(), 2) << "the row stays in the table until the logout";
    EXPECT_EQ(util.getCurrentLessonSublessonIndex(QStringLiteral("101")), 0) << "the finished lesson starts over";

    const auto loggedOut = awaitResult<APIResponse>([&](auto done) { local.useCases().logoutUser.call(&context, done); });
    ASSERT_TRUE(loggedOut && loggedOut->isSuccess());
    QStringList sentRows;
    for (const LoopbackServer::Request& request : server.requestsTo(uploads))
        for (const QJsonValue& row : request.json.toObject().value(QLatin1String("data")).toArray())
            sentRows << row.toObject().value(QLatin1String("sub_lesson_id")).toString();
    sentRows.sort();
    EXPECT_EQ(sentRows, (QStringList {QStringLiteral("1012"), QStringLiteral("1013")}));
    EXPECT_TRUE(progressRows().isEmpty());
    EXPECT_TRUE(PendingProgressStore(fake().platform.folders->applicationSupport()).rowsOf(7).isEmpty())
        << "nothing is kept for the next login";
    ServerSettings::setBaseUrlOverride(std::nullopt);
}

class NextLessonTest : public SeededCourseTest {
protected:
    NextLessonTest()
    {
        // The list in a known order: 104 Help, 101 Keys, 103 Game, 102 Tests, 105 Words.
        const auto lessons = db().fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::all);
        Constants::listOfLessonTableData.clear();
        Constants::lessonIdList = {QStringLiteral("104"), QStringLiteral("101"), QStringLiteral("103"),
            QStringLiteral("102"), QStringLiteral("105")};
        for (const QString& id : Constants::lessonIdList)
            for (const auto& lesson : lessons)
                if (lesson.serverId == id)
                    Constants::listOfLessonTableData << lesson;
        local.platform.navigator.replaceAll(QStringLiteral("Lesson list screen"));
        local.platform.navigator.push(QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"), nullptr, {});
        local.platform.transcript.clear();
    }
    int indexOf(const QString& lessonId) const { return int(Constants::lessonIdList.indexOf(lessonId)); }
};

TEST_F(NextLessonTest, AfterTheLastLessonBackToTheList)
{
    Constants::currentLessonIndex = int(Constants::lessonIdList.size()) - 1;
    Constants::isLessonListRefreshNeeded = false;
    Constants::moveToNextLesson(local.useCases());
    EXPECT_TRUE(Constants::isLessonListRefreshNeeded);
    EXPECT_EQ(local.platform.transcript.lines(), QStringList {QStringLiteral("popUntil Lesson list screen")});
}

// At the last lesson, or past it when the list shrank under a running lesson (a refresh), the
// course is done: back to the list, never a read past the end.
TEST_F(NextLessonTest, AtOrPastTheLastLessonBackToTheList)
{
    const int last = int(Constants::lessonIdList.size()) - 1;
    for (const int index : {last, last + 1, last + 4}) {
        SCOPED_TRACE(index);
        Constants::currentLessonIndex = index;
        Constants::isLessonListRefreshNeeded = false;
        Constants::moveToNextLesson(local.useCases());
        EXPECT_TRUE(Constants::isLessonListRefreshNeeded);
        EXPECT_EQ(local.platform.transcript.take(), QStringList {QStringLiteral("popUntil Lesson list screen")});
        EXPECT_EQ(Constants::currentLessonIndex, index);
    }
}

TEST_F(NextLessonTest, NextLessonWithSubLessonsOpensItsWelcomeAtTheResumePoint)
{
    const int help = indexOf(QStringLiteral("104"));
    ASSERT_EQ(Constants::lessonIdList.at(help + 1), QStringLiteral("101"));
    UserProgressTableCompanion row;
    row.lesson_id = QStringLiteral("101");
    row.lesson_name = QStringLiteral("Keys");
    row.language = QStringLiteral("mr");
    row.status = QStringLiteral("completed");
    row.sublesson_id = QStringLiteral("1012");
    row.lesson_completed = 0;
    row.last_update_at_server = QDateTime::currentDateTime();
    row.last_update_at_local = QDateTime::currentDateTime();
    row.speed = 0;
    row.accuracy = 0;
    row.score = 0;
    ASSERT_EQ(db().fillUserProgressTable(row), ProgressSaving::inTable);
    Constants::currentLessonIndex = help;
    InputFlags::Holder elsewhere;
    elsewhere.blockKeyboard();

    Constants::moveToNextLesson(local.useCases());
    EXPECT_EQ(local.platform.transcript.lines(), QStringList {QStringLiteral("replace WelcomeToSubLEssonScreen")});
    EXPECT_EQ(local.platform.navigator.topArguments().value(RouteArguments::startsNewLesson), QVariant(true));
    EXPECT_EQ(Constants::currentLessonIndex, help + 1);
    EXPECT_EQ(Constants::currentSubLessonIndex, 2) << "after the last completed sub-lesson";
    EXPECT_EQ(Constants::subLessonList.size(), 3);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_EQ(Constants::currentLessonTitle, QStringLiteral("1. Keys"));
}

TEST_F(NextLessonTest, ALessonWithoutSubLessonsOpensItsGame)
{
    const int keys = indexOf(QStringLiteral("101"));
    ASSERT_EQ(Constants::lessonIdList.at(keys + 1), QStringLiteral("103"));
    Constants::currentLessonIndex = keys;
    Constants::subLessonList = {SubLessonTableData {}};
    Constants::moveToNextLesson(local.useCases());
    // Lesson #3's first game is g1, whose difficulty is CHARACTER_FALLING.
    EXPECT_EQ(local.platform.transcript.lines(), QStringList {QStringLiteral("replace CharacterFallingGame")});
    const QVariantMap game = local.platform.navigator.topArguments();
    EXPECT_EQ(game.value(RouteArguments::gameId), QVariant(QStringLiteral("g1")));
    EXPECT_EQ(game.value(RouteArguments::gameNumber), QVariant(QStringLiteral("3")));
    EXPECT_TRUE(Constants::subLessonList.isEmpty());
    EXPECT_EQ(Constants::currentSubLessonIndex, 0);
    EXPECT_EQ(Constants::currentLessonTitle, QStringLiteral("3. Game"));
}

TEST_F(NextLessonTest, NoCourseLanguageOrNoGameGoesBackToTheList)
{
    Constants::currentLessonIndex = indexOf(QStringLiteral("104"));
    local.clearCourseLanguage();
    Constants::moveToNextLesson(local.useCases());
    EXPECT_EQ(local.platform.transcript.take(), QStringList {QStringLiteral("popUntil Lesson list screen")});
    EXPECT_TRUE(log.contains(QStringLiteral("current lang id is null  that why it came to lesson list screen")));
}

} // namespace
