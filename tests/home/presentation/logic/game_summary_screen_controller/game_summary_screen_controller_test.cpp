/*
 * Runs a real GameSummaryScreenController on a fake platform whose clock moves only when a test
 * advances it, and checks what is spoken, played and navigated to. The fixture pins the score
 * slabs, sounds and messages; a test then starts a controller with a score, advances the clock,
 * sends keys through the KeyboardHub and compares the filtered transcript. The waits are sums
 * along one timeline: 1000 ms of silence, the score for 1000 ms, the verdict sound for 400 ms and
 * the message for 1000 ms, 3400 ms together. Reading the transcript empties it, so a bare events()
 * call discards what came before the step under test.
 */
#include "home/presentation/logic/game_summary_screen_controller/game_summary_screen_controller.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/resource/audios.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The result of a word puzzle game in the English course taught in Marathi: verdict sounds as
// small files of 400 ms, messages without recordings (spoken), every speech 1 s.
class GameSummaryTest : public SeededCourseTest {
protected:
    static inline const QString course = QStringLiteral("EN_MR");

    // The exchange runs before the constructor body, so the course language is already in place
    // when the body asks Audios for its paths, and the old value is kept for the destructor to put
    // back.
    GameSummaryTest()
        : previousAudiosLanguage_(std::exchange(Audios::courseLanguage, course))
    {
        local.setCourseLanguage(course);
        // Both bounds belong to the outer grades: 2 of 5 is 40 and still bad, 3 of 5 is 60 and
        // average, 4 of 5 is 80 and already good. These globals are set again for every test, so a
        // test may overwrite a list without disturbing the next one.
        Constants::badScoreSlab = 40;
        Constants::goodScoreSlab = 80;
        Constants::listOfSoundPlayedAfterPoorAttemptLesson = {QStringLiteral("poor.mp3")};
        Constants::listOfSoundPlayedAfterAverageAttemptLesson = {QStringLiteral("average.mp3")};
        Constants::listOfSoundPlayedAfterGoodAttemptLesson = {QStringLiteral("good.mp3")};
        Constants::listOfEncouragementMsgOfLowScore = {QStringLiteral("Try once more")};
        Constants::listOfEncouragementMsgOfAverageScore = {QStringLiteral("Nearly there")};
        Constants::listOfEncouragementMsgOfGoodScore = {QStringLiteral("Well played")};
        // The text "null" in an audio list marks a message that has no recording, which makes the
        // controller speak it instead.
        Constants::listOfEncouragementAudioOfLowScore = {QStringLiteral("null")};
        Constants::listOfEncouragementAudioOfAverageScore = {QStringLiteral("null")};
        Constants::listOfEncouragementAudioOfGoodScore = {QStringLiteral("null")};
        Constants::lessonIdList = {};
        Constants::currentLessonIndex = 0;
        for (const char* file : {"poor.mp3", "average.mp3", "good.mp3"})
            writeFile(Platform::current().folders->applicationSupport() + Audios::soundConfigurationAudiosPath(),
                QString::fromLatin1(file));
        fake().audio.playDurationMs = 400;
    }
    ~GameSummaryTest() override
    {
        // The controller goes first, while the course language it ran under is still set; left to
        // the member destructors, it would be torn down after the language had been switched back.
        controller.reset();
        Audios::courseLanguage = previousAudiosLanguage_;
    }

