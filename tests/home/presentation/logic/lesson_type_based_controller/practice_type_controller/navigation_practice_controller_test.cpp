/*
 * Plays navigation practice lessons against a fake scheduler and checks what the learner hears,
 * which item is framed and how the counters move. The fixture stores tasks and sub-tasks, start()
 * brings up a controller on them, release() sends a key and advance() moves the clock, so a test
 * reads as a timetable of keys and waits. heard() empties the transcript as it reads it; a call
 * whose result is ignored therefore discards what came before. Keyboard flags and counters are
 * static, so loops that play several lessons reset the controller and the flags between rows.
 */
#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/navigation_practice_controller.h"

#include "practice_lesson_fixture.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace practice_keys;
using Controller = NavigationPracticeController;

// Sub-lesson 1299: task 3291 with sub-tasks "k" (4291, run by itself), "F4" pressed twice (4292),
// "l" (4293); task 3292 with "k" (4294).
class NavigationPracticeTest : public PracticeLessonTest<Controller> {
protected:
    // Sub-tasks 4291 and 4294 keep the helper's default keystroke count "null", while 4292 wants
    // two presses and 4293 one. Sub-task numbers run on across the tasks, so 4294 is number 4
    // although it opens task 3292.
    NavigationPracticeTest()
    {
        addTask(QStringLiteral("3291"), QStringLiteral("1299"), 1);
        addSubTask(QStringLiteral("4291"), QStringLiteral("3291"), QStringLiteral("k"), 1);
        addSubTask(QStringLiteral("4292"), QStringLiteral("3291"), QStringLiteral("F4"), 2, QStringLiteral("2"));
        addSubTask(QStringLiteral("4293"), QStringLiteral("3291"), QStringLiteral("l"), 3, QStringLiteral("1"));
        // The last argument makes this a reinforcement task. The test that crosses from 3291 into
        // it relies on that to show that no extra round is played.
        addTask(QStringLiteral("3292"), QStringLiteral("1299"), 2, true);
        addSubTask(QStringLiteral("4294"), QStringLiteral("3292"), QStringLiteral("k"), 4);
        Constants::subLessonList = {subLesson(QStringLiteral("1299")), subLesson(QStringLiteral("1298"))};
    }

    // Every view state published from now on, as "<sub-task> <framed item>" with a success flag.
    void recordStates()
    {
        // Needs a live controller, so it has to follow start(). The controller is also the context
        // object, which ends the connection when it is destroyed. A second call in one test would
        // write two lines per signal.
        QObject::connect(controller.get(), &LessonRunner::viewStateChanged, controller.get(), [this] {
            const NavigationPracticeViewState& state = controller->viewState();
            QString line = (state.subTask ? state.subTask->serverId : QStringLiteral("none")) + u' '
                + QString::number(state.focusedItem);
            if (state.showSubTaskInfoSuccess)
                line += QStringLiteral(" success");
            if (state.showSubLessonInfoSuccess)
                line += QStringLiteral(" end");
            states << line;
        });
    }
    // Task and sub-task instructions of the first sub-task: 300 ms, then two utterances.
    void runFirstInstructions() { advance(300 + 1050 + 1050); }
    // The releases are 300 ms apart, well inside the 2000 ms for which a lone F4 stays undecided,
    // so they count as one answer. The waits that follow in the tests are counted from the second
    // release.
    void doubleF4()
    {
        release(f4);
        advance(300);
        release(f4);
    }

    // Filled by recordStates() in the order of the signals.
    QStringList states;
};

