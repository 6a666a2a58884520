/*
 * Checks the screen after a test: the marks become a score, a grade, stars and a message, a passed
 * test is stored, and keys repeat the sound or lead away. The fixture fills the static Constants,
 * then start() builds a TestSummaryController whose callbacks and keyboard hooks write to the same
 * transcript as the sounds, so one list shows the order of everything. Sounds and delays run on
 * the fake scheduler's clock. The certificate tests add a loopback server and wait for real files
 * or log lines, since those requests do not follow that clock.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_summary_controller.h"

#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "support/lesson_runner_fixture.h"
#include "support/loopback_server.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>
#include <string_view>

namespace {

constexpr quint64 f2 = LogicalKeys::function(2);
constexpr quint64 f4 = LogicalKeys::function(4);
constexpr quint64 f6 = LogicalKeys::function(6);
constexpr quint64 f8 = LogicalKeys::function(8);
constexpr quint64 f9 = LogicalKeys::function(9);

// The summary over the seeded course (lesson 101 is its first test, 102 its master test, 105
// neither), with slabs of 60 and 80 and one message, recording and side sound per grade.
class TestSummaryTest : public SeededCourseTest {
protected:
    // The constructor body must fill Constants before a test calls start(). With one entry per
    // list, the expected message or sound is the same however the controller picks an entry.
    TestSummaryTest()
    {
        Constants::averageScoreSlab = 60;
        Constants::goodScoreSlab = 80;
        Constants::hasScoreSlabs = true;
        Constants::listOfEncouragementMsgOfGoodScore = {QStringLiteral("Excellent work")};
        Constants::listOfEncouragementAudioOfGoodScore = {QStringLiteral("good.mp3")};
        Constants::listOfEncouragementMsgOfAverageScore = {QStringLiteral("Nearly there")};
        Constants::listOfEncouragementAudioOfAverageScore = {QStringLiteral("average.mp3")};
        Constants::listOfEncouragementMsgOfLowScore = {QStringLiteral("Keep practising")};
        Constants::listOfEncouragementAudioOfLowScore = {QStringLiteral("low.mp3")};
        Constants::listOfSoundPlayedAfterGoodAttemptLesson = {QStringLiteral("cheer.mp3")};
        Constants::listOfSoundPlayedAfterAverageAttemptLesson = {QStringLiteral("clap.mp3")};
        Constants::listOfSoundPlayedAfterPoorAttemptLesson = {QStringLiteral("sigh.mp3")};
        Constants::listOfFirstTestMessage = {QStringLiteral("Your first test is passed")};
        Constants::listOfFirstTestAudioMessage = {QStringLiteral("first.mp3")};
        Constants::listOfMasterTestMessage = {QStringLiteral("You passed the master test")};
        Constants::listOfMasterTestAudioMessage = {QStringLiteral("master.mp3")};
        for (const char* name : {"cheer.mp3", "clap.mp3", "sigh.mp3"})
            writeFile(Constants::getSideAudioFilePath(), QString::fromLatin1(name));
        for (const char* name : {"good.mp3", "average.mp3", "low.mp3", "first.mp3", "master.mp3"})
            writeFile(Constants::getRightWrongAudioMessagePath(), QString::fromLatin1(name));

        // Loaded before useLesson(), which looks the lesson's index up in this list.
        Constants::listOfLessonTableData = db().fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::all);
        SubLessonTableData subLesson;
        subLesson.serverId = QStringLiteral("1022");
        Constants::subLessonList = {subLesson};
        Constants::currentSubLessonIndex = 0;
        useLesson("105");
        SubLessonTableData help;
        help.serverId = QStringLiteral("1041");
        Constants::listOfAllSublessonOfHelpLesson = {help};
        Constants::isLessonListRefreshNeeded = false;
        // The lesson list lies under the summary, so that a popUntil has a screen to return to.
        // The clear afterwards drops these two moves from the transcript.
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().navigator.push(RouteNames::testSummary, nullptr, {});
        fake().transcript.clear();
    }
    // The address override is static: left set, it would send a later test's requests to a server
    // that is gone.
    ~TestSummaryTest() override
    {
        controller.reset();
        ServerSettings::setBaseUrlOverride(std::nullopt);
    }

    // Keeps the current index when the id is not in the list, so a mistyped id tests the lesson
    // chosen before.
    void useLesson(const char* id)
    {
        for (int i = 0; i < Constants::listOfLessonTableData.size(); ++i)
            if (Constants::listOfLessonTableData.at(i).serverId == QLatin1String(id))
                Constants::currentLessonIndex = i;
    }
    static void marks(int obtained, int total)
    {
        Constants::testMarksObtained = obtained;
        Constants::testTotalMarks = total;
    }
    // May be called several times in a test. The old controller goes first and the transcript is
    // emptied, so the first event belongs to the new summary; nexts and retries run on and have to
    // be reset by the caller.
    void start()
    {
        controller.reset();
        fake().transcript.clear();
        controller = std::make_unique<TestSummaryController>(
            local.useCases(),
            [this] {
                ++nexts;
                fake().transcript.add(QStringLiteral("onNext"));
            },
            [this] {
                ++retries;
                fake().transcript.add(QStringLiteral("onRetry"));
            },
            90, 12);
        // As the screen does: the handler is added once and removed once.
        keyboardOn = true;
        // std::exchange reports a change only, so two stops in a row give one "keyboard off". Both
        // hooks are set before init(), which may already use them.
        controller->startKeyboardListener = [this] {
            if (!std::exchange(keyboardOn, true))
                fake().transcript.add(QStringLiteral("keyboard on"));
        };
        controller->stopKeyboardListener = [this] {
            if (std::exchange(keyboardOn, false))
                fake().transcript.add(QStringLiteral("keyboard off"));
        };
        controller->init();
    }
    // A key down and up, through the screen's handler: nothing while it is removed.
    void press(quint64 key, bool shift = false)
    {
        // Looked at once, before the key goes down: when that removes the handler, the release of
        // the same key still reaches the controller.
        if (keyboardOn)
            pressAnyway(key, shift);
    }
    // Straight to the controller.
    void pressAnyway(quint64 key, bool shift = false)
    {
        controller->onKeyPressedByUser(keyEvent(key, KeyEvent::Type::Down, shift));
        controller->onKeyPressedByUser(keyEvent(key, KeyEvent::Type::Up, shift));
    }
    void advance(qint64 ms) { fake().scheduler.advance(ms); }
    // What was played, said, opened or called, in order.
    QStringList events()
    {
        // take() empties the transcript, so a call returns what happened since the last one; tests
        // also call it just to discard. Stop lines are left out because they are not part of what
        // the learner hears.
        QStringList kept;
        for (const QString& line : fake().transcript.take())
            if (!line.startsWith(QLatin1String("stop")))
                kept << line;
        return kept;
    }
    static QString side(const char* name)
    {
        return QStringLiteral("play ") + QDir(Constants::getSideAudioFilePath()).filePath(QLatin1String(name));
    }
    static QString message(const char* name)
    {
        return QStringLiteral("play ") + QDir(Constants::getRightWrongAudioMessagePath()).filePath(QLatin1String(name));
    }
    // The score sentence is expected in en-US whatever the course, while spoken() below takes the
    // voice of the course language.
    static QString score(const char* grade)
    {
        return QStringLiteral("say en-US 0.5 \"Test Score : ") + QLatin1String(grade) + u'"';
    }
    static QString spoken(const QString& text)
    {
        return QStringLiteral("say ") + CommonFunctionUtil::getForCurrentLanguageTTS(false) + QStringLiteral(" 0.5 \"")
            + text + u'"';
    }
    QList<UserProgressTableData> rowsOf(const QString& subLessonId)
    {
        QList<UserProgressTableData> rows;
        for (const auto& row : db().getProgressOfCurrentUser())
            if (row.sublesson_id == subLessonId)
                rows << row;
        return rows;
    }

    std::unique_ptr<TestSummaryController> controller;
    bool keyboardOn = false;
    int nexts = 0;
    int retries = 0;
};

// ---------------------------------------------------------------- score, grade, stars

TEST_F(TestSummaryTest, theScoreIsTheTestMarksInWholePercentHalvesUp)
{
    struct Case {
        int obtained;
        int total;
        double score;
    };
    for (const Case c : {Case {2, 3, 67}, Case {1, 8, 13}, Case {5, 8, 63}, Case {3, 3, 100}, Case {0, 0, 0},
             Case {0, 4, 0}, Case {1, 200, 1}, Case {1, 400, 0}, Case {23, 40, 58}, Case {29, 200, 15},
             Case {7, 8, 88}, Case {1, 3, 33}}) {
        SCOPED_TRACE(testing::Message() << c.obtained << " of " << c.total);
        marks(c.obtained, c.total);
        log.clear();
        EXPECT_EQ(TestSummaryController::getScoreRating(), c.score);
        // The log shows the rounded score with one decimal, so 2 of 3 reads 67.0 %, not 66.7 %.
        EXPECT_TRUE(log.contains(QStringLiteral("Marks Obtained in Test summary is ") + QString::number(c.score, 'f', 1)
            + QStringLiteral(" %")));
    }
}

// Both slabs belong to the grade above them: 80 is Good and 79 Average, 60 is Average and 59 Bad.
// With a total of 100 the marks are the percentage, so rounding plays no part.
TEST_F(TestSummaryTest, theGradeAtAndAroundEachSlab)
{
    struct Case {
        int obtained; // of 100
        const char* grade;
        const char* message;
    };
    for (const Case c : {Case {100, "Good", "Excellent work"}, Case {80, "Good", "Excellent work"},
             Case {79, "Average", "Nearly there"}, Case {60, "Average", "Nearly there"},
             Case {59, "Bad", "Keep practising"}, Case {0, "Bad", "Keep practising"}}) {
        SCOPED_TRACE(c.obtained);
        marks(c.obtained, 100);
        start();
        EXPECT_EQ(controller->state().grade, QLatin1String(c.grade));
        EXPECT_EQ(controller->state().score, c.obtained);
        EXPECT_EQ(controller->state().encouragementMessage, QLatin1String(c.message));
        EXPECT_EQ(events().value(0), score(c.grade)) << "the sentence names the grade, never the number";
        controller.reset();
    }
    // Without a test marked at all: 0, which is Bad while the slabs are above it.
    marks(0, 0);
    start();
    EXPECT_EQ(controller->state().grade, QStringLiteral("Bad"));
}

// 3 of 3 is a score of 100, so only hasScoreSlabs can hold the grade down. A Bad grade then brings
// the rest with it: no progress row, no certificate, and Enter means retry.
TEST_F(TestSummaryTest, aCourseWithoutItsEvaluationSlabsPassesNoTest)
{
    // Slabs of 0 would make every test Good.
    Constants::hasScoreSlabs = false;
    Constants::averageScoreSlab = 0;
    Constants::goodScoreSlab = 0;
    marks(3, 3);
    start();
    EXPECT_EQ(controller->state().grade, QStringLiteral("Bad"));
    EXPECT_TRUE(log.contains(QStringLiteral("No evaluation slabs for the course language: the test is graded Bad")));
    EXPECT_TRUE(rowsOf(QStringLiteral("1022")).isEmpty());
    // No certificate either: Enter takes the test again.
    useLesson("101");
    // 101 is the first test, where a pass would bring the certificate offer. The 1000 ms are
    // longer than the offer's delay, so the missing dialog is not just a late one.
    press(LogicalKeys::enter);
    advance(1000);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(nexts, 0);
    EXPECT_FALSE(fake().dialogs.hasDialog());
}

// A star covers 20 points: more than 10 of them fill it, 1 to 10 fill half. 70 is three full stars
// and 10 points, so a half; 71 leaves 11 points and fills the fourth.
TEST_F(TestSummaryTest, theStarsOfAScore)
{
    using enum StarFill;
    struct Case {
        double score;
        std::array<StarFill, 5> stars;
    };
    for (const Case& c : {Case {0, {empty, empty, empty, empty, empty}}, Case {10, {half, empty, empty, empty, empty}},
             Case {11, {full, empty, empty, empty, empty}}, Case {20, {full, empty, empty, empty, empty}},
             Case {60, {full, full, full, empty, empty}}, Case {61, {full, full, full, half, empty}},
             Case {67, {full, full, full, half, empty}}, Case {70, {full, full, full, half, empty}},
             Case {71, {full, full, full, full, empty}}, Case {100, {full, full, full, full, full}}}) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(TestSummaryController::starsOf(c.score), c.stars);
    }
}

// ---------------------------------------------------------------- the sound

TEST_F(TestSummaryTest, theScoreThenTheSideSoundThenTheEncouragement)
{
    // The three lists are what is heard in three successive steps, at 2, 3 and 4 s. An empty list
    // is a check too: nothing may sound then.
    struct Case {
        const char* name;
        const char* removeSide;    // a side sound taken away, or null
        const char* removeMessage; // a recording taken away, or null
        QStringList atTwoSeconds;  // heard 2 s after the score sentence
        QStringList atThree;       // one more second on (the side sound ends after 1 s)
        QStringList atFour;        // one more second on
    };
    const Case cases[] = {
        {"both recordings", nullptr, nullptr, {side("cheer.mp3")}, {message("good.mp3")}, {}},
        {"no side sound: the recording 2 s later", "cheer.mp3", nullptr, {}, {}, {message("good.mp3")}},
        {"no recording: the message is spoken", nullptr, "good.mp3", {side("cheer.mp3")}, {spoken("Excellent work")}, {}},
        {"neither", "cheer.mp3", "good.mp3", {}, {}, {spoken("Excellent work")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeSide)
            QFile::remove(QDir(Constants::getSideAudioFilePath()).filePath(QLatin1String(c.removeSide)));
        if (c.removeMessage)
            QFile::remove(QDir(Constants::getRightWrongAudioMessagePath()).filePath(QLatin1String(c.removeMessage)));
        marks(4, 5);
        log.clear();
        start();
        EXPECT_EQ(events(), QStringList {score("Good")});
        // One millisecond short of the 2 s, then the last one, pins the moment from both sides.
        advance(1999);
        EXPECT_EQ(events(), QStringList()) << "the score sentence has 2 s to itself";
        advance(1);
        EXPECT_EQ(events(), c.atTwoSeconds);
        advance(1000);
        EXPECT_EQ(events(), c.atThree);
        advance(1000);
        EXPECT_EQ(events(), c.atFour);
        advance(10'000);
        EXPECT_EQ(events(), QStringList()) << "the summary has no idle prompt";
        // A missing file is logged, and an existing one must not be: the check compares with
        // whether this case removed it.
        EXPECT_EQ(log.hasLineStartingWith(QStringLiteral("Exception accur in playSideAudios in TestSummaryController")), bool(c.removeSide));
        EXPECT_EQ(log.hasLineStartingWith(QStringLiteral("Exception accur in playFeedbackAudios in TestSummaryController")),
            bool(c.removeMessage));
        controller.reset();
        // Puts back what the case may have removed, so the next one starts with both files.
        writeFile(Constants::getSideAudioFilePath(), QStringLiteral("cheer.mp3"));
        writeFile(Constants::getRightWrongAudioMessagePath(), QStringLiteral("good.mp3"));
    }
}

// The files exist here, so the controller learns of the trouble only after it has started them.
// The side sound fails at 2020 ms and the recording starts at 4020, 2 s after the failure.
TEST_F(TestSummaryTest, recordingsThatCannotBeDecodedAreAnsweredAsMissingOnes)
{
    fake().audio.unplayable = {QStringLiteral("cheer.mp3"), QStringLiteral("good.mp3")};
    // The fake player notes a failure in the transcript; that line is no sound the learner hears.
    const auto heard = [this] {
        QStringList seen = events();
        seen.removeAll(QStringLiteral("audio failed"));
        return seen;
    };
    marks(4, 5);
    start();
    EXPECT_EQ(heard(), QStringList {score("Good")});
    advance(2000);
    EXPECT_EQ(heard(), QStringList {side("cheer.mp3")});
    // The side sound fails 20 ms after it starts: the recording 2 s after that, as without one.
    advance(20 + 1999);
    EXPECT_EQ(heard(), QStringList());
    advance(1);
    EXPECT_EQ(heard(), QStringList {message("good.mp3")});
    // 20 ms until the recording fails and at most 100 ms more until its message is spoken: the
    // learner does not wait another 2 s.
    advance(20 + 100);
    EXPECT_EQ(heard(), QStringList {spoken("Excellent work")});
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Exception accur in playSideAudios in TestSummaryController")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Exception accur in playFeedbackAudios in TestSummaryController")));
}

// For a passed test the lesson decides: 101 and 102 have messages of their own, and 105 falls back
// to the message of its grade.
TEST_F(TestSummaryTest, aPassedFirstOrMasterTestHearsItsOwnMessage)
{
    struct Case {
        const char* lesson;
        const char* message;
        const char* recording;
    };
    for (const Case c : {Case {"101", "Your first test is passed", "first.mp3"},
             Case {"102", "You passed the master test", "master.mp3"}, Case {"105", "Excellent work", "good.mp3"}}) {
        SCOPED_TRACE(c.lesson);
        useLesson(c.lesson);
        marks(4, 5);
        start();
        EXPECT_EQ(controller->state().encouragementMessage, QLatin1String(c.message));
        // 2 s for the score sentence and 1 s for the side sound: the recording has just started.
        advance(3000);
        EXPECT_TRUE(events().contains(message(c.recording)));
        controller.reset();
    }
    // A Bad first test keeps the low-score message.
    useLesson("101");
    // 1 of 5 is a score of 20, under the lower slab of 60. The grade is looked at before the
    // lesson.
    marks(1, 5);
    start();
    EXPECT_EQ(controller->state().encouragementMessage, QStringLiteral("Keep practising"));
}

// F2 starts the score sentence again and ends the chain behind a side sound that is already
// playing, so the recording is heard only when F6 asks for it. Neither key leaves the screen.
TEST_F(TestSummaryTest, f2RepeatsTheScoreAndStopsTheSideSoundF6RepeatsTheEncouragement)
{
    marks(4, 5);
    start();
    events();
    press(f2);
    EXPECT_EQ(events(), QStringList {score("Good")});
    advance(2000);
    EXPECT_EQ(events(), QStringList {side("cheer.mp3")});
    // F2 while the side sound plays: it stops, and the recording does not follow by itself.
    press(f2);
    EXPECT_EQ(events(), QStringList {score("Good")});
    // Longer than the 2 s after which the recording would have come by itself.
    advance(5000);
    EXPECT_EQ(events(), QStringList());
    press(f6);
    EXPECT_EQ(events(), QStringList {message("good.mp3")});
    // A double press of F2 or F6 is each key's action twice, nothing more.
    press(f6);
    EXPECT_EQ(events(), QStringList {message("good.mp3")});
    advance(5000);
    press(f2);
    press(f2);
    EXPECT_EQ(events(), (QStringList {score("Good"), score("Good")}));
    // Shift bears a prefix: Shift+F2 and Shift+F6 are other keys, with no meaning here: the first
    // says where the learner is (the score), the second changes nothing of it.
    advance(5000);
    // Empties the transcript, so the single sentence expected below can only come from the two
    // Shift presses.
    events();
    press(f2, true);
    press(f6, true);
    advance(5000);
    EXPECT_EQ(events(), QStringList {score("Good")});
    EXPECT_EQ(nexts + retries, 0);
}

// F1, F10 and Escape are among these keys: on this screen they open nothing and leave nothing,
// they just bring the score sentence.
TEST_F(TestSummaryTest, aKeyWithNoMeaningHereOnceAllIsSaidSaysTheScoreAgain)
{
    marks(4, 5);
    start();
    advance(20'000);
    events();
    for (const quint64 key : {LogicalKeys::controlLeft, LogicalKeys::shiftLeft, quint64('k'), LogicalKeys::arrowDown,
             LogicalKeys::function(1), LogicalKeys::function(10), LogicalKeys::escape}) {
        SCOPED_TRACE(key);
        press(key);
        EXPECT_EQ(events(), QStringList {score("Good")});
        // Lets the sentence and whatever follows it run out, so the next key is again pressed when
        // all has been said.
        advance(5000);
        events();
    }
    EXPECT_EQ(nexts + retries, 0);
}

// ---------------------------------------------------------------- progress

TEST_F(TestSummaryTest, aPassedTestIsStoredAsCompletedLocallyAndABadOneNot)
{
    // Nothing is meant to reach this server. It stands there so that a request, if one were sent,
    // would be recorded and fail the last check.
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    ServerSettings::setBaseUrlOverride(server.url());
    struct Case {
        int obtained; // of 5
        const char* subLesson;
        bool stored;
    };
    for (const Case c : {Case {4, "1022", true}, Case {3, "1023", true}, Case {2, "1024", false}}) {
        SCOPED_TRACE(c.obtained);
        Constants::subLessonList.first().serverId = QString::fromLatin1(c.subLesson);
        Constants::isLessonListRefreshNeeded = false;
        marks(c.obtained, 5);
        start();
        // Enter at once: the row is the progress store's, whatever the screen does.
        press(LogicalKeys::enter);
        // The row is read after the controller is gone and without advancing the clock, so it has
        // to be written during start() or the key press.
        controller.reset();
        const auto rows = rowsOf(QString::fromLatin1(c.subLesson));
        // The refresh flag goes with the row: set when something was stored, otherwise left at the
        // false given above.
        EXPECT_EQ(Constants::isLessonListRefreshNeeded, c.stored);
        if (!c.stored) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1) << "one row per sub-lesson, updated";
        EXPECT_EQ(rows.first().lesson_id, QStringLiteral("105"));
        EXPECT_EQ(rows.first().status, QStringLiteral("completed"));
        EXPECT_EQ(rows.first().lesson_completed, 1);
        // Accuracy 90 and speed 12 are the means start() hands to the controller; the score comes
        // from the marks, 4 of 5 being 80.
        EXPECT_EQ(rows.first().accuracy, 90);
        EXPECT_EQ(rows.first().speed, 12);
        EXPECT_EQ(rows.first().score, c.obtained * 20);
    }
    // A second pass of the same sub-lesson finds its row: still one.
    Constants::subLessonList.first().serverId = QStringLiteral("1022");
    marks(5, 5);
    start();
    controller.reset();
    EXPECT_EQ(rowsOf(QStringLiteral("1022")).size(), 1);
    // Gives a request that was only queued its chance to arrive before the server's list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty()) << "the summary's row stays on this computer";
}

// ---------------------------------------------------------------- keys

TEST_F(TestSummaryTest, enterMovesOnOnceAfterAPassAndTakesTheTestAgainAfterABadOne)
{
    struct Case {
        int obtained; // of 5
        const char* lesson;
        const char* way;
    };
    for (const Case c : {Case {4, "105", "onNext"}, Case {3, "105", "onNext"}, Case {2, "105", "onRetry"},
             Case {2, "101", "onRetry"}}) {
        SCOPED_TRACE(testing::Message() << c.obtained << " in " << c.lesson);
        useLesson(c.lesson);
        marks(c.obtained, 5);
        nexts = retries = 0;
        start();
        // In the middle of the side sound, which runs from 2 to 3 s, so Enter has a sound to stop
        // and a recording to hold back.
        advance(2500);
        events();
        press(LogicalKeys::enter);
        // The first Enter took the handler away, so this one is dropped by press(); the exact list
        // below would show a second way out.
        press(LogicalKeys::enter);
        advance(10'000);
        EXPECT_EQ(events(), (QStringList {QStringLiteral("keyboard off"), QLatin1String(c.way)}))
            << "the keys go, nothing sounds on, and the way out runs once";
        EXPECT_EQ(nexts + retries, 1);
        controller.reset();
    }
}

// Enter comes at 0 ms, before the clock has moved at all. If the configuration were still being
// read, the lesson would look like an ordinary one and onNext would run without the question.
TEST_F(TestSummaryTest, enterBeforeTheConfigurationIsKnownNeverWaits)
{
    // The summary reads its configuration before it speaks: Enter at the first moment already
    // knows whether the lesson is a certificate test.
    useLesson("101");
    marks(4, 5);
    start();
    press(LogicalKeys::enter);
    advance(200);
    EXPECT_EQ(fake().dialogs.topText(), TestSummaryController::certificateQuestion);
}

// F4, F8 and F9 act on a second press within a short time: 300 ms count as a double press, 1500 ms
// do not. F3 stands for a key without such a meaning.
TEST_F(TestSummaryTest, doubleF4F8AndF9AreTheShortcutKeysAndOtherDoublePressesNothing)
{
    struct Case {
        quint64 key;
        qint64 gapMs;
        QString expected; // the navigation that follows, or empty
    };
    const Case cases[] = {
        {f4, 300, QStringLiteral("popUntil ") + RouteNames::lessonList},
        {f8, 300, QStringLiteral("replace WelcomeToSubLEssonScreen")},
        {f9, 300, QStringLiteral("replace WelcomeToSubLEssonScreen")},
        {f9, 1500, QString()},
        {LogicalKeys::function(3), 300, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.gapMs);
        marks(4, 5);
        start();
        advance(5000);
        events();
        press(c.key);
        advance(c.gapMs);
        press(c.key);
        advance(3000);
        const QStringList seen = events();
        // Keeps the navigation lines alone; the score sentence said after the first press is not
        // of interest here.
        const QStringList moves = seen.filter(QRegularExpression(QStringLiteral("^(push|replace|popUntil)")));
        if (c.expected.isEmpty()) {
            EXPECT_EQ(moves, QStringList()) << seen.join(u'\n').toStdString();
            EXPECT_FALSE(seen.contains(QStringLiteral("keyboard off")));
        } else {
            EXPECT_EQ(moves.value(0), c.expected) << seen.join(u'\n').toStdString();
            // The first press says where the learner is; the second lets the keyboard go, then leaves.
            const qsizetype off = seen.indexOf(QStringLiteral("keyboard off"));
            EXPECT_GE(off, 0);
            EXPECT_LT(off, seen.indexOf(c.expected)) << seen.join(u'\n').toStdString();
        }
        EXPECT_EQ(nexts + retries, 0);
        controller.reset();
        // An earlier case may have left the summary, so the two screens are stacked anew for the
        // next one.
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().navigator.push(RouteNames::testSummary, nullptr, {});
        fake().transcript.clear();
    }
}

// ---------------------------------------------------------------- the certificate

// The summary against a loopback server: a signed-in learner, the certificate call and its file.
class CertificateOfferTest : public TestSummaryTest {
protected:
    // Signs a learner in through the stored token and user object and prepares the answers for
    // progress, certificate and file. The slash in the learner's name cannot stand in a file name,
    // which is why the expected names below have an underscore.
    CertificateOfferTest()
    {
        server.start();
        ServerSettings::setBaseUrlOverride(server.url());
        LocalSfStorage().setAccessToken(QStringLiteral("token-of-asha"));
        fake().preferences.setString(LocalSfStorage::userObjectKey,
            QStringLiteral(R"({"id":7,"name":"Asha / Devi","user_type":"Individual","topics":[]})"));
        server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/user_progress_trackings"),
            LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("ok")}}));
        server.respond(QStringLiteral("GET"), QStringLiteral("/files/cert.pdf"), [](const LoopbackServer::Request&) {
            LoopbackServer::Answer answer;
            answer.body = "%PDF-1.4 certificate";
            answer.contentType = "application/pdf";
            return answer;
        });
        // Reads certificateAnswer when the request arrives, so a test may change the answer after
        // the fixture is built.
        server.respond(QStringLiteral("GET"), QStringLiteral("/api/v2/generate_certificate"),
            [this](const LoopbackServer::Request&) { return certificateAnswer; });
    }
    void certificateAt(const QString& address)
    {
        certificateAnswer = LoopbackServer::Answer::json(
            QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("certificate_url"), address}}}});
    }
    // The query stands for the signature of a signed address: the download needs it, the log must
    // not show it.
    QString fileAddress() const { return server.url(QStringLiteral("/files/cert.pdf")).toString() + QStringLiteral("?sig=s3cret"); }
    // Enter on a passed test of the lesson, then the offer's answer.
    void passAndAnswer(const char* lesson, const QString& answer)
    {
        // 4 of 5 is a pass, and 3 s take the clock past the side sound. The ASSERT further down
        // leaves this helper only: the calling test goes on after a failure here.
        useLesson(lesson);
        marks(4, 5);
        start();
        advance(3000);
        events();
        press(LogicalKeys::enter);
        advance(TestSummaryController::certificateOfferDelayMs);
        ASSERT_EQ(fake().dialogs.topText(), TestSummaryController::certificateQuestion);
        fake().dialogs.answer(answer);
    }
    // A file of the downloads folder.
    static QString downloaded(const QString& name) { return Platform::current().folders->downloads() + u'/' + name; }
    static inline const QString firstTestFile = QStringLiteral("Asha _ Devi - First Test Certificate.pdf");
    static inline const QString masterTestFile = QStringLiteral("Asha _ Devi - Master Test Certificate.pdf");

    LoopbackServer server;
    // 404 until a test calls certificateAt() or sets an answer itself.
    LoopbackServer::Answer certificateAnswer = LoopbackServer::Answer::json(QJsonObject {}, 404);
};

// Enter starts a delay and not the dialog itself. At one millisecond under it nothing may be open,
// and a second Enter in between must not lead to a second dialog.
TEST_F(CertificateOfferTest, theOfferComesTwoHundredMillisecondsAfterEnterOnceWithOnlyItsQuestionSaid)
{
    for (const bool screenReader : {false, true}) {
        SCOPED_TRACE(screenReader ? "with a screen reader" : "without a screen reader");
        fake().screenReader.running = screenReader;
        useLesson("102");
        marks(4, 5);
        start();
        // nexts is not reset between the two rounds, and the "No" of the first round may raise it,
        // so the check compares with the value from before.
        const int nextsBefore = nexts;
        advance(2500);
        events();
        press(LogicalKeys::enter);
        advance(TestSummaryController::certificateOfferDelayMs - 1);
        EXPECT_FALSE(fake().dialogs.hasDialog());
        pressAnyway(LogicalKeys::enter); // past the removed handler: still one offer
        advance(1);
        EXPECT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::confirmationDialogName});
        EXPECT_EQ(fake().dialogs.topTitle(), QStringLiteral("Download"));
        // Time for a second offer to show up, had the extra Enter scheduled one, and for the
        // question to be spoken.
        advance(5000);
        EXPECT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::confirmationDialogName}) << "one offer";
        const QStringList seen = events().filter(QRegularExpression(QStringLiteral("^(play|say)")));
        // The summary's sound is released before the offer; the question is the dialog's, read by
        // a screen reader when one runs.
        if (screenReader) {
            EXPECT_TRUE(seen.isEmpty()) << seen.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(seen.size(), 1) << seen.join(u'\n').toStdString();
            EXPECT_TRUE(seen.first().endsWith(u'"' + TestSummaryController::certificateQuestion + u'"')) << seen.first().toStdString();
        }
        EXPECT_EQ(nexts, nextsBefore);
        // The answer ends the question's speech.
        fake().dialogs.answer(QStringLiteral("No"));
        EXPECT_FALSE(fake().speech.isSpeaking());
        controller.reset();
    }
}

// "No" leads to onNext without a request. The one progress row is the summary's own, since 4 of 5
// is a pass.
TEST_F(CertificateOfferTest, cancelMovesOnWithoutAnyCall)
{
    passAndAnswer("101", QStringLiteral("No"));
    advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("1022")).size(), 1) << "saved once, by the summary";
    // The mark that an offer is under way must be taken back after the answer as well.
    EXPECT_FALSE(controller->isCertificateDialogScheduled());
}

// "Yes" sets off three requests in a fixed order: the progress row, the certificate's address, the
// file. The learner moves on once for the whole chain, not once per step.
TEST_F(CertificateOfferTest, downloadSendsTheRowAsksForTheCertificateSavesItAndMovesOnOnce)
{
    struct Case {
        const char* lesson;
        const char* query;
        QString file;
    };
    for (const Case& c : {Case {"101", "", firstTestFile}, Case {"102", "type=master", masterTestFile}}) {
        SCOPED_TRACE(c.lesson);
        certificateAt(fileAddress());
        nexts = 0;
        // The server keeps the requests of both cases; mid(before) leaves those of the current
        // one.
        const qsizetype before = server.requests().size();
        passAndAnswer(c.lesson, QStringLiteral("Yes"));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(downloaded(c.file)); }));
        EXPECT_EQ(nexts, 1);
        QFile file(downloaded(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.4 certificate"));

        const QList<LoopbackServer::Request> requests = server.requests().mid(before);
        ASSERT_EQ(requests.size(), 3);
        EXPECT_EQ(requests.at(0).path, QStringLiteral("/api/v2/user_progress_trackings")) << "the row goes first";
        EXPECT_EQ(requests.at(1).path, QStringLiteral("/api/v2/generate_certificate"));
        // The first test is asked for without a query, the master test with type=master: the query
        // is all that tells the two kinds apart in this request.
        EXPECT_EQ(requests.at(1).query.toString(), QLatin1String(c.query));
        EXPECT_EQ(requests.at(1).header("Authorization"), QByteArray("Bearer token-of-asha"));
        EXPECT_EQ(requests.at(2).path, QStringLiteral("/files/cert.pdf"));
        // The file may lie on another host, so neither the learner's token nor the API key may
        // travel with this request.
        EXPECT_FALSE(requests.at(2).hasHeader("Authorization")) << "the file address gets no token";
        EXPECT_FALSE(requests.at(2).hasHeader("Api-Key"));
        // Both lessons use sub-lesson 1022, so there is 1 row after 101 and 2 after 102. A save
        // before the download that added its own row instead of finding the summary's would give
        // more.
        EXPECT_EQ(rowsOf(QStringLiteral("1022")).size(), qsizetype(c.lesson == std::string_view("101") ? 1 : 2))
            << "the second save finds the summary's row of the lesson";
        EXPECT_FALSE(log.lines().join(u'\n').contains(QStringLiteral("s3cret"))) << "a signed address is logged without its query";
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Certificate URL received: ")));
        controller.reset();
    }
    // Each kind has its own file: the master certificate leaves the first test's in place.
    EXPECT_EQ(QDir(Platform::current().folders->downloads()).entryList(QDir::Files), (QStringList {firstTestFile, masterTestFile}));
}

// A certificate never replaces a file that is there already: it takes the next free name.
TEST_F(CertificateOfferTest, aSecondCertificateOfAKindKeepsTheFirstFile)
{
    // The number goes into the served content, so a file that was overwritten shows by its content
    // and not just by a missing name.
    int served = 0;
    server.respond(QStringLiteral("GET"), QStringLiteral("/files/cert.pdf"), [&served](const LoopbackServer::Request&) {
        LoopbackServer::Answer answer;
        answer.body = "%PDF-1.4 certificate " + QByteArray::number(++served);
        answer.contentType = "application/pdf";
        return answer;
    });
    // Gives an empty array when the file cannot be opened, which then fails the comparison with
    // the expected content.
    const auto contentOf = [](const QString& name) {
        QFile file(downloaded(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString second = QStringLiteral("Asha _ Devi - Master Test Certificate (2).pdf");
    const QString third = QStringLiteral("Asha _ Devi - Master Test Certificate (3).pdf");
    certificateAt(fileAddress());
    // The same test is passed three times; the free name is found by counting up from (2).
    for (const QString& name : {masterTestFile, second, third}) {
        SCOPED_TRACE(name.toStdString());
        passAndAnswer("102", QStringLiteral("Yes"));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(downloaded(name)); }));
        controller.reset();
    }
    EXPECT_EQ(contentOf(masterTestFile), QByteArray("%PDF-1.4 certificate 1"));
    EXPECT_EQ(contentOf(second), QByteArray("%PDF-1.4 certificate 2"));
    EXPECT_EQ(contentOf(third), QByteArray("%PDF-1.4 certificate 3"));
    // Hidden files are counted too, so a temporary file left beside the three certificates would
    // be noticed.
    EXPECT_EQ(QDir(Platform::current().folders->downloads()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "nothing else is left behind";
}

// A lesson configured as both the first and the master test counts as the first test.
TEST_F(CertificateOfferTest, aLessonThatIsBothTheFirstAndTheMasterTestGetsTheFirstTestCertificate)
{
    // Has to be written before passAndAnswer(), because the summary reads its configuration when
    // it starts.
    OtherMasterConfigurationTableCompanion both;
    both.mr_master_test = 1;
    // With no row changed, 101 would be the first test only and the checks below would prove
    // nothing.
    ASSERT_GT(db().update(db().otherMasterConfigurationTable(), both), 0);
    certificateAt(fileAddress());
    passAndAnswer("101", QStringLiteral("Yes"));
    EXPECT_EQ(controller->state().encouragementMessage, QStringLiteral("Your first test is passed"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(downloaded(firstTestFile)); }));
    const QList<LoopbackServer::Request> asked = server.requestsTo(QStringLiteral("/api/v2/generate_certificate"));
    ASSERT_EQ(asked.size(), 1);
    // The master certificate would be asked for with type=master.
    EXPECT_EQ(asked.first().query.toString(), QString()) << "no master certificate";
}

// Whatever comes back after "Yes", the learner moves on exactly once, the offer is no longer
// marked as scheduled and the downloads folder stays empty. The log line tells which way out was
// taken.
TEST_F(CertificateOfferTest, everyOutcomeOfTheRequestEndsInOneOnNext)
{
    struct Case {
        const char* name;
        LoopbackServer::Answer answer;
        const char* logLine;
    };
    // Takes a QJsonValue, not a string, so that null and the number 7 can stand where the address
    // is expected.
    const auto withUrl = [](const QJsonValue& url) {
        return LoopbackServer::Answer::json(
            QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("certificate_url"), url}}}});
    };
    // The first five never yield a usable address. The last three do carry one, but of a scheme or
    // host that is refused, and end in the download's own failure line.
    const Case cases[] = {
        {"a failure answer", LoopbackServer::Answer::json(QJsonObject {}, 500), "API failed to fetch certificate"},
        {"an empty address", withUrl(QString()), "Certificate URL is null or empty"},
        {"no address", withUrl(QJsonValue::Null), "Certificate URL is null or empty"},
        {"an address that is no text", withUrl(7), "Exception occured in fetching status list from server "},
        {"no data", LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("x"), 1}}),
            "Exception occured in fetching status list from server "},
        {"a file address", withUrl(QStringLiteral("file:///etc/passwd")), "❌ Download failed: "},
        {"an ftp address", withUrl(QStringLiteral("ftp://127.0.0.1/cert.pdf")), "❌ Download failed: "},
        {"http to another host", withUrl(QStringLiteral("http://example.org/cert.pdf")), "❌ Download failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        certificateAnswer = c.answer;
        nexts = 0;
        log.clear();
        passAndAnswer("101", QStringLiteral("Yes"));
        // The log line is awaited and not onNext, which may run earlier; after it one more pass
        // through the event loop lets a second onNext show itself.
        ASSERT_TRUE(waitUntil([&] { return log.hasLineStartingWith(QString::fromUtf8(c.logLine)); })) << log.lines().join(u'\n').toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(nexts, 1);
        EXPECT_FALSE(controller->isCertificateDialogScheduled());
        EXPECT_TRUE(QDir(Platform::current().folders->downloads()).isEmpty());
        controller.reset();
    }
}

// The file name is made from the stored learner's name, so without that object there is nothing to
// save the certificate under: the error is logged, the file is not asked for, and the learner
// still moves on once.
TEST_F(CertificateOfferTest, withoutAStoredLearnerTheFlowMovesOn)
{
    fake().preferences.remove(LocalSfStorage::userObjectKey);
    certificateAt(fileAddress());
    passAndAnswer("101", QStringLiteral("Yes"));
    ASSERT_TRUE(waitUntil([&] { return nexts > 0; }));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Error downloading PDF: ")));
    QCoreApplication::processEvents();
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/files/cert.pdf")).isEmpty());
}

// onNext closes the summary in the application, so the download must not depend on the controller:
// here it is destroyed as soon as onNext has run, and the file still has to appear.
TEST_F(CertificateOfferTest, theDownloadOutlivesTheSummary)
{
    certificateAt(fileAddress());
    passAndAnswer("101", QStringLiteral("Yes"));
    ASSERT_TRUE(waitUntil([&] { return nexts > 0; }));
    // The next lesson opens: the summary goes while the file is still on its way.
    controller.reset();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(downloaded(firstTestFile)); }));
}

} // namespace