    // Brings the screen up to the point where the result is waiting to be spoken. It may be called
    // again in the same test: the new controller is built before the assignment destroys the old
    // one, so both exist for a moment.
    void start(int score, int total)
    {
        ScoreModel model;
        model.score = score;
        model.totalScore = total;
        controller = std::make_unique<GameSummaryScreenController>(GameType::word_puzzle, QStringLiteral("g2"),
            QStringLiteral("Puzzle"), QStringLiteral("7"), model, local.useCases());
        controller->init();
        controller->loadSummary();
        controller->playAudios();
    }
    void advance(qint64 ms) { fake().scheduler.advance(ms); }
    void release(quint64 key)
    {
        // A key acts when its press and its release both reach the screen, so both halves are
        // sent; a release alone is ignored, as a later test shows.
        KeyboardHub& hub = *Platform::current().keyboard;
        hub.dispatch(KeyEvent {KeyEvent::Type::Down, key, 0, {}, false, false});
        hub.dispatch(KeyEvent {KeyEvent::Type::Up, key, 0, {}, false, false});
    }
    // What was heard, and where the screen went.
    QStringList events()
    {
        QStringList kept;
        // Taking the transcript empties it, so two calls in a row never report the same event
        // twice. Lines of other kinds are dropped, which keeps the exact list comparisons
        // independent of them.
        for (const QString& line : fake().transcript.take()) {
            // Keeps the first two words and everything from the first quote on, so the speech rate
            // between them disappears. A play line is cut down to its file name, so the
            // expectations need no folder.
            if (line.startsWith(QLatin1String("say ")))
                kept << line.section(u' ', 0, 1) + u' ' + line.mid(line.indexOf(u'"'));
            else if (line.startsWith(QLatin1String("play ")))
                kept << QStringLiteral("play ") + line.mid(line.lastIndexOf(u'/') + 1);
            else if (line.startsWith(QLatin1String("replace")) || line.startsWith(QLatin1String("pop"))
                || line.startsWith(QLatin1String("push")))
                kept << line;
        }
        return kept;
    }
    // The message in the course's locale, the score in English (the rate left out).
    static QString sayMessage(const QString& text) { return QStringLiteral("say hi-IN \"%1\"").arg(text); }
    static QString sayScore(const QString& verdict)
    {
        return QStringLiteral("say en-US \"Test Score : %1\"").arg(verdict);
    }

    std::unique_ptr<GameSummaryScreenController> controller;

private:
    QString previousAudiosLanguage_;
};

