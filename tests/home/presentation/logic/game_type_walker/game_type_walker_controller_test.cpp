/*
 * Drives the walker through sub-lessons on a fake clock and checks what it shows, speaks and saves
 * and where it navigates. The fixture seeds tasks and sub-tasks, open() points the shared
 * Constants at one sub-lesson and starts a controller on it, and the tests then mix
 * onClickOfNext() with advance(). Speech and navigation land in one transcript that events() reads
 * and empties, so an expectation covers what happened since the previous call. Timing is checked
 * to the millisecond: a task's instruction starts 300 ms after the task is shown, and a spoken
 * text lasts 1000 ms.
 */
#include "home/presentation/logic/game_type_walker/game_type_walker_controller.h"

#include "support/lesson_runner_fixture.h"

#include <gtest/gtest.h>

namespace {

using Kind = GameTypeWalkerController::Kind;

// Sub-lessons 1301 and 1302, each with task <id>1 of two sub-tasks and task <id>2 of one; every
// instruction spoken (no recordings), each in 1 s.
class GameTypeWalkerTest : public LessonRunnerTest<GameTypeWalkerController> {
protected:
    GameTypeWalkerTest()
    {
        // Ids are built by appending digits: sub-lesson 1301 has tasks 13011 and 13012, and task
        // 13011 has sub-tasks 130111 and 130112. The expected letter shows up in the sub-task's
        // instruction, so "a" is heard as "Type a".
        Constants::subLessonList = {subLesson("1301"), subLesson("1302")};
        for (const char* id : {"1301", "1302"}) {
            const QString subLessonId = QString::fromLatin1(id);
            insertTask({.id = subLessonId + u'1', .subLessonId = subLessonId, .number = 1});
            insertTask({.id = subLessonId + u'2', .subLessonId = subLessonId, .number = 2});
            insertSubTask({.id = subLessonId + QStringLiteral("11"), .taskId = subLessonId + u'1', .expected = QStringLiteral("a"), .number = 1});
            insertSubTask({.id = subLessonId + QStringLiteral("12"), .taskId = subLessonId + u'1', .expected = QStringLiteral("b"), .number = 2});
            insertSubTask({.id = subLessonId + QStringLiteral("21"), .taskId = subLessonId + u'2', .expected = QStringLiteral("c"), .number = 1});
        }
    }
    void open(Kind kind, int subLessonIndex)
    {
        // The index goes into the shared Constants before the controller exists, because the
        // constructor is given the kind and the use cases but no sub-lesson.
        Constants::currentSubLessonIndex = subLessonIndex;
        controller = std::make_unique<GameTypeWalkerController>(kind, local.useCases());
        controller->init();
    }
    void advance(qint64 ms) { fake().scheduler.advance(ms); }
    // The texts spoken and where the screen went.
    QStringList events()
    {
        QStringList kept;
        // take() empties the transcript, so a bare events() call discards everything recorded so
        // far. A say line is cut at its first quotation mark, which is why expectations are built
        // with quoted().
        for (const QString& line : fake().transcript.take()) {
            if (line.startsWith(QLatin1String("say ")))
                kept << line.mid(line.indexOf(u'"'));
            else if (line.startsWith(QLatin1String("replace")) || line.startsWith(QLatin1String("pop")))
                kept << line;
        }
        return kept;
    }
    static QString quoted(const char* text) { return u'"' + QString::fromUtf8(text) + u'"'; }
    QStringList progressRows()
    {
        QStringList rows;
        // A row reads as the sub-lesson id and the completed flag, for example "1302 1" for a
        // completed sub-lesson.
        for (const auto& row : db().getProgressOfCurrentUser())
            rows << row.sublesson_id + u' ' + QString::number(row.lesson_completed);
        return rows;
    }
};

TEST_F(GameTypeWalkerTest, walksTheSubTasksThenTheNextTaskWithItsInstructionFirst)
{
    open(Kind::characterInput, 0);
    ASSERT_TRUE(controller->viewState().isSuccess);
    EXPECT_EQ(controller->viewState().task->instruction, QStringLiteral("Task 13011"));
    EXPECT_EQ(controller->viewState().subTask->instruction, QStringLiteral("Type a"));
    // One millisecond short of the 300 ms delay nothing may sound. The next step covers the
    // missing 1 ms plus both spoken texts of 1000 ms.
    advance(299);
    EXPECT_EQ(events(), QStringList());
    advance(1 + 1000 + 1000);
    EXPECT_EQ(events(), (QStringList {quoted("Task 13011"), quoted("Type a")}));

    controller->onClickOfNext();
    // The second sub-task belongs to the task already shown, so the state carries no task and its
    // instruction is not repeated.
    EXPECT_FALSE(controller->viewState().task.has_value());
    EXPECT_EQ(controller->viewState().subTask->instruction, QStringLiteral("Type b"));
    advance(3000);
    EXPECT_EQ(events(), QStringList {quoted("Type b")});

    controller->onClickOfNext();
    EXPECT_EQ(controller->viewState().task->instruction, QStringLiteral("Task 13012"));
    advance(300 + 1000 + 1000);
    EXPECT_EQ(events(), (QStringList {quoted("Task 13012"), quoted("Type c")}));
}

TEST_F(GameTypeWalkerTest, instructionRecordingsThatCannotBeDecodedAreSpoken)
{
    writeFile(Constants::getTaskInstructionsFilePath(), QStringLiteral("task.mp3"));
    writeFile(Constants::getSubTaskInstructionsFilePath(), QStringLiteral("type.mp3"));
    // Both files exist on disk, so the walker does try to play them; the fake audio then refuses
    // them by name.
    fake().audio.unplayable = {QStringLiteral("task.mp3"), QStringLiteral("type.mp3")};
    insertTask({.id = QStringLiteral("13031"), .subLessonId = QStringLiteral("1303"), .instructionAudio = QStringLiteral("task.mp3")});
    insertSubTask({.id = QStringLiteral("130311"), .taskId = QStringLiteral("13031"), .expected = QStringLiteral("a"),
        .instructionAudio = QStringLiteral("type.mp3")});
    Constants::subLessonList = {subLesson("1303")};
    open(Kind::characterInput, 0);
    // Each recording fails 20 ms after it starts, and its text is spoken instead: the task's to its
    // end before the sub-task's begins, one voice at a time.
    advance(300 + 20);
    EXPECT_EQ(events(), QStringList {quoted("Task 13031")});
    // The task's text began at 320 ms and ends at 1320 ms. At 1319 ms it must still be speaking,
    // and the sub-task's recording must not have been tried yet.
    advance(999);
    EXPECT_TRUE(fake().speech.isSpeaking());
    EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("type.mp3")), QStringList());
    // 1 ms ends the task's text, 20 ms lets the sub-task's recording fail, and 1000 ms speaks its
    // text.
    advance(1 + 20 + 1000);
    EXPECT_EQ(events(), QStringList {quoted("Type a")});
}