// The task instruction runs from 300 to 1350 ms and the sub-task instruction to 2400. The key
// falls at 1850; by 2050 its judging, due 100 ms after a release, would have been logged. At 2450
// the automatic advance has begun and the keyboard is blocked. Another 2100 ms bring the success
// text and the next instruction, and the keyboard is free again.
TEST_F(NavigationPracticeTest, theFirstSubTaskAdvancesByItselfOnceItsInstructionHasEnded)
{
    start();
    // 0 lies below the item numbers 1 to 3; the first item is framed when 4291 succeeds.
    EXPECT_EQ(controller->viewState().focusedItem, 0);
    recordStates();
    advance(300 + 1050 + 500);
    heard();
    // A key during the sub-task instruction is not judged and does not cut it short.
    release(k);
    advance(200);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    EXPECT_FALSE(fake().transcript.contains(QStringLiteral("stop speech")));
    advance(400);
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    EXPECT_TRUE(log.contains(QStringLiteral("Keyboard not available because this task is in auto mode")));
    advance(1050 + 1050);
    EXPECT_EQ(heard(), QStringList({QStringLiteral("Good 4291"), QStringLiteral("Type F4")}));
    EXPECT_EQ(states, QStringList({QStringLiteral("4291 1 success"), QStringLiteral("4292 1")}));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_TRUE(fake().dialogs.feedbackPicture().isEmpty());
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
    EXPECT_FALSE(controller->isAutoMode());
}

// F6 comes 500 ms into the instruction and starts it again, so the advance has to wait for the end
// of the repeat. "Type k" appears once because its first start was already discarded. The four
// waits cover the repeat, the success text and the next instruction, with 1050 ms to spare.
TEST_F(NavigationPracticeTest, f6DuringTheFirstInstructionRepeatsItAndTheSubTaskStillRunsByItself)
{
    start();
    // Into the spoken sub-task instruction.
    advance(300 + 1050 + 500);
    heard();
    release(f6);
    advance(1050 + 1050 + 1050 + 1050);
    const QStringList seen = heard();
    EXPECT_EQ(seen, QStringList({QStringLiteral("Type k"), QStringLiteral("Good 4291"), QStringLiteral("Type F4")}))
        << seen.join(u'\n').toStdString();
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
    EXPECT_FALSE(controller->isAutoMode());
}

// Both replays interrupt instructions whose end triggers the advance, so an end left over from an
// interrupted run could advance the lesson a second time. The 30 s wait gives such an advance time
// to show in the transcript or in the index, which has to stop at 1.
TEST_F(NavigationPracticeTest, theAutomaticAdvanceHappensExactlyOnceEvenWithF3)
{
    start();
    // F3 during the task instruction replays it; a second F3 during the replayed sub-task
    // instruction replays again, from the task instruction.
    advance(300 + 500);
    release(f3);
    advance(300 + 1050 + 500);
    release(f3);
    advance(30'000);
    const QStringList seen = heard();
    EXPECT_EQ(seen.count(QStringLiteral("Good 4291")), 1) << seen.join(u'\n').toStdString();
    // Cut short by the second replay, then heard to its end.
    EXPECT_EQ(seen.count(QStringLiteral("Type k")), 2) << seen.join(u'\n').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("dialog right")));
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
    EXPECT_EQ(controller->viewState().subTask->serverId, QStringLiteral("4292"));
}

// A single F4 may still become a double one: at 1999 ms the keyboard is free, and one millisecond
// later the press is judged. The dialog opens after another 1000 ms and its warning takes 1050.
// Too few presses of the right key leave the attempt count at 0.
TEST_F(NavigationPracticeTest, aKeystrokeCountOfTwoWantsADoubleF4AndASingleOneIsWrongButNotCounted)
{
    start();
    runFirstInstructions();
    advance(1050 + 1050);
    heard();
    // Connected only now, so the list holds nothing of the automatic advance.
    recordStates();
    release(f4);
    advance(1999);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    advance(1 + 1000 + 1050 + 10);
    EXPECT_EQ(heard(), QStringList({QStringLiteral("dialog wrong"), QStringLiteral("Try again"),
                           QStringLiteral("close dialog wrong")}));
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());

    doubleF4();
    advance(1000 + 1050 + 1050 + 1050);
    EXPECT_EQ(heard(), QStringList({QStringLiteral("dialog right"), QStringLiteral("Well done"),
                           QStringLiteral("close dialog right"), QStringLiteral("Good 4292"), QStringLiteral("Type l")}));
    // The answered index 1 frames item 2, for its success text and for the next sub-task.
    EXPECT_EQ(states, QStringList({QStringLiteral("4292 2 success"), QStringLiteral("4293 2")}));
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 2);
}

