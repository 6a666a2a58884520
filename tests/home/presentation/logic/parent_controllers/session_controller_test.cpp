#include "home/presentation/logic/parent_controllers/session_controller.h"

#include "core/util/route_names.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/table_rows.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>

namespace {

class SessionControllerTest : public ::testing::Test {
protected:
    SessionControllerTest()
    {
        fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok"));
        fake.navigator.replaceAll(RouteNames::lessonList);
        fake.transcript.clear();
    }
    bool sessionLive() const { return LocalSfStorage().isUserSessionLive(); }

    FakePlatform fake;
    LogCapture log;
    QObject screen;
    QStringList order;
};

// However the server logout goes, the local session ends before the caller goes on.
TEST_F(SessionControllerTest, TheLocalSessionEndsAfterTheServerLogoutWhateverItsOutcome)
{
    using Logout = SessionController::ServerLogout;
    const struct {
        const char* what;
        Logout serverLogout;
        bool logged;
    } cases[] = {
        {"the server answers", [this](const QObject*, std::function<void()> done) {
             order << QStringLiteral("server");
             done();
         }, false},
        {"the call throws", [](const QObject*, std::function<void()>) -> void { throw std::runtime_error("no client"); }, true},
        {"no server logout", Logout {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        order.clear();
        log.clear();
        fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        SessionController::logout(c.serverLogout, &screen, QStringLiteral("Exception occur in logout "),
            [this] { order << QStringLiteral("afterwards") + (sessionLive() ? QStringLiteral(" while live") : QString()); });
        EXPECT_EQ(order.last(), QStringLiteral("afterwards"));
        EXPECT_FALSE(sessionLive());
        EXPECT_EQ(log.contains(QStringLiteral("Exception occur in logout no client")), c.logged);
    }
}

TEST_F(SessionControllerTest, AScreenThatIsGoneHearsNothingButTheSessionStillEnds)
{
    std::function<void()> answer;
    bool heard = false;
    {
        QObject leaving;
        SessionController::logout([&](const QObject*, std::function<void()> done) { answer = std::move(done); }, &leaving,
            QString(), [&] { heard = true; });
    }
    ASSERT_TRUE(answer);
    answer();
    EXPECT_FALSE(heard);
    EXPECT_FALSE(sessionLive());
}

TEST_F(SessionControllerTest, TheServersEndOfASessionLeavesOneLoginScreenAfterTheCurrentEvent)
{
    SessionController session;
    session.onSessionEndedByServer();
    session.onSessionEndedByServer();
    EXPECT_FALSE(sessionLive()) << "the local session ends at once";
    EXPECT_TRUE(fake.transcript.lines().isEmpty()) << "the screens change only after the current event";
    fake.scheduler.runDue();
    EXPECT_EQ(fake.transcript.take().filter(QStringLiteral("replaceAll")), QStringList {QStringLiteral("replaceAll ") + RouteNames::login});

    // A later end is a new one.
    session.onSessionEndedByServer();
    fake.scheduler.runDue();
    EXPECT_EQ(fake.transcript.take().filter(QStringLiteral("replaceAll")), QStringList {QStringLiteral("replaceAll ") + RouteNames::login});
}

// The learner hears where they are and why, once, by the screen reader or, without one, by the
// program: the alert over the login screen.
TEST_F(SessionControllerTest, TheServersEndOfASessionIsToldOnceOverTheLoginScreen)
{
    for (const bool screenReader : {false, true}) {
        SCOPED_TRACE(screenReader ? "with a screen reader" : "without one");
        fake.screenReader.running = screenReader;
        fake.transcript.clear();
        SessionController session;
        session.onSessionEndedByServer();
        session.onSessionEndedByServer();
        fake.scheduler.runDue();
        const QStringList heard = fake.transcript.lines();
        EXPECT_EQ(heard.filter(QStringLiteral("replaceAll ")).size(), 1);
        ASSERT_EQ(fake.dialogs.openDialogs().size(), 1) << heard.join(u'\n').toStdString();
        EXPECT_EQ(fake.dialogs.topTitle(), QStringLiteral("Alert"));
        EXPECT_EQ(fake.dialogs.topText(), SessionController::sessionEndedMessage);
        EXPECT_EQ(heard.filter(SessionController::sessionEndedMessage).filter(QStringLiteral("say ")).size(), screenReader ? 0 : 1)
            << heard.join(u'\n').toStdString();

        // Another end while it is up adds no second alert; after it was closed, a new end is told again.
        session.onSessionEndedByServer();
        fake.scheduler.runDue();
        EXPECT_EQ(fake.dialogs.openDialogs().size(), 1);
        fake.dialogs.answer();
        session.onSessionEndedByServer();
        fake.scheduler.runDue();
        EXPECT_EQ(fake.dialogs.openDialogs().size(), 1);
        fake.dialogs.answer();
    }
}

// The server logout marks the logout as unfinished (a start that finds the mark finishes it);
// the local end removes the mark with the rest of the session, in one write of the preferences.
TEST_F(SessionControllerTest, TheLocalEndRemovesTheMarkOfTheLogout)
{
    std::function<void()> answer;
    SessionController::logout(
        [&](const QObject*, std::function<void()> done) {
            LocalSfStorage().beginLogout();
            answer = std::move(done);
        },
        &screen, QString(), [] {});
    EXPECT_TRUE(LocalSfStorage().isLogoutUnfinished());
    EXPECT_FALSE(sessionLive()) << "forgotten as the logout began";
    ASSERT_TRUE(answer);
    answer();
    EXPECT_FALSE(LocalSfStorage().isLogoutUnfinished());
    EXPECT_FALSE(fake.preferences.contains(LocalSfStorage::logoutLearnerKey));
    EXPECT_FALSE(fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
}

TEST_F(SessionControllerTest, WithoutANavigatorTheSessionEndsAndNoScreenChanges)
{
    fake.platform.navigator.reset();
    SessionController session;
    session.onSessionEndedByServer();
    fake.scheduler.runDue();
    EXPECT_FALSE(sessionLive());
    SessionController::showLoginOnly();
    EXPECT_TRUE(fake.transcript.lines().isEmpty());
}

} // namespace

namespace {

// At start, over the program's use cases and a real database file.
class StartWithoutTokenTest : public ::testing::Test {
protected:
    StartWithoutTokenTest()
    {
        for (const char* subLesson : {"31", "32"}) {
            EXPECT_EQ(h.database.fillUserProgressTable(
                          completedSubLessonRow(QStringLiteral("Keys"), QString::fromLatin1(subLesson))),
                ProgressSaving::inTable);
        }
        rows = tableRows();
    }
    QList<UserProgressTableData> tableRows()
    {
        const auto all = h.database.select(h.database.userProgressTable());
        return QList<UserProgressTableData>(all.begin(), all.end());
    }
    PendingProgressStore pending() const { return PendingProgressStore(h.fake.platform.folders->applicationSupport()); }
    void storeLearner(std::optional<QString> token)
    {
        h.fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        h.fake.preferences.setString(LocalSfStorage::userObjectKey, QStringLiteral(R"({"id":7})"));
        if (token)
            h.fake.secrets.write(LocalSfStorage::accessTokenKey, *token);
    }

    ServerHarness h;
    QList<UserProgressTableData> rows;
};

// A learner whose token did not survive the last run (no credential store) is logged out locally,
// the rows kept as that learner's, so the splash opens the login screen and the next learner
// starts on an empty table.
TEST_F(StartWithoutTokenTest, AStoredLearnerWithoutATokenIsLoggedOutAndTheRowsKeptForThem)
{
    storeLearner(std::nullopt);
    EXPECT_TRUE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_FALSE(h.fake.preferences.contains(LocalSfStorage::userObjectKey));
    EXPECT_TRUE(tableRows().isEmpty());
    EXPECT_EQ(pending().rowsOf(7), rows);
    EXPECT_TRUE(h.server.requests().isEmpty()) << "nothing goes out as \"Bearer null\"";
}

TEST_F(StartWithoutTokenTest, AnEmptyTokenCountsAsNone)
{
    storeLearner(QString());
    EXPECT_TRUE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_EQ(pending().rowsOf(7), rows);
}

TEST_F(StartWithoutTokenTest, ALearnerWithATokenKeepsTheSessionAndTheRows)
{
    storeLearner(QStringLiteral("tok"));
    EXPECT_FALSE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());
    EXPECT_EQ(tableRows(), rows);
    EXPECT_FALSE(QFile::exists(pending().fileOf(7)));
}

// A logout cut short is the splash's to finish for its learner: nothing of it is ended here, and
// the rows are not taken for nobody's.
TEST_F(StartWithoutTokenTest, ALogoutCutShortIsLeftToTheSplash)
{
    storeLearner(QStringLiteral("tok"));
    LocalSfStorage().beginLogout();
    EXPECT_FALSE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_TRUE(LocalSfStorage().isLogoutUnfinished());
    EXPECT_EQ(LocalSfStorage().unfinishedLogoutLearner(), 7);
    EXPECT_EQ(tableRows(), rows);
    EXPECT_FALSE(QFile::exists(pending().fileOf(std::nullopt)));
}

// The credential store kept a token whose session the preferences no longer hold (its logout's
// record reached them, the removal did not reach the store): nothing is signed in with it.
TEST_F(StartWithoutTokenTest, ATokenWithoutALearnerIsForgotten)
{
    h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok"));
    EXPECT_FALSE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_FALSE(LocalSfStorage().getAccessToken().has_value());
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
}

// A token stored for another learner than the one the preferences name (her login's record was
// refused): neither is signed in with it, and the table's rows, of both, are nobody's.
TEST_F(StartWithoutTokenTest, ATokenOfAnotherLearnerSignsNobodyIn)
{
    storeLearner(QStringLiteral("tok"));
    h.fake.secrets.write(LocalSfStorage::tokenLearnerKey, QStringLiteral("8"));
    EXPECT_TRUE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_FALSE(LocalSfStorage().getAccessToken().has_value());
    EXPECT_EQ(pending().rowsOf(std::nullopt), rows);
    EXPECT_FALSE(QFile::exists(pending().fileOf(7)));

    // Stored for the learner the preferences name, it signs her in.
    storeLearner(QStringLiteral("tok"));
    h.fake.secrets.write(LocalSfStorage::tokenLearnerKey, QStringLiteral("7"));
    EXPECT_FALSE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());
}

// Rows without a stored learner (left by an earlier version's logout) belong to nobody known: they
// are kept aside where no login sends them, never under the next learner's session.
TEST_F(StartWithoutTokenTest, RowsWithoutAStoredLearnerAreKeptAsideAsNobodys)
{
    EXPECT_FALSE(SessionController::endSessionWithoutToken(h.useCases.setAsideProgress));
    EXPECT_TRUE(tableRows().isEmpty());
    EXPECT_EQ(pending().rowsOf(std::nullopt), rows);
    EXPECT_FALSE(QFile::exists(pending().fileOf(7)));
}

} // namespace