TEST_F(GameTypeWalkerTest, nextDuringATaskInstructionPlaysTheNextSubTaskInstructionOnce)
{
    open(Kind::characterInput, 0);
    // Half way into "Task 13011".
    advance(300 + 500);
    ASSERT_EQ(events(), QStringList {quoted("Task 13011")});
    controller->onClickOfNext();
    // Long enough for a leftover step of the interrupted task instruction to fire. It must start
    // neither "Type a" nor a second "Type b".
    advance(10'000);
    EXPECT_EQ(events(), QStringList {quoted("Type b")});
}

TEST_F(GameTypeWalkerTest, aNewTaskWaitsForItsOwnInstructionNotThePreviousOnes)
{
    open(Kind::wordInput, 0);
    // Next while the first task's instruction is still spoken, twice: on to the next task.
    advance(300 + 500);
    // The first Next shows sub-task b of task 13011, the second shows task 13012. The bare
    // events() then drops what was spoken up to here, so the 300 ms delay of the new task is
    // measured on an empty transcript.
    controller->onClickOfNext();
    controller->onClickOfNext();
    events();
    advance(299);
    EXPECT_EQ(events(), QStringList());
    advance(1);
    EXPECT_EQ(events(), QStringList {quoted("Task 13012")});
    advance(1000);
    EXPECT_EQ(events(), QStringList {quoted("Type c")});
}

// The first task's instruction is due 300 ms after it is shown; Next twice before then moves on
// to the second task, whose own instruction is due 300 ms after it: only that one is heard.
TEST_F(GameTypeWalkerTest, aTaskLeftBeforeItsInstructionWasDueIsNeverHeard)
{
    open(Kind::characterInput, 0);
    advance(100);
    controller->onClickOfNext();
    controller->onClickOfNext();
    ASSERT_EQ(controller->viewState().task->instruction, QStringLiteral("Task 13012"));
    events();
    // The clock now stands at 300 ms, when the first task's instruction was due. The second task
    // was shown at 100 ms, so its own is due at 400 ms, which the next 100 ms reach.
    advance(200);
    EXPECT_EQ(events(), QStringList()) << "the first task's step finds another task shown";
    advance(100);
    EXPECT_EQ(events(), QStringList {quoted("Task 13012")});
    advance(1000);
    EXPECT_EQ(events(), QStringList {quoted("Type c")});
}

// Index 0 has a sub-lesson after it, so the walker replaces its screen with the welcome screen;
// index 1 is the last, so it pops. The lesson counts as completed only in the second case.
TEST_F(GameTypeWalkerTest, theEndOfASubLessonSavesItsProgressAndWelcomesTheNextOrCloses)
{
    const QString notCompleted = QStringLiteral("Saving the progress of sub-lesson %1, lesson not completed");
    const QString completed = QStringLiteral("Saving the progress of sub-lesson %1, lesson completed");
    struct Case {
        Kind kind;
        int subLessonIndex;
        QStringList saves;
        QStringList rows;
        QString leaves;
    };
    for (const Case& c : {
             Case {Kind::characterFalling, 0, {notCompleted.arg(1301)}, {QStringLiteral("1301 0")},
                 QStringLiteral("replace WelcomeToSubLEssonScreen")},
             Case {Kind::characterFalling, 1, {completed.arg(1302)}, {QStringLiteral("1302 1")}, QStringLiteral("pop")},
             Case {Kind::wordPuzzle, 0, {notCompleted.arg(1301)}, {QStringLiteral("1301 0")},
                 QStringLiteral("replace WelcomeToSubLEssonScreen")},
             // The word puzzle writes a first row that is not complete, then the complete one; the
             // store keeps the first row of a finished sub-lesson as it is.
             Case {Kind::wordPuzzle, 1, {notCompleted.arg(1302), completed.arg(1302)}, {QStringLiteral("1302 0")},
                 QStringLiteral("pop")},
         }) {
        SCOPED_TRACE(GameTypeWalkerController::titleOf(c.kind).toStdString() + " " + std::to_string(c.subLessonIndex));
        // Stored rows and log lines would otherwise carry over from the previous case and mix with
        // this one's.
        db().deleteAllProgressAfterLogout();
        log.clear();
        open(c.kind, c.subLessonIndex);
        // A sub-lesson has three sub-tasks, so two clicks reach the last one and the third click
        // ends it. Emptying the transcript in between leaves just what the ending itself produces.
        controller->onClickOfNext();
        controller->onClickOfNext();
        events();
        controller->onClickOfNext();
        EXPECT_EQ(log.lines().filter(QStringLiteral("Saving the progress")), c.saves);
        EXPECT_EQ(progressRows(), c.rows);
        const QStringList seen = events();
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_TRUE(seen.last().startsWith(c.leaves)) << seen.last().toStdString();
        // Nothing of the walker sounds afterwards.
        advance(10000);
        EXPECT_EQ(events(), QStringList());
        // Destroyed here because the assignment in open() would build the next controller while
        // this one is still alive.
        controller.reset();
    }
}

TEST_F(GameTypeWalkerTest, aSubLessonWithoutTasksSaysSomethingWentWrong)
{
    // No task is inserted for 1399. Loading must still finish, with isSuccess left false, and the
    // walker must neither speak nor leave the screen.
    Constants::subLessonList = {subLesson("1399")};
    open(Kind::wordPuzzle, 0);
    EXPECT_TRUE(controller->viewState().isInitialised);
    EXPECT_FALSE(controller->viewState().isSuccess);
    EXPECT_FALSE(controller->viewState().isLoading);
    advance(5000);
    EXPECT_EQ(events(), QStringList());
}

} // namespace