// Plays through 4291 and 4292 to reach 4293, the last sub-task of its task, so that one right
// answer later also crosses into task 3292. Two wrong keys raise the count to 2, the third brings
// the help notice within 100 ms in place of the wrong dialog, and after the right answer the count
// is back at 0.
TEST_F(NavigationPracticeTest, countedWrongKeysBringHumanHelpAndTheNextTaskFramesItemOne)
{
    start();
    runFirstInstructions();
    advance(1050 + 1050);
    doubleF4();
    advance(1000 + 1050 + 1050 + 1050);
    heard();
    recordStates();
    // "l" pressed once is wanted; "k" is wrong and counted, up to the human-help notice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        release(k);
        // One full wrong round: 100 ms to the judging, 1000 to the dialog, 1050 for the warning
        // and a small margin, after which the next key is taken again.
        advance(100 + 1000 + 1050 + 10);
    }
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 2);
    release(k);
    advance(100);
    EXPECT_EQ(heard().filter(QStringLiteral("dialog")),
        QStringList({QStringLiteral("dialog wrong"), QStringLiteral("close dialog wrong"), QStringLiteral("dialog wrong"),
            QStringLiteral("close dialog wrong"), QStringLiteral("dialog DownloadingDialog")}));
    // The learner presses "Ok"; the keyboard is free a second later.
    fake().dialogs.closeHumanHelpNotice(true);
    advance(1000);
    release(l);
    // Judging, dialog, praise and success text, then the 300 ms pause and both instructions of the
    // new task.
    advance(100 + 1000 + 1050 + 1050 + 300 + 1050 + 1050);
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
    EXPECT_EQ(Controller::typeCounters().taskIndex, 1);
    // No reinforcement round although the next task reinforces; sub-task index 2 still frames 2.
    EXPECT_EQ(states, QStringList({QStringLiteral("4293 2 success"), QStringLiteral("4294 1")}));
    EXPECT_TRUE(heard().contains(QStringLiteral("Task 3292")));
}

