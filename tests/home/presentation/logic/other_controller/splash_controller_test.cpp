/*
 * Checks the start of the program, from the splash to the login screen or the lesson list. With a
 * course language stored, start loads the side sounds and plays a tune; when the tune ends, fails
 * or reaches its limit, a delay of one second runs and then the stored session decides. An
 * individual learner goes on to the lessons, while another type of learner or an unfinished logout
 * passes through the server logout first. The use cases are replaced by lambdas, and the fake
 * clock drives the waits, so the transcript shows what happened in which order.
 */
#include "core/platform/log.h"
#include "core/util/constant.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/other_controller/splash_controller.h"
#include "home/domain/usecase/server_usecases.h"
#include "support/fakes.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

class SplashControllerTest : public ::testing::Test {
protected:
    SplashControllerTest()
    {
        // The lines are kept in the fixture, where logged can search them.
        previousSink_ = Log::setSink([this](const QString& line) { logLines << line; });
        // The name is read when the splash asks for it, so a test may set tuneName after this
        // constructor has run.
        useCases.fetchAppStartingTune = [this](const QString& code) {
            tuneRequests << code;
            return tuneName;
        };
        useCases.fetchSideAudio = [this](const QString& code) { sideAudioRequests << code; };
        // Answers at once, before the call returns. Tests that need a slow server put their own
        // lambda here.
        useCases.logoutUser = [this](const QObject*, std::function<void()> done) {
            fake.transcript.add(QStringLiteral("logout on server"));
            // The server cannot be reached: the call fails, and says so.
            done();
        };
    }
    // The sink set above writes to this fixture, so it must not stay in place after the fixture is
    // gone.
    ~SplashControllerTest() override { Log::setSink(previousSink_); }

    void storeCourseLanguage(const QString& code)
    {
        fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, code);
    }
    // A session has three parts: the user record and the id in the preferences, and the token in
    // the secrets. The id 7 matches the one in the records the tests pass.
    void storeSession(const QString& userObject)
    {
        fake.preferences.setString(LocalSfStorage::userObjectKey, userObject);
        fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("token"));
    }
    // Writes the tune where the splash looks for it and returns its path.
    QString writeTune(const QString& name)
    {
        const QString folder = Constants::contentFolderPath(QStringLiteral("sound_configurations"), QString());
        // An empty folder would turn the path into a bare file name, and the tune would land in
        // the working directory.
        EXPECT_FALSE(folder.isEmpty());
        QDir().mkpath(folder);
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID3 tune");
        return folder + name;
    }
    // Compares the start of a line, so whatever detail follows it does not matter.
    bool logged(const QString& start) const
    {
        return std::any_of(logLines.begin(), logLines.end(), [&](const QString& l) { return l.startsWith(start); });
    }

    FakePlatform fake;
    SplashUseCases useCases;
    QString tuneName;
    QStringList tuneRequests;
    QStringList sideAudioRequests;
    QStringList logLines;
    Log::Sink previousSink_;
};

TEST_F(SplashControllerTest, FirstStartOpensTheLoginScreenOneSecondLaterWithoutSound)
{
    SplashController splash(useCases);
    splash.start();
    // One millisecond short of the delay, then the last one: the screen may open neither early nor
    // late.
    fake.scheduler.advance(999);
    EXPECT_TRUE(fake.transcript.lines().isEmpty());
    fake.scheduler.advance(1);
    EXPECT_EQ(fake.transcript.lines(), QStringList {QStringLiteral("replace LoginScreen")});
    EXPECT_TRUE(tuneRequests.isEmpty());
    EXPECT_TRUE(sideAudioRequests.isEmpty());
}

TEST_F(SplashControllerTest, TheTunePlaysToItsEndThenTheLessonListOpensASecondLater)
{
    // Language, session and tune must all be in place before start, which asks for the sounds at
    // once.
    storeCourseLanguage(QStringLiteral("MR"));
    storeSession(QStringLiteral(R"({"id":7,"name":"Asha","user_type":"Individual","topics":[]})"));
    // The name comes with spaces around it and the file has none, so the tune plays only if the
    // splash trims the name.
    tuneName = QStringLiteral(" start_tune.mp3 ");
    const QString tune = writeTune(QStringLiteral("start_tune.mp3"));
    fake.audio.playDurationMs = 4000;

    SplashController splash(useCases);
    splash.start();
    EXPECT_EQ(sideAudioRequests, QStringList {QStringLiteral("MR")}) << "the sounds are loaded for the course";
    EXPECT_EQ(tuneRequests, QStringList {QStringLiteral("MR")});
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("play ") + tune});

    // The tune ends at 4000 and the delay at 5000. This stops at 4999, and one more millisecond
    // opens the list.
    fake.scheduler.advance(4000 + 999);
    EXPECT_TRUE(fake.transcript.lines().isEmpty()) << "nothing happens before a second has passed after the tune";
    fake.scheduler.advance(1);
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("replace Lesson list screen")});
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive()) << "an individual user keeps the session";
    EXPECT_EQ(fake.audio.livePlayers(), 0) << "the tune player is released when the splash leaves";
}