// One row of the grading table: the points, then what they must lead to in words, sound, message
// and percentage.
struct GradeCase {
    int score;
    int total;
    const char* verdict;
    const char* sound;
    const char* message;
    double percentage;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is shown as "2 of 5" rather
// than as raw bytes.
void PrintTo(const GradeCase& c, std::ostream* out)
{
    *out << c.score << " of " << c.total;
}

class GameSummaryGradingTest : public GameSummaryTest, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(GameSummaryGradingTest, speaksTheScoreThenPlaysTheVerdictSoundThenSpeaksTheMessage)
{
    const GradeCase& c = GetParam();
    start(c.score, c.total);
    // The grade is ready as soon as start() returns, before the clock has moved; only the sounds
    // wait for it.
    EXPECT_DOUBLE_EQ(controller->viewState().percentage, c.percentage);
    EXPECT_EQ(controller->viewState().message, QString::fromLatin1(c.message));
    // One millisecond short of the opening pause, so nothing may have been heard yet.
    advance(999);
    EXPECT_EQ(events(), QStringList());
    // The missing millisecond starts the score, and the rest covers the score, the verdict sound
    // and the message, up to 3400 ms after the start.
    advance(1 + 1000 + 400 + 1000);
    EXPECT_EQ(events(),
        (QStringList {sayScore(QString::fromLatin1(c.verdict)), QStringLiteral("play ") + QString::fromLatin1(c.sound),
            sayMessage(QString::fromLatin1(c.message))}));
    // The result is given once; a long wait afterwards must not repeat it.
    advance(10000);
    EXPECT_EQ(events(), QStringList());
}

// The rows sit on both slab bounds, 40 and 80, as well as between and above them.
INSTANTIATE_TEST_SUITE_P(Slabs, GameSummaryGradingTest,
    ::testing::Values(GradeCase {2, 5, "Bad Score", "poor.mp3", "Try once more", 40},
        GradeCase {3, 5, "Average Score", "average.mp3", "Nearly there", 60},
        GradeCase {4, 5, "Good Score", "good.mp3", "Well played", 80},
        GradeCase {5, 5, "Good Score", "good.mp3", "Well played", 100},
        // A game without steps: nothing answered out of nothing is graded as nothing right.
        GradeCase {0, 0, "Bad Score", "poor.mp3", "Try once more", 0}));

TEST_F(GameSummaryTest, aVerdictSoundOrAMessageRecordingThatCannotBeDecodedIsPassedOrSpoken)
{
    // The recording exists on disk, so what fails here is the playback and not the search for the
    // file.
    writeFile(Platform::current().folders->applicationSupport() + Audios::messageInstructionAudiosPath(),
        QStringLiteral("well.mp3"));
    Constants::listOfEncouragementAudioOfGoodScore = {QStringLiteral("well.mp3")};
    fake().audio.unplayable = {QStringLiteral("good.mp3"), QStringLiteral("well.mp3")};
    start(4, 5);
    // The score, then the verdict sound and the message recording, each failing 20 ms after it starts.
    advance(1000 + 1000 + 20 + 20 + 1000);
    EXPECT_EQ(events(),
        (QStringList {sayScore(QStringLiteral("Good Score")), QStringLiteral("play good.mp3"), QStringLiteral("play well.mp3"),
            sayMessage(QStringLiteral("Well played"))}));
}

TEST_F(GameSummaryTest, f6RepeatsTheMessageAndF2TheScoreAlone)
{
    start(4, 5);
    advance(1000 + 1000 + 400 + 1000);
    // Drops the first, complete reading so that the next comparison holds only what F6 caused.
    events();
    release(LogicalKeys::function(6));
    advance(2000);
    EXPECT_EQ(events(), QStringList {sayMessage(QStringLiteral("Well played"))});
    release(LogicalKeys::function(2));
    // Longer than the score, the sound and the message together, so a sound or message wrongly
    // following the score would show up.
    advance(5000);
    EXPECT_EQ(events(), QStringList {sayScore(QStringLiteral("Good Score"))});
}

TEST_F(GameSummaryTest, f6BeforeOrDuringTheScoreLetsTheScoreEndAndTheMessageFollows)
{
    // The screen has one voice: the message in the score's place would cut it, and the learner
    // would never hear the score.
    for (const qint64 f6At : {qint64(500), qint64(1000 + 500)}) {
        SCOPED_TRACE(f6At);
        start(4, 5);
        // At 500 ms the score has not begun; at 1500 ms it is half spoken. In both cases the full
        // sequence must come out once, with no second message for the key press.
        advance(f6At);
        release(LogicalKeys::function(6));
        advance(10000);
        EXPECT_EQ(events(), (QStringList {sayScore(QStringLiteral("Good Score")), QStringLiteral("play good.mp3"),
                                sayMessage(QStringLiteral("Well played"))}));
    }
    // After the score, F6 is the message again at once.
    release(LogicalKeys::function(6));
    EXPECT_EQ(events(), QStringList {sayMessage(QStringLiteral("Well played"))});
}

TEST_F(GameSummaryTest, enterGoesOnAfterAGoodOrAverageResultAndReplaysAfterABadOne)
{
    struct Case {
        int score;
        bool goesOn;
    };
    // Out of 5 these are 80, 60, 40 and 20 percent, so the switch from going on to replaying lies
    // between 60 and 40.
    for (const Case c : {Case {4, true}, Case {3, true}, Case {2, false}, Case {1, false}}) {
        SCOPED_TRACE(c.score);
        start(c.score, 5);
        // Still inside the opening pause, so the transcript holds navigation and no speech when
        // Enter is pressed.
        advance(100);
        release(LogicalKeys::enter);
        const QString seen = events().join(u'\n');
        EXPECT_EQ(seen.contains(RouteNames::lessonList), c.goesOn) << seen.toStdString();
        // Both checks run for every score: a bad result must give exactly the replay and nothing
        // else, and a better one must not give it.
        EXPECT_EQ(seen == QStringLiteral("replace ") + RouteNames::gameScreenName(GameType::word_puzzle), !c.goesOn)
            << seen.toStdString();
        if (!c.goesOn) {
            // The replay has to open the same game, so the id given to the controller must travel
            // along as a route argument.
            EXPECT_EQ(fake().navigator.topArguments().value(RouteArguments::gameId).toString(), QStringLiteral("g2"));
        }
        // Nothing speaks after it left.
        advance(10000);
        EXPECT_EQ(events(), QStringList());
        controller.reset();
    }
}

TEST_F(GameSummaryTest, f9ReplaysTheGameWhateverTheResult)
{
    start(5, 5);
    release(LogicalKeys::function(9));
    EXPECT_EQ(events(), QStringList {QStringLiteral("replace ") + RouteNames::gameScreenName(GameType::word_puzzle)});
    // Leaving also removes the controller's key handler, though the object itself is still alive
    // here; otherwise it would go on answering keys meant for the next screen.
    EXPECT_FALSE(Platform::current().keyboard->hasHandler(controller.get()));
}

TEST_F(GameSummaryTest, f4TwiceWithinTheWindowLeavesForTheLessonListAndOnceDoesNothing)
{
    start(3, 5);
    advance(5000);
    events();
    release(LogicalKeys::function(4));
    // Too long a gap for a double press, so the second F4 counts as a first one again. The third
    // comes 100 ms after it and completes the pair.
    advance(1500);
    release(LogicalKeys::function(4));
    advance(100);
    EXPECT_FALSE(events().join(u'\n').contains(RouteNames::lessonList));
    release(LogicalKeys::function(4));
    advance(100);
    EXPECT_TRUE(events().join(u'\n').contains(RouteNames::lessonList));
}

TEST_F(GameSummaryTest, aVerdictWithoutMessagesFailsSilentlyAndEnterPlaysAgain)
{
    // The score of 5 of 5 is graded good, but with no message to choose from the grading fails as
    // a whole, so neither the score nor the verdict sound is heard.
    Constants::listOfEncouragementMsgOfGoodScore = {};
    start(5, 5);
    EXPECT_TRUE(controller->viewState().failed);
    advance(10000);
    EXPECT_EQ(events(), QStringList());
    // A key with no action says what the screen shows.
    release(LogicalKeys::tab);
    EXPECT_EQ(events(), QStringList {QStringLiteral("say en-US \"%1\"").arg(GameSummaryScreenController::gradingFailedText)});
    // Lets the failure text finish. Enter then replays even at 100 percent, where a graded result
    // would have gone on to the lesson list.
    advance(2000);
    release(LogicalKeys::enter);
    EXPECT_EQ(events(), QStringList {QStringLiteral("replace ") + RouteNames::gameScreenName(GameType::word_puzzle)});
}

// No key meets silence: once the result has been heard, a key with no action of its own says the
// score; a modifier alone is no key (Control quiets a screen reader).
TEST_F(GameSummaryTest, aKeyWithNoActionSaysTheScoreOnceTheResultHasBeenHeard)
{
    struct Case {
        const char* name;
        quint64 key;
        bool shift;
        bool heard;
    };
    // The last column says whether the score is expected: true for keys without an action and for
    // a single F4, false for modifiers pressed alone.
    const Case cases[] {
        {"Tab", LogicalKeys::tab, false, true},
        {"Shift+Tab", LogicalKeys::tab, true, true},
        {"Escape", LogicalKeys::escape, false, true},
        {"a letter", 97, false, true},
        {"Space", LogicalKeys::space, false, true},
        {"Down", LogicalKeys::arrowDown, false, true},
        {"F1", LogicalKeys::function(1), false, true},
        {"F4 once", LogicalKeys::function(4), false, true},
        {"Control", LogicalKeys::controlLeft, false, false},
        {"Shift", LogicalKeys::shiftRight, false, false},
        {"Alt", LogicalKeys::altLeft, false, false},
    };
    start(3, 5);
    // The whole 3400 ms must pass first, because a key pressed earlier is answered by the result
    // still running.
    advance(1000 + 1000 + 400 + 1000);
    events();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardHub& hub = *Platform::current().keyboard;
        hub.dispatch(KeyEvent {KeyEvent::Type::Down, c.key, 0, {}, c.shift, false});
        hub.dispatch(KeyEvent {KeyEvent::Type::Up, c.key, 0, {}, c.shift, false});
        EXPECT_EQ(events(), c.heard ? QStringList {sayScore(QStringLiteral("Average Score"))} : QStringList {});
        // Heard to its end, and past the double press's window.
        advance(2000);
        EXPECT_EQ(events(), QStringList {});
        EXPECT_TRUE(Platform::current().keyboard->hasHandler(controller.get())) << "the screen is still there";
    }
}