// The releases fall into the task instruction, at 800 and 1100 ms. A double F4 is the right answer
// to the following sub-task 4292, so presses kept for later would show up as a right dialog.
TEST_F(NavigationPracticeTest, aDoubleF4BeforeTheAutomaticAdvanceIsNeitherJudgedNorLeavesTheLesson)
{
    start();
    advance(300 + 500);
    doubleF4();
    advance(30'000);
    const QStringList seen = heard();
    EXPECT_FALSE(seen.contains(QStringLiteral("dialog right"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(seen.count(QStringLiteral("Good 4291")), 1);
    EXPECT_TRUE(seen.filter(QStringLiteral("pop")).isEmpty());
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
}

// A count that is a number is compared with the presses made, and a mismatch is wrong without
// being counted. Otherwise the key alone decides: an empty count is passed over silently, while
// "null" leaves a line in the log.
TEST_F(NavigationPracticeTest, theKeystrokeCountIsJudgedFirstAndOnlyWhenItIsANumber)
{
    struct Case {
        const char* keystrokesCount;
        quint64 key;
        bool right;
        int wrongAttempts;
        bool countLogged;
    };
    const Case cases[] = {
        {"1", l, true, 0, false},
        {"1", k, false, 1, false},
        {"", l, true, 0, false},
        {"null", l, true, 0, true},
        {"null", k, false, 1, true},
        // The right key pressed once where two presses are wanted: wrong, not counted.
        {"2", l, false, 0, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keystrokesCount) + " " + std::to_string(c.key));
        // Ids differ from row to row so that inserts do not collide. Row 5, for example, uses
        // sub-lesson 1305, task 3305 and sub-tasks 4310 and 4311; the factor 2 is there because a
        // row adds two sub-tasks.
        const QString id = QString::number(1300 + row);
        const QString task = QString::number(3300 + row);
        addTask(task, id, 1);
        addSubTask(QString::number(4300 + 2 * row), task, QStringLiteral("k"), 1);
        addSubTask(QString::number(4301 + 2 * row), task, QStringLiteral("l"), 2, QString::fromLatin1(c.keystrokesCount));
        ++row;
        Constants::subLessonList = {subLesson(id)};
        start();
        runFirstInstructions();
        advance(1050 + 1050);
        heard();
        // The last row expects no log line, so the one left by the "null" rows before it has to
        // go.
        log.clear();
        release(c.key);
        advance(100 + 1000 + 1050 + 10);
        // value(0) gives an empty string when no dialog opened, so that case fails the comparison
        // instead of reading past the list.
        EXPECT_EQ(heard().filter(QStringLiteral("dialog")).value(0),
            c.right ? QStringLiteral("dialog right") : QStringLiteral("dialog wrong"));
        EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, c.wrongAttempts);
        EXPECT_EQ(log.contains(QStringLiteral("Exception occured in checking keystroke count not a number: null")), c.countLogged);
        controller.reset();
        InputFlags::reset();
    }
}

// The recording starts at 1350 ms and the keys come 500 ms into it. At 900 ms it is still playing
// and nothing has been judged; at 1100 ms it has ended and the success text is under way.
TEST_F(NavigationPracticeTest, keysDoNotCutARecordedFirstInstructionShortAndItsEndStartsTheAdvance)
{
    const QString recording = writeSubTaskRecording(QStringLiteral("first.mp3"));
    addTask(QStringLiteral("3294"), QStringLiteral("1296"), 1);
    addSubTask(QStringLiteral("4296"), QStringLiteral("3294"), QStringLiteral("k"), 1, QStringLiteral("null"),
        QStringLiteral("Type k"), QStringLiteral("first.mp3"));
    addSubTask(QStringLiteral("4297"), QStringLiteral("3294"), QStringLiteral("l"), 2);
    Constants::subLessonList = {subLesson(QStringLiteral("1296"))};
    start();
    advance(300 + 1050 + 500);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList({QStringLiteral("play ") + recording}));
    release(k);
    release(l);
    advance(400);
    EXPECT_FALSE(fake().transcript.contains(QStringLiteral("stop audio")));
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    advance(200);
    EXPECT_EQ(heard(), QStringList({QStringLiteral("Good 4296")}));
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
}

// An empty instruction is not the same as an omitted one, which would become "Type k". With
// nothing to speak there is no end of speech to wait for, so the advance begins at 1350 ms, with
// the end of the task instruction.
TEST_F(NavigationPracticeTest, aFirstSubTaskWithNothingToSayAdvancesOnceTheTaskInstructionHasEnded)
{
    addTask(QStringLiteral("3295"), QStringLiteral("1295"), 1);
    addSubTask(QStringLiteral("4298"), QStringLiteral("3295"), QStringLiteral("k"), 1, QStringLiteral("null"), QString());
    addSubTask(QStringLiteral("4299"), QStringLiteral("3295"), QStringLiteral("l"), 2);
    Constants::subLessonList = {subLesson(QStringLiteral("1295"))};
    start();
    advance(300 + 1050);
    EXPECT_TRUE(log.contains(QStringLiteral("Nothing in instruction text of sub task start timer here")));
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    advance(1050 + 1050);
    EXPECT_EQ(heard(), QStringList({QStringLiteral("Task 3295"), QStringLiteral("Good 4298"), QStringLiteral("Type l")}));
}

// Sub-task 4292 wants exactly this double F4. The same presses bring no dialog while the keyboard
// is blocked and a right one afterwards, so the block alone makes the difference.
TEST_F(NavigationPracticeTest, aDoubleF4IsNotAnAnswerWhileTheKeyboardIsBlocked)
{
    start();
    runFirstInstructions();
    advance(1050 + 1050 + 100);
    ASSERT_EQ(controller->viewState().subTask->serverId, QStringLiteral("4292"));
    heard();
    elsewhere.blockKeyboard();
    doubleF4();
    advance(3000);
    EXPECT_TRUE(heard().filter(QStringLiteral("dialog")).isEmpty());
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
    InputFlags::unblockKeyboard();
    advance(2000);
    doubleF4();
    advance(100 + 1000 + 1050);
    EXPECT_TRUE(heard().contains(QStringLiteral("dialog right")));
}

// The argument is the zero-based index of the answered sub-task. Indexes 1 and 2 share item 2, and
// from 3 on the result stays at 3, so a longer lesson does not run past the last item.
TEST_F(NavigationPracticeTest, theFocusRuleMapsAnsweredIndexesToItems)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 3}, {9, 3}};
    for (const auto& [index, item] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Controller::focusedItemAfter(index), item);
    }
}