TEST_F(SplashControllerTest, ATuneThatNeverEndsDoesNotHoldTheSplash)
{
    storeCourseLanguage(QStringLiteral("MR"));
    storeSession(QStringLiteral(R"({"id":7,"name":"Asha","user_type":"Individual","topics":[]})"));
    tuneName = QStringLiteral("start_tune.mp3");
    writeTune(QStringLiteral("start_tune.mp3"));
    // A negative duration makes a tune that never reports its end, so only the limit can move the
    // splash on.
    fake.audio.playDurationMs = -1;

    SplashController splash(useCases);
    splash.start();
    fake.transcript.clear();
    // The delay starts when the limit is reached, so the screen is due at the sum of both; this
    // stops 1 ms before it.
    fake.scheduler.advance(SplashController::tuneLimitMs + SplashController::delayMs - 1);
    EXPECT_TRUE(fake.transcript.lines().isEmpty());
    fake.scheduler.advance(1);
    EXPECT_EQ(fake.transcript.take(), (QStringList {QStringLiteral("stop audio"), QStringLiteral("replace Lesson list screen")}))
        << "the silent tune is stopped as the splash leaves";
}

TEST_F(SplashControllerTest, ALearnerWhoIsNotAnIndividualIsLoggedOutEvenWithoutAServer)
{
    // Capitals make no difference, and an unknown type such as "school" is treated like an
    // institute.
    for (const char* type : {"institute", "INSTITUTE", "school"}) {
        SCOPED_TRACE(type);
        storeSession(QStringLiteral(R"({"id":7,"user_type":"%1"})").arg(QLatin1String(type)));
        SplashController splash(useCases);
        splash.start();
        // No course language is stored, so there is no tune and the delay starts right away.
        fake.scheduler.advance(1000);
        EXPECT_EQ(fake.transcript.take(),
            (QStringList {QStringLiteral("logout on server"), QStringLiteral("replace LoginScreen")}));
        EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
        EXPECT_FALSE(fake.preferences.contains(LocalSfStorage::userObjectKey));
        EXPECT_FALSE(fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
    }
}

// The learner asked for a logout and the program was closed before it ended: the next start
// finishes it (the server logout, then the local one, the token forgotten) before any screen of the
// learner opens.
TEST_F(SplashControllerTest, ALogoutTheLastRunDidNotFinishIsFinishedBeforeAnyoneIsSignedIn)
{
    storeSession(QStringLiteral(R"({"id":7,"name":"Asha","user_type":"Individual","topics":[]})"));
    // This learner is an individual and would keep the session, so the logout below can only come
    // from this mark.
    LocalSfStorage().beginLogout();
    SplashController splash(useCases);
    splash.start();
    fake.scheduler.advance(1000);
    EXPECT_EQ(fake.transcript.take(), (QStringList {QStringLiteral("logout on server"), QStringLiteral("replace LoginScreen")}));
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_FALSE(fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
    // The mark has to go with the session, or the next start would log out again.
    EXPECT_FALSE(LocalSfStorage().isLogoutUnfinished());
}

// A start that waits for the server says so every few seconds, with a screen reader or without
// (no screen reader hears of a wait), and nothing once the server has answered.
TEST_F(SplashControllerTest, AWaitForTheServerIsHeardEveryFewSeconds)
{
    for (const bool screenReader : {false, true}) {
        SCOPED_TRACE(screenReader ? "with a screen reader" : "without one");
        fake.screenReader.running = screenReader;
        std::function<void()> answer;
        // Keeps the answer back so that the test decides when the server replies. It is set before
        // the splash is built, which receives the use cases in its constructor.
        useCases.logoutUser = [&](const QObject*, std::function<void()> done) { answer = std::move(done); };
        storeSession(QStringLiteral(R"({"id":7,"name":"Asha","user_type":"Individual"})"));
        LocalSfStorage().beginLogout();
        SplashController splash(useCases);
        splash.start();
        fake.transcript.clear();
        // The wait begins with the logout, after the first delay, and the first words are due one
        // speech interval later. This is 1 ms before that.
        fake.scheduler.advance(SplashController::delayMs + SplashController::waitingSpeechMs - 1);
        EXPECT_TRUE(fake.transcript.lines().isEmpty()) << "an answer within a few seconds needs no word";
        fake.scheduler.advance(1);
        const QString waiting = QStringLiteral("say en-US 0.5 \"Please wait\"");
        // Stops the test if nothing was said, because the next check takes the last utterance and
        // an empty list has none.
        ASSERT_EQ(fake.transcript.take().filter(QStringLiteral("say ")), QStringList {waiting});
        EXPECT_EQ(fake.speech.utterances.last(), QStringLiteral("Please wait (in turn)"))
            << "in its turn beside a screen reader, never cutting it off";
        // Two more intervals bring exactly two more announcements, so the speech repeats at a
        // steady pace.
        fake.scheduler.advance(2 * SplashController::waitingSpeechMs);
        EXPECT_EQ(fake.transcript.take().filter(QStringLiteral("say ")), (QStringList {waiting, waiting}));
        // Calling an empty function would throw, so the test ends here if the logout was never
        // asked for.
        ASSERT_TRUE(answer);
        answer();
        fake.scheduler.advance(3 * SplashController::waitingSpeechMs);
        EXPECT_EQ(fake.transcript.take().filter(QStringLiteral("say ")), QStringList {}) << "quiet once the server answered";
        EXPECT_TRUE(splash.hasNavigated());
    }
}

TEST_F(SplashControllerTest, AUserWithoutATypeOrWithADamagedRecordCountsAsAnIndividual)
{
    // The last two records differ in kind: one is no JSON at all, the other is valid JSON but an
    // array where an object is needed. Both open the lesson list and leave a line in the log.
    const struct {
        const char* record;
        bool logsTheDamage;
    } cases[] = {
        {R"({"id":7,"name":"Asha"})", false},
        {R"({"id":7,"user_type":null})", false},
        {R"({"id":7,"user_type":"individual"})", false},
        {"{not json", true},
        {"[1,2]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // Without this, damage logged for one record would count for the next.
        logLines.clear();
        storeSession(QString::fromUtf8(c.record));
        SplashController splash(useCases);
        splash.start();
        fake.scheduler.advance(1000);
        EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("replace Lesson list screen")});
        EXPECT_EQ(logged(QStringLiteral("Exception occur in splash screen")), c.logsTheDamage);
    }
}

TEST_F(SplashControllerTest, AMissingTuneIsLoggedAndTheDecisionFollowsOneSecondLater)
{
    storeCourseLanguage(QStringLiteral("HI"));
    // No name, a file that is not there, and a name that leads out of the sound folder. The exact
    // transcript below has no play line, so none of them reaches the player.
    for (const QString& name : {QString(), QStringLiteral("missing.mp3"), QStringLiteral("../../secret.mp3")}) {
        SCOPED_TRACE(name.toStdString());
        logLines.clear();
        tuneName = name;
        SplashController splash(useCases);
        splash.start();
        // Compared letter for letter, including the space at the end, so a change to the
        // controller's text has to be made here too.
        EXPECT_TRUE(logged(QStringLiteral("Exception accur in playing aap starting tune in splash screen ")));
        fake.scheduler.advance(1000);
        EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("replace LoginScreen")});
    }
}

