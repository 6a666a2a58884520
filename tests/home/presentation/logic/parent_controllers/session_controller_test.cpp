#include "home/presentation/logic/parent_controllers/session_controller.h"

#include "core/util/route_names.h"
#include "home/data/datasource/local_sf_storage.h"
#include "support/fakes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("replaceAll ") + RouteNames::login});

    // A later end is a new one.
    session.onSessionEndedByServer();
    fake.scheduler.runDue();
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("replaceAll ") + RouteNames::login});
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
