// A key the learner presses is judged once, carried out (at once or as soon as what blocks it
// ends), or changes nothing and leaves what was owed still owed: the moments the lesson blocks
// the keys (a judgement and its dialog, the human-help notice, an automatic step), keys rolled, and
// another window taking the keyboard.

#include "home/presentation/logic/lesson_type_based_controller/character_practice_fixture.h"

#include "core/platform/dialogs.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/navigation_practice_controller.h"
#include "support/other_part_alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr quint64 keyX = 120;
constexpr quint64 keyZ = 122;
const QString instruction = QStringLiteral("\"Type k\"");
const QString warning = QStringLiteral("\"Try again\"");

// A line that says the text.
bool says(const QStringList& lines, const QString& quoted)
{
    return std::any_of(lines.begin(), lines.end(),
        [&](const QString& line) { return line.startsWith(QLatin1String("say ")) && line.endsWith(quoted); });
}

class KeyRuleTest : public CharacterPracticeTest {
protected:
    // A wrong key judged, and another window taking the keyboard while its dialog is up.
    void windowGoesDuringAJudgement()
    {
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        release(keyX);
        fake().scheduler.advance(100 + 500);
        fake().windowFocus.setActive(false);
    }
    QStringList spoken(const QStringList& lines) const { return lines.filter(QRegularExpression(QStringLiteral("^(say|play) "))); }
    void down(quint64 key) { controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, key, 0, {}, false, false}); }
    void up(quint64 key) { controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, key, 0, {}, false, false}); }
    // Wrong keys until the human-help notice is up, its first saying over.
    void wrongKeysUntilTheNotice()
    {
        for (int i = 0; i < Constants::humanHelpCount; ++i) {
            release(keyX);
            fake().scheduler.advance(100 + 1000 + 50 + 1000 + 500);
        }
    }
    // The judging of a wrong key, until its warning is being said.
    void wrongKeyUntilTheWarning()
    {
        release(keyX);
        fake().scheduler.advance(100 + 1000 + 50 + 200);
        ASSERT_TRUE(says(events(), warning));
    }
};

TEST_F(KeyRuleTest, aKeyDuringTheWarningLeavesItHeardAndF6IsCarriedOutOnceTheDialogHasClosed)
{
    struct Case {
        const char* name;
        quint64 key;
        // The learner hears the instruction again after the warning.
        bool instructionAgain;
    };
    for (const Case& c : {Case {"F6", LogicalKeys::function(6), true}, Case {"a lone Control", LogicalKeys::controlLeft, false},
             Case {"F3", LogicalKeys::function(3), true}}) {
        SCOPED_TRACE(c.name);
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        events();
        wrongKeyUntilTheWarning();
        log.clear();
        release(c.key);
        fake().scheduler.advance(100);
        QStringList seen = events();
        EXPECT_FALSE(seen.contains(QStringLiteral("close dialog wrong"))) << "the warning was cut: " << seen.join(u'\n').toStdString();
        // The warning ends by itself, the dialog closes, then what the key asked for.
        fake().scheduler.advance(3000);
        seen = events();
        ASSERT_TRUE(seen.contains(QStringLiteral("close dialog wrong"))) << seen.join(u'\n').toStdString();
        const QStringList afterTheDialog = seen.mid(seen.indexOf(QStringLiteral("close dialog wrong")));
        EXPECT_EQ(says(afterTheDialog, instruction), c.instructionAgain) << seen.join(u'\n').toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("work executed"))) << "the key is not judged after the warning";
        controller.reset();
        InputFlags::reset();
        log.clear();
    }
}