TEST_F(SplashControllerTest, FailuresWhileLoadingSoundsAreOnlyLogged)
{
    storeCourseLanguage(QStringLiteral("MR"));
    // The text of the exception must turn up in the log line, and the start must still reach its
    // decision.
    useCases.fetchSideAudio = [](const QString&) { throw std::runtime_error("no such table"); };
    SplashController splash(useCases);
    splash.start();
    EXPECT_TRUE(logged(QStringLiteral("Exception occur in splash screen no such table")));
    fake.scheduler.advance(1000);
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("replace LoginScreen")});
}

// The tune's limit and its late end both arrive within the second before the decision: the learner
// who is not an individual is logged out once, and the splash leaves once.
TEST_F(SplashControllerTest, TheTunesEndAfterItsLimitDecidesNothingTwice)
{
    storeCourseLanguage(QStringLiteral("MR"));
    tuneName = QStringLiteral("start.mp3");
    const QString tune = writeTune(tuneName);
    // The decision is due one delay after the limit. The tune ends 1 ms after the limit, in
    // between, and 1 ms before that decision.
    for (const int lateByMs : {1, 500, SplashController::delayMs - 1}) {
        SCOPED_TRACE(lateByMs);
        // Stored anew in each round, since the round before ended with a logout.
        storeSession(QStringLiteral(R"({"id":7,"user_type":"Institute"})"));
        // The server takes its time, as a real one does: the session is still stored while the
        // logout runs.
        useCases.logoutUser = [this](const QObject* context, std::function<void()> done) {
            fake.transcript.add(QStringLiteral("logout on server"));
            // For three delays the logout is under way with the session still stored. A second
            // decision in that time would find the learner signed in and add another logout line.
            fake.scheduler.singleShot(3 * SplashController::delayMs, context, std::move(done));
        };
        fake.audio.playDurationMs = SplashController::tuneLimitMs + lateByMs;
        SplashController splash(useCases);
        splash.start();
        fake.scheduler.advance(SplashController::tuneLimitMs + lateByMs);
        // Ten delays leave room for the rest of the wait and the three delays of the logout, and
        // for a second decision to show itself.
        fake.scheduler.advance(10 * SplashController::delayMs);
        EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
        // Less the waiting's "Please wait".
        QStringList happened = fake.transcript.take();
        happened.removeIf([](const QString& line) { return line.startsWith(QLatin1String("say ")); });
        // The tune has ended by itself, so no "stop audio" line belongs here.
        EXPECT_EQ(happened,
            (QStringList {QStringLiteral("play ") + tune, QStringLiteral("logout on server"), QStringLiteral("replace LoginScreen")}));
    }
}