// " De " shows that the course language is matched without regard to case or surrounding blanks.
TEST_F(NavigationPracticeTest, theItemLabelsFollowTheCourseLanguage)
{
    struct Case {
        const char* language;
        QStringList labels;
    };
    const Case cases[] = {
        {" De ", {QStringLiteral("Lektion 1"), QStringLiteral("Lektion 2"), QStringLiteral("Lektion 3")}},
        {"MR", {QStringLiteral("Lesson 1"), QStringLiteral("Lesson 2"), QStringLiteral("Lesson 3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        local.setCourseLanguage(QString::fromLatin1(c.language));
        start();
        EXPECT_EQ(controller->itemLabels(), c.labels);
        controller.reset();
    }
}

// With no sub-task left, the automatic advance goes on to the end of the sub-lesson: the success
// text, the closing text and then the change of screen. The list holds a second sub-lesson, so the
// current index can move on to 1.
TEST_F(NavigationPracticeTest, aSubLessonOfOneSubTaskEndsByItselfAndSavesProgress)
{
    addTask(QStringLiteral("3293"), QStringLiteral("1297"), 1);
    addSubTask(QStringLiteral("4295"), QStringLiteral("3293"), QStringLiteral("k"), 1);
    Constants::subLessonList = {subLesson(QStringLiteral("1297")), subLesson(QStringLiteral("1298"))};
    int stopped = 0;
    start();
    controller->stopKeyboardListener = [&stopped] { ++stopped; };
    runFirstInstructions();
    advance(1050 + 1050 + 1000);
    const QStringList seen = heard();
    EXPECT_EQ(seen, QStringList({QStringLiteral("Task 3293"), QStringLiteral("Type k"), QStringLiteral("Good 4295"), QStringLiteral("Sub-lesson 1297 done"),
                        QStringLiteral("replace WelcomeToSubLEssonScreen")}));
    // The key handler goes although no key started the advance.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(Constants::currentSubLessonIndex, 1);
}

// The rows interrupt the instructions at different points, yet the outcome has to be the same. F1
// opens the help keys, so the lesson is left for 3 s and then resumed; a row whose key opens
// nothing skips that branch.
TEST_F(NavigationPracticeTest, theFirstSubTaskStillRunsByItselfAfterF6OrTheHelpKeysInItsInstructions)
{
    constexpr quint64 f1 = 4294969345ULL;
    struct Case {
        const char* name;
        quint64 key;
        qint64 afterStartMs;
    };
    const std::vector<Case> cases {
        {"F6 during the task instruction", f6, 300 + 50 + 500},
        {"F1 in the 300 ms before the task instruction", f1, 100},
        {"F1 during the task instruction", f1, 300 + 50 + 500},
        {"F1 during the sub-task instruction", f1, 300 + 1050 + 50 + 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        advance(c.afterStartMs);
        heard();
        release(c.key);
        if (fake().dialogs.areHelpKeysOpen()) {
            advance(3000);
            fake().dialogs.returnFromHelpKeys();
        }
        // Replayed instructions take about 2400 ms and an advance with the next instruction 2100,
        // so 12 s leave room for an unwanted second advance to be noticed.
        advance(12'000);
        const QStringList seen = heard();
        EXPECT_EQ(seen.count(QStringLiteral("Good 4291")), 1) << seen.join(u'\n').toStdString();
        EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
        EXPECT_FALSE(InputFlags::isKeyboardBlocked());
        controller.reset();
        InputFlags::reset();
    }
}

} // namespace