// While the result is still being said, it answers the key: nothing is cut or said over it.
TEST_F(GameSummaryTest, aKeyWithNoActionLeavesTheResultThatIsBeingSaid)
{
    // One moment in each phase: the pause, the score, 200 ms into the verdict sound and halfway
    // through the message.
    for (const qint64 keyAt : {qint64(500), qint64(1000 + 500), qint64(1000 + 1000 + 200), qint64(1000 + 1000 + 400 + 500)}) {
        SCOPED_TRACE(keyAt);
        start(4, 5);
        advance(keyAt);
        release(LogicalKeys::escape);
        advance(10000);
        // The transcript is not cleared before the key, so this list covers the time before and
        // after it and would reveal a cut, a repeat or an extra score.
        const QStringList whole {
            sayScore(QStringLiteral("Good Score")), QStringLiteral("play good.mp3"), sayMessage(QStringLiteral("Well played"))};
        EXPECT_EQ(events(), whole);
    }
}

// F10 opens the games list; from a game that was itself opened from that list it opens nothing,
// and the key is answered by the score.
TEST_F(GameSummaryTest, f10ThatOpensNoListSaysTheScore)
{
    // The navigation state is not among the values the fixture's constructor sets, so this test
    // puts it back itself. The checks in the loop are EXPECTs, which do not end the test, so a
    // failed one still reaches the restoring line.
    const NavigationState before = Constants::navigationState;
    for (const bool startedFromAList : {false, true}) {
        SCOPED_TRACE(startedFromAList);
        Constants::navigationState
            = startedFromAList ? NavigationState::started_a_lesson_after_f10_f11 : NavigationState::before_f10_f11;
        start(4, 5);
        advance(1000 + 1000 + 400 + 1000);
        events();
        release(LogicalKeys::function(10));
        const QStringList seen = events();
        if (startedFromAList)
            EXPECT_EQ(seen, QStringList {sayScore(QStringLiteral("Good Score"))});
        else
            EXPECT_EQ(seen, QStringList {QStringLiteral("push ") + RouteNames::gameAndTestTypeLessonList}) << seen.join(u'\n').toStdString();
        controller.reset();
    }
    Constants::navigationState = before;
}