TEST_F(KeyRuleTest, keysRolledOverAWrongKeyAreEachJudgedInTheOrderPressedTheSecondOnceTheWarningEnds)
{
    struct Case {
        const char* name;
        // The key released first after both went down.
        quint64 firstUp;
    };
    for (const Case& c : {Case {"released in the order pressed", keyX}, Case {"released the other way round", keyZ}}) {
        SCOPED_TRACE(c.name);
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        events();
        log.clear();
        down(keyX);
        down(keyZ);
        up(c.firstUp);
        fake().scheduler.advance(40);
        up(c.firstUp == keyX ? keyZ : keyX);
        fake().scheduler.advance(1000);
        EXPECT_EQ(log.lines().filter(QStringLiteral("work executed")).size(), 1) << "x alone, while its warning is due";
        fake().scheduler.advance(10'000);
        EXPECT_EQ(log.lines().filter(QStringLiteral("work executed")).size(), 2) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.lines().filter(QStringLiteral("keycode of expected input is 107 and keycode of user input is")),
            QStringList({QStringLiteral("keycode of expected input is 107 and keycode of user input is 120"),
                QStringLiteral("keycode of expected input is 107 and keycode of user input is 122")}))
            << log.lines().join(u'\n').toStdString();
        // z's warning follows x's once it has closed: one at a time, each heard to its end.
        const QStringList seen = events();
        EXPECT_EQ(seen.filter(QRegularExpression(QStringLiteral("dialog wrong$"))),
            QStringList({QStringLiteral("dialog wrong"), QStringLiteral("close dialog wrong"), QStringLiteral("dialog wrong"),
                QStringLiteral("close dialog wrong")}))
            << seen.join(u'\n').toStdString();
        EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 2);
        EXPECT_FALSE(InputFlags::isKeyboardBlocked());
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(KeyRuleTest, anAnswerPressedDuringTheWarningIsJudgedOnceTheWarningHasEnded)
{
    useSingleSubTask(QStringLiteral("k"));
    start();
    runInstructions();
    wrongKeyUntilTheWarning();
    events();
    log.clear();
    const int marksBefore = Constants::practiceMarksObtained;
    release(keyK);
    fake().scheduler.advance(200);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed"))) << "the warning is heard out";
    fake().scheduler.advance(3000);
    const QStringList seen = events();
    ASSERT_TRUE(seen.contains(QStringLiteral("close dialog wrong"))) << seen.join(u'\n').toStdString();
    const QStringList afterTheWarning = seen.mid(seen.indexOf(QStringLiteral("close dialog wrong")));
    EXPECT_TRUE(afterTheWarning.contains(QStringLiteral("dialog right"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("work executed")).size(), 1);
    EXPECT_EQ(Constants::practiceMarksObtained, marksBefore + 1);
}

TEST_F(KeyRuleTest, aKeyRolledOverARightKeyIsNotJudgedAgainstTheNextSubTask)
{
    // Sub-tasks "k" then "l": l rolled over the right k answers nothing of the sub-task it went
    // down on, which k answered, and is not the answer to the next one, which it was never heard on.
    start();
    runInstructions();
    log.clear();
    down(keyK);
    down(keyL);
    up(keyK);
    fake().scheduler.advance(40);
    up(keyL);
    fake().scheduler.advance(15'000);
    ASSERT_TRUE(controller->viewState().subTask);
    EXPECT_EQ(controller->viewState().subTask->expectedInput, QStringLiteral("l")) << "k took the lesson on, l did not";
    EXPECT_EQ(log.lines().filter(QStringLiteral("work executed")).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 0);
}

TEST_F(KeyRuleTest, aKeyKeptForAfterTheWarningIsNotJudgedWhileAnotherWindowHasTheKeyboard)
{
    useSingleSubTask(QStringLiteral("k"));
    start();
    runInstructions();
    wrongKeyUntilTheWarning();
    log.clear();
    release(keyZ);
    fake().scheduler.advance(200);
    fake().windowFocus.setActive(false);
    fake().scheduler.advance(10'000);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed"))) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Another window has the keyboard")));
    fake().windowFocus.setActive(true);
    fake().scheduler.advance(10'000);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed"))) << "a key of before the window went is no key now";
}

TEST_F(KeyRuleTest, aKeyReleasedAsTheWarningEndsIsJudgedOnceItHasEnded)
{
    // When the spoken warning ends, on the clock of a run without the key.
    qint64 closesAtMs = 0;
    for (const bool withTheKey : {false, true}) {
        SCOPED_TRACE(withTheKey ? "z released 50 ms before the warning ends" : "finding when the warning ends");
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        wrongKeyUntilTheWarning();
        events();
        log.clear();
        const qint64 since = fake().scheduler.nowMs();
        if (!withTheKey) {
            while (!fake().transcript.contains(QStringLiteral("close dialog wrong")) && fake().scheduler.nowMs() - since < 10'000)
                fake().scheduler.advance(10);
            closesAtMs = fake().scheduler.nowMs() - since;
        } else {
            ASSERT_GT(closesAtMs, 50);
            fake().scheduler.advance(closesAtMs - 50);
            release(keyZ);
            fake().scheduler.advance(5000);
            EXPECT_EQ(log.lines().filter(QStringLiteral("work executed")).size(), 1) << log.lines().join(u'\n').toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is 107 and keycode of user input is 122")));
        }
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(KeyRuleTest, keysKeptBehindAKeyThatBringsTheHumanHelpNoticeAreNotJudgedAfterIt)
{
    // Two wrong keys; during the second one's warning z and then x: z is the third wrong key,
    // which brings the notice; x, kept behind it, answers nothing once the notice has closed.
    useSingleSubTask(QStringLiteral("k"));
    start();
    runInstructions();
    release(keyX);
    fake().scheduler.advance(100 + 1000 + 50 + 1000 + 500);
    wrongKeyUntilTheWarning();
    log.clear();
    release(keyZ);
    fake().scheduler.advance(300);
    release(keyX);
    fake().scheduler.advance(5000);
    ASSERT_TRUE(fake().dialogs.isHumanHelpNoticeOpen());
    EXPECT_EQ(log.lines().filter(QStringLiteral("work executed")).size(), 1) << log.lines().join(u'\n').toStdString();
    release(LogicalKeys::escape);
    fake().dialogs.closeHumanHelpNotice(true);
    fake().scheduler.advance(10'000);
    EXPECT_EQ(log.lines().filter(QStringLiteral("work executed")).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(fake().dialogs.isHumanHelpNoticeOpen());
}

TEST_F(KeyRuleTest, theHumanHelpNoticeIsSaidAgainOnAKeyAndAtTheIdleTimeAndTheInstructionComesBackOnceClosed)
{
    useSingleSubTask(QStringLiteral("k"));
    start();
    runInstructions();
    for (int i = 0; i < Constants::humanHelpCount - 1; ++i) {
        release(keyX);
        fake().scheduler.advance(100 + 1000 + 50 + 1000 + 500);
    }
    events();
    release(keyX);
    fake().scheduler.advance(200);
    log.clear();
    QStringList seen = events();
    ASSERT_TRUE(seen.contains(QStringLiteral("dialog DownloadingDialog"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(spoken(seen).filter(QStringLiteral("Too many attempts")).size(), 1) << seen.join(u'\n').toStdString();

    // A key that closes nothing, once the notice has been said: the notice again. F6 too.
    fake().scheduler.advance(2000);
    events();
    for (const quint64 key : {LogicalKeys::shiftLeft, keyK, LogicalKeys::function(6)}) {
        release(key);
        fake().scheduler.advance(2000);
        seen = events();
        EXPECT_EQ(spoken(seen).filter(QStringLiteral("Too many attempts")).size(), 1) << key << ": " << seen.join(u'\n').toStdString();
    }
    EXPECT_FALSE(log.contains(QStringLiteral("work executed"))) << "nothing is judged behind the notice";
    // Left alone, the notice comes again at the idle time.
    fake().scheduler.advance(Constants::idleScenarioInterval * 1000 + 1000);
    EXPECT_FALSE(spoken(events()).filter(QStringLiteral("Too many attempts")).isEmpty());

    // Escape closes it; the keys come back a second later with the instruction.
    release(LogicalKeys::escape);
    fake().dialogs.closeHumanHelpNotice(true);
    fake().scheduler.advance(1000 + 100);
    seen = events();
    EXPECT_TRUE(says(seen, instruction)) << seen.join(u'\n').toStdString();
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

TEST_F(KeyRuleTest, aCommandOverTheQuietNoticeSaysItAgainAndIsCarriedOutOnceItHasClosed)
{
    struct Case {
        const char* name;
        quint64 key;
        std::function<bool()> carriedOut;
        int presses = 1;
    };
    const QString toLessonList = QStringLiteral("popUntil ") + RouteNames::lessonList;
    const Case cases[] = {
        {"F1 opens the help keys", LogicalKeys::function(1), [this] { return fake().dialogs.areHelpKeysOpen(); }},
        {"F10 opens the games list", LogicalKeys::function(10),
            [this] {
                const QStringList screens = fake().navigator.routeStack();
                return !screens.isEmpty() && screens.last() == ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName;
            }},
        {"F4 twice leaves the lesson", LogicalKeys::function(4), [&] { return fake().transcript.contains(toLessonList); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        wrongKeysUntilTheNotice();
        ASSERT_TRUE(fake().dialogs.isHumanHelpNoticeOpen());
        events();
        // Once the notice has been said.
        for (int i = 0; i < c.presses; ++i) {
            release(c.key);
            fake().scheduler.advance(100);
        }
        fake().scheduler.advance(2000);
        EXPECT_EQ(spoken(events()).filter(QStringLiteral("Too many attempts")).size(), 1);
        EXPECT_FALSE(c.carriedOut()) << "not over the notice";
        release(LogicalKeys::escape);
        fake().dialogs.closeHumanHelpNotice(true);
        fake().scheduler.advance(1000 + 500);
        EXPECT_TRUE(c.carriedOut()) << events().join(u'\n').toStdString();
        fake().dialogs.returnFromHelpKeys();
        while (!fake().navigator.routeStack().isEmpty()
            && fake().navigator.routeStack().last() == ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName)
            fake().navigator.pop(QVariant());
        controller.reset();
        InputFlags::reset();
    }
}

// F10 and then F4 twice, both waiting for the keys: the learner leaves. The games list asked for
// first would cover the lesson and take the leaving with its keys (over the notice), or open
// between the two presses of F4 (as a judgement ends).
TEST_F(KeyRuleTest, f4TwiceAfterAWaitingF10LeavesTheLesson)
{
    struct Case {
        const char* name;
        // The keys held up when F10 is pressed.
        std::function<void()> keysHeld;
        // F4 twice, and whatever frees the keys.
        std::function<void()> f4Twice;
    };
    const auto f4Twice = [this] {
        release(LogicalKeys::function(4));
        fake().scheduler.advance(300);
        release(LogicalKeys::function(4));
    };
    const Case cases[] = {
        {"over the notice, closed after them", [this] { wrongKeysUntilTheNotice(); },
            [&] {
                f4Twice();
                fake().scheduler.advance(100);
                release(LogicalKeys::escape);
                fake().dialogs.closeHumanHelpNotice(true);
            }},
        {"during a warning, as the keys come free", [this] { wrongKeyUntilTheWarning(); },
            [&] {
                for (int ms = 0; ms < 10'000 && (InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning()); ++ms)
                    fake().scheduler.advance(1);
                f4Twice();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        c.keysHeld();
        release(LogicalKeys::function(10));
        fake().scheduler.advance(100);
        c.f4Twice();
        fake().scheduler.advance(3000);
        const QStringList seen = events();
        EXPECT_TRUE(seen.contains(QStringLiteral("popUntil ") + RouteNames::lessonList)) << seen.join(u'\n').toStdString();
        EXPECT_FALSE(seen.contains(QStringLiteral("push ") + ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName))
            << seen.join(u'\n').toStdString();
        controller.reset();
        InputFlags::reset();
        fake().navigator.replaceAll(RouteNames::lessonList);
    }
}

TEST_F(KeyRuleTest, theNoticeIsLeftToAScreenReaderWhenOneRuns)
{
    fake().screenReader.running = true;
    useSingleSubTask(QStringLiteral("k"));
    start();
    runInstructions();
    wrongKeysUntilTheNotice();
    release(keyK);
    fake().scheduler.advance(Constants::idleScenarioInterval * 1000 + 1000);
    ASSERT_TRUE(fake().dialogs.isHumanHelpNoticeOpen());
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("Too many attempts")).isEmpty());
}

TEST_F(KeyRuleTest, anotherWindowTakingTheKeyboardLeavesTheLessonQuietAndItsReturnSaysWhereTheLearnerIs)
{
    useSingleSubTask(QStringLiteral("k"));
    start();
    fake().scheduler.advance(300 + 50 + 200);
    ASSERT_TRUE(fake().speech.isSpeaking());
    events();
    fake().windowFocus.setActive(false);
    // Nothing is heard while away, not even an idle prompt.
    fake().scheduler.advance(60'000);
    QStringList seen = events();
    EXPECT_TRUE(spoken(seen).isEmpty()) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("keyboard handler removed")));
    fake().windowFocus.setActive(true);
    fake().scheduler.advance(2000);
    seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("keyboard handler added")));
    EXPECT_TRUE(says(seen, instruction)) << seen.join(u'\n').toStdString();
}

TEST_F(KeyRuleTest, aDialogOfAnotherPartOverTheLessonLeavesItQuietAndItsCloseSaysWhereTheLearnerIs)
{
    useSingleSubTask(QStringLiteral("k"));
    start();
    fake().scheduler.advance(300 + 50 + 200);
    ASSERT_TRUE(fake().speech.isSpeaking());
    events();
    // An alert of another part (a refused write) over the lesson.
    QObject alertOwner;
    fake().navigator.showDialog(Dialogs::alertDialogName, {}, &alertOwner, {});
    EXPECT_FALSE(fake().speech.isSpeaking()) << "the lesson's instruction would talk over the alert";
    fake().scheduler.advance(60'000);
    QStringList seen = events();
    EXPECT_TRUE(spoken(seen).isEmpty()) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("keyboard handler removed")));
    fake().navigator.closeDialog({});
    fake().scheduler.advance(2000);
    seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("keyboard handler added")));
    EXPECT_TRUE(says(seen, instruction)) << seen.join(u'\n').toStdString();
}

// An alert of another part opens as a wrong key's warning is due: the warning, part of the judgement
// under way, sounds over it, and once the lesson has fallen quiet the alert is said again, whole.
TEST_F(KeyRuleTest, anAlertCutByAJudgementUnderWayIsSaidAgainWholeOnceTheLessonIsQuiet)
{
    useSingleSubTask(QStringLiteral("k"));
    start();
    runInstructions();
    events();
    release(keyX);
    fake().scheduler.advance(100 + 900);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked()) << "the judgement holds the keys";
    ASSERT_FALSE(says(events(), warning)) << "the warning is still to come";
    const qsizetype wholeBefore = fake().speech.spokenToTheEnd.size();
    OtherPartAlert alert;
    fake().scheduler.advance(5000);
    const QStringList seen = spoken(events());
    const QString alertSaid = QStringLiteral("\"%1\"").arg(OtherPartAlert::text);
    const auto saysAlert = [&](const QString& line) { return line.endsWith(alertSaid); };
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(saysAlert(seen.first())) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(says(seen, warning)) << "the judgement under way goes on: " << seen.join(u'\n').toStdString();
    EXPECT_TRUE(saysAlert(seen.last())) << "said again once the lesson is quiet: " << seen.join(u'\n').toStdString();
    EXPECT_TRUE(fake().speech.spokenToTheEnd.mid(wholeBefore).contains(OtherPartAlert::text));
    fake().scheduler.advance(60'000);
    EXPECT_TRUE(spoken(events()).isEmpty()) << "nothing more under the alert";
}

// The keys go elsewhere in the second between the games list left and the lesson going on: the
// lesson stays quiet until they are back, and then says where the learner is.
TEST_F(KeyRuleTest, keysAwayAsTheGamesListIsLeftKeepTheLessonQuietUntilTheyAreBack)
{
    QObject alertOwner;
    struct Case {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    };
    const Case cases[] = {
        {"an alert of another part", [&] { fake().navigator.showDialog(Dialogs::alertDialogName, {}, &alertOwner, {}); },
            [&] { fake().navigator.closeDialog({}); }},
        {"another window", [&] { fake().windowFocus.setActive(false); }, [&] { fake().windowFocus.setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        release(LogicalKeys::function(10));
        ASSERT_EQ(fake().navigator.routeStack().last(), ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName);
        fake().scheduler.advance(2000);
        fake().navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
        fake().scheduler.advance(300);
        events();
        c.away();
        fake().scheduler.advance(60'000);
        QStringList seen = events();
        EXPECT_TRUE(spoken(seen).isEmpty()) << seen.join(u'\n').toStdString();
        EXPECT_FALSE(seen.contains(QStringLiteral("keyboard handler added"))) << seen.join(u'\n').toStdString();
        c.back();
        fake().scheduler.advance(3000);
        seen = events();
        EXPECT_TRUE(seen.contains(QStringLiteral("keyboard handler added"))) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(says(seen, instruction)) << seen.join(u'\n').toStdString();
        controller.reset();
        InputFlags::reset();
        fake().navigator.replaceAll(RouteNames::lessonList);
    }
}

TEST_F(KeyRuleTest, aDialogTheLessonOpensForItselfLeavesItGoingOn)
{
    useSingleSubTask(QStringLiteral("k"));
    start();
    runInstructions();
    events();
    fake().navigator.showDialog(QStringLiteral("its own"), {}, controller.get(), {});
    fake().scheduler.advance(1000);
    const QStringList seen = events();
    EXPECT_FALSE(seen.contains(QStringLiteral("keyboard handler removed"))) << seen.join(u'\n').toStdString();
    fake().navigator.closeDialog({});
}

TEST_F(KeyRuleTest, aJudgementUnderWayWhenTheWindowGoesEndsBeforeTheLessonFallsQuiet)
{
    windowGoesDuringAJudgement();
    fake().scheduler.advance(3000);
    EXPECT_TRUE(fake().transcript.take().contains(QStringLiteral("close dialog wrong")));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    fake().scheduler.advance(60'000);
    EXPECT_TRUE(spoken(fake().transcript.take()).isEmpty());
}

TEST_F(KeyRuleTest, aWindowLeftAndBackWhileAJudgementHoldsTheLessonSaysWhereTheLearnerIsOnceItEnds)
{
    windowGoesDuringAJudgement();
    fake().scheduler.advance(300);
    fake().windowFocus.setActive(true);
    events();
    fake().scheduler.advance(3000 + 2000);
    const QStringList seen = events();
    const qsizetype closed = seen.indexOf(QStringLiteral("close dialog wrong"));
    ASSERT_GE(closed, 0) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(says(seen.mid(closed), instruction)) << seen.join(u'\n').toStdString();
    // The lesson's keys stayed: the learner was back before it could fall quiet.
    EXPECT_FALSE(seen.contains(QStringLiteral("keyboard handler removed"))) << seen.join(u'\n').toStdString();
}

TEST_F(KeyRuleTest, aKeyPressedAsTheJudgementEndsAfterTheWindowCameBackIsJudged)
{
    // The quieting put off while the judgement holds looks again every 100 ms: the window goes at
    // moments that leave the keys free for a while before it looks.
    for (const int awayAtMs : {620, 650, 680}) {
        SCOPED_TRACE(awayAtMs);
        useSingleSubTask(QStringLiteral("k"));
        start();
        runInstructions();
        release(keyX);
        fake().scheduler.advance(awayAtMs);
        fake().windowFocus.setActive(false);
        fake().scheduler.advance(300);
        fake().windowFocus.setActive(true);
        for (int ms = 0; ms < 10'000 && (InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning()); ++ms)
            fake().scheduler.advance(1);
        ASSERT_FALSE(InputFlags::isKeyboardBlocked());
        events();
        // Pressed as the keys come free, released once the put-off quieting has looked.
        down(keyK);
        fake().scheduler.advance(150);
        up(keyK);
        fake().scheduler.advance(5000);
        const QStringList seen = events();
        EXPECT_TRUE(seen.contains(QStringLiteral("close dialog right"))) << seen.join(u'\n').toStdString();
        EXPECT_FALSE(seen.contains(QStringLiteral("keyboard handler removed"))) << "the learner is back: nothing goes quiet";
        controller.reset();
        InputFlags::reset();
    }
}

// The list navigation practice runs its first sub-task by itself once its instruction has ended.
class AutomaticStepTest : public LessonRunnerTest<NavigationPracticeController> {};

TEST_F(AutomaticStepTest, f6DuringTheAutomaticStepIsCarriedOutOnceItEnds)
{
    insertTask({.id = QStringLiteral("3901"), .subLessonId = QStringLiteral("1901")});
    insertSubTask({.id = QStringLiteral("4901"), .taskId = QStringLiteral("3901"), .expected = QStringLiteral("k"), .number = 1});
    insertSubTask({.id = QStringLiteral("4902"), .taskId = QStringLiteral("3901"), .expected = QStringLiteral("l"), .number = 2});
    Constants::subLessonList = {subLesson(QStringLiteral("1901")), subLesson(QStringLiteral("1902"))};
    start();
    // The task's and the first sub-task's instructions, then the step runs by itself.
    fake().scheduler.advance(300 + 50 + 1000 + 50 + 1000 + 100);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked()) << "the automatic step is under way";
    fake().transcript.clear();
    controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, LogicalKeys::function(6), 0, {}, false, false});
    controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, LogicalKeys::function(6), 0, {}, false, false});
    fake().scheduler.advance(10'000);
    const QStringList seen = fake().transcript.take();
    // The second sub-task's instruction comes after the step, and again for F6.
    EXPECT_EQ(seen.filter(QStringLiteral("\"Type l\"")).size(), 2) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Carried out once the keys are free: 4294969350")));
}

} // namespace