TEST_F(SplashControllerTest, NavigatesOnceAndNotAtAllWhenGoneBeforeTheSecondIsOver)
{
    storeCourseLanguage(QStringLiteral("MR"));
    tuneName = QStringLiteral("start.mp3");
    writeTune(tuneName);
    fake.audio.playDurationMs = 500;
    {
        SplashController splash(useCases);
        splash.start();
        fake.scheduler.advance(500);
        // Runs far past the decision, so a second replace would be in the transcript too.
        fake.scheduler.advance(5000);
        EXPECT_EQ(fake.transcript.take().filter(QStringLiteral("replace")), QStringList {QStringLiteral("replace LoginScreen")});
    }
    {
        // Held by pointer so that it can be destroyed in the middle of its wait.
        auto splash = std::make_unique<SplashController>(useCases);
        splash->start();
        // The tune ended at 500 and the decision is due at 1500, so the splash goes away 400 ms
        // into its delay. Nothing it scheduled may act after that, and its player must be gone as
        // well.
        fake.scheduler.advance(900);
        splash.reset();
        fake.scheduler.advance(5000);
        EXPECT_TRUE(fake.transcript.take().filter(QStringLiteral("replace")).isEmpty());
        EXPECT_EQ(fake.audio.livePlayers(), 0);
    }
}

} // namespace

namespace {

// The logout of the program over real HTTP: the server refuses the connection.
TEST(SplashLogout, AnInstituteIsLoggedOutWhenTheServerCannotBeReached)
{
    ServerHarness h;
    h.useRefusedServer();
    // Progress of the learner that has not reached the server; the end of the test follows where
    // it goes.
    h.progress.rows << progressRow(QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("mr"),
        QStringLiteral("completed"), 1, std::nullopt, 20, 90);
    // The session is written by hand, as this test has no fixture. The user id 7 is also the key
    // under which the progress is kept.
    h.fake.preferences.setString(LocalSfStorage::userObjectKey, QStringLiteral(R"({"id":7,"user_type":"Institute"})"));
    h.fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
    h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("token"));

    SplashUseCases useCases;
    useCases.logoutUser = [&h](const QObject* context, std::function<void()> done) {
        // The response is dropped, because the splash goes on after a failed logout as after a
        // good one.
        LogoutUserUsecase(ServerRepository(h.api)).call(context, [done = std::move(done)](const APIResponse&) { done(); });
    };
    SplashController splash(useCases);
    splash.start();
    h.fake.scheduler.advance(1000);
    // The fake clock brings the splash to its logout, but the refused connection is reported in
    // real time, so the test has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return splash.hasNavigated(); }));
    EXPECT_EQ(h.fake.transcript.lines(), QStringList {QStringLiteral("replace LoginScreen")});
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_FALSE(h.fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
    EXPECT_TRUE(h.progress.rows.isEmpty()) << "the next learner starts on an empty table";
    // The row has moved from the table to the pending progress of user 7, so logging out without a
    // server does not lose it.
    EXPECT_EQ(h.progress.pending[7].size(), 1) << "the progress waits for the learner's next login";
}

} // namespace