TEST_F(GameSummaryTest, aReleaseWhosePressWentToTheGameIsNoKeyOfTheResult)
{
    start(4, 5);
    advance(100);
    // Enter went down on the game's last step and comes up here.
    Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Up, LogicalKeys::enter, 0, {}, false, false});
    // Ends 2150 ms after the start: the score is over and the verdict sound is playing. That is
    // why the score is looked for within the list instead of being compared with the whole of it.
    advance(1000 + 1050);
    const QStringList seen = events();
    EXPECT_FALSE(seen.join(u'\n').contains(RouteNames::lessonList)) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen.contains(sayScore(QStringLiteral("Good Score")))) << "the result is heard";
    release(LogicalKeys::enter);
    EXPECT_TRUE(events().join(u'\n').contains(RouteNames::lessonList)) << "a whole Enter goes on";
}

// F2 asks for the score; before the whole result has been heard, the verdict's sound and the
// message still follow it, or the learner would never hear them.
TEST_F(GameSummaryTest, f2BeforeTheWholeResultWasHeardHasTheRestFollowTheScore)
{
    // The same four phases as for a key without an action, but here the reading starts over from
    // the score instead of running on.
    for (const qint64 f2At : {qint64(500), qint64(1000 + 500), qint64(1000 + 1000 + 200), qint64(1000 + 1000 + 400 + 500)}) {
        SCOPED_TRACE(f2At);
        start(4, 5);
        advance(f2At);
        // Removes what was heard before F2, so the expected list is the restarted reading alone.
        // At 2900 ms, for example, the score and sound had already been heard and must both come
        // again.
        events();
        release(LogicalKeys::function(2));
        advance(10000);
        EXPECT_EQ(events(), (QStringList {sayScore(QStringLiteral("Good Score")), QStringLiteral("play good.mp3"),
                                sayMessage(QStringLiteral("Well played"))}));
    }
    // Heard once: the score alone.
    release(LogicalKeys::function(2));
    advance(10000);
    EXPECT_EQ(events(), QStringList {sayScore(QStringLiteral("Good Score"))});
}

} // namespace
