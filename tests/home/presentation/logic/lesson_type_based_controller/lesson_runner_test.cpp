/*
 * Plays character practice lessons against a fake scheduler, fake dialogs and fake audio, so that
 * speech, dialogs, navigation and keyboard blocking can be checked to the millisecond. A test
 * prepares the lesson data, calls start(), releases keys and moves the clock by hand. What the
 * controller did is read through events(), which hands out the lines gathered since its last call,
 * so a bare events() drops what came before; log keeps its lines until it is cleared. Constants,
 * InputFlags and the type counters are reached without a controller and outlive one, so loops over
 * several cases set or reset what they need.
 */
#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/character_practice_fixture.h"

#include "core/util/route_names.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST_F(CharacterPracticeTest, instructionsAreSpokenInOrderThenTheIdleTimerIsArmed)
{
    start();
    ASSERT_TRUE(controller->viewState().isSuccess);
    EXPECT_EQ(controller->viewState().task->serverId, QStringLiteral("3991"));
    EXPECT_EQ(controller->viewState().subTask->serverId, QStringLiteral("4991"));
    // The instructions wait 300 ms after start(), so one millisecond earlier nothing may have been
    // spoken.
    fake().scheduler.advance(299);
    EXPECT_TRUE(events().filter(QStringLiteral("say")).isEmpty());
    runInstructions();
    EXPECT_EQ(events().filter(QStringLiteral("say")), QStringList({say(QStringLiteral("Task 3991")), say(QStringLiteral("Type k"))}));
    // The idle timer is armed only after both instructions were spoken, which is why this is
    // checked after runInstructions().
    EXPECT_TRUE(log.contains(QStringLiteral("Idle scenario timer is set once or again")));
    // The idle prompt comes once the interval has passed, then the instructions again.
    fake().scheduler.advance(15'000 + 1000 + 2000 + 300 + 50 + 1000 + 50 + 1000);
    const QStringList said = events().filter(QStringLiteral("say"));
    // The step above adds up to 20,400 ms. It ends as the repeated sub-task instruction ends, so
    // exactly three utterances fit and a second idle prompt cannot have come yet.
    ASSERT_EQ(said.size(), 3);
    EXPECT_TRUE(said.first().endsWith(QStringLiteral("\"Press a key\"")));
    EXPECT_EQ(said.at(1), say(QStringLiteral("Task 3991")));
    EXPECT_EQ(said.at(2), say(QStringLiteral("Type k")));
}

// Speech is held back for 50 ms before it starts. A request that arrives within that time replaces
// the waiting one, and the replaced request's completion callback is dropped with it.
TEST_F(CharacterPracticeTest, onlyTheLaterOfTwoQuickUtterancesIsSpokenAndCompleted)
{
    start();
    runInstructions();
    events();
    int firstDone = 0;
    int secondDone = 0;
    controller->playTextToSpeech([&] { ++firstDone; }, nullptr, QStringLiteral("first"));
    // 30 ms is inside the 50 ms wait, so the first text is still pending when the second arrives.
    fake().scheduler.advance(30);
    controller->playTextToSpeech([&] { ++secondDone; }, nullptr, QStringLiteral("second"));
    fake().scheduler.advance(2000);
    EXPECT_EQ(events().filter(QStringLiteral("say")), QStringList({say(QStringLiteral("second"))}));
    // A replaced utterance must not report completion. If it did, a lesson step chained to it
    // would run in addition to the step chained to the second one.
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
}

// Follows one right answer from the key release to the next instruction. The order matters as much
// as the content: character, dialog, praise, closing of the dialog, success message, next
// sub-task.
TEST_F(CharacterPracticeTest, rightKeyPlaysCharacterRightDialogSuccessAndNextSubTask)
{
    start();
    runInstructions();
    events();
    release(keyK);
    // The parts add up to 5,400 ms: 3,300 ms from the release to the end of the right dialog's
    // part, then twice 50 ms of waiting and 1,000 ms of speech, for the success message and for
    // the next instruction.
    fake().scheduler.advance(100 + 50 + 1000 + 100 + 1000 + 50 + 1000 + 50 + 1000 + 50 + 1000);
    const QStringList seen = events();
    // The values 0.3 and 0.5 are part of the logged speech lines, so the comparison also fails
    // when the character or the praise is spoken with another setting.
    const QStringList expected {say(QStringLiteral("k"), QStringLiteral("0.3")), QStringLiteral("dialog right"),
        say(QStringLiteral("Well done"), QStringLiteral("0.5")), QStringLiteral("close dialog right"),
        say(QStringLiteral("Good 4991")), say(QStringLiteral("Type l"))};
    // Other events may lie between these, so only speech and dialog lines are kept. Their relative
    // order is unchanged, which lets the whole list be compared at once.
    QStringList relevant;
    for (const QString& line : seen)
        if (line.startsWith(QLatin1String("say")) || line.contains(QLatin1String("dialog")))
            relevant << line;
    EXPECT_EQ(relevant, expected);
    EXPECT_EQ(controller->viewState().subTask->serverId, QStringLiteral("4992"));
    // The task is the same as before, so the view state carries no task. That matches the expected
    // speech, where "Type l" follows without "Task 3991" being repeated.
    EXPECT_FALSE(controller->viewState().task.has_value());
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    // The index counts from zero, so 1 is the second sub-task.
    EXPECT_EQ(CharacterPracticeController::typeCounters().subTaskIndex, 1);
}

// A wrong answer keeps the learner on the same sub-task. The keyboard is blocked from the judging
// until the wrong dialog has closed, and both flags must be free again afterwards or no further
// key could be answered.
TEST_F(CharacterPracticeTest, wrongKeyShowsWrongDialogAndFreesTheKeyboard)
{
    start();
    runInstructions();
    events();
    release(keyL);
    // A released key is judged 100 ms later, and the block is in place from that moment.
    fake().scheduler.advance(100);
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    fake().scheduler.advance(1000 + 50 + 1000);
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog wrong")));
    EXPECT_TRUE(seen.contains(say(QStringLiteral("Try again"))));
    EXPECT_TRUE(seen.contains(QStringLiteral("close dialog wrong")));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_FALSE(InputFlags::isEvaluationRunning());
    // The attempt is counted although the sub-task stays at 4991. This count later decides about
    // guidance and human help.
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 1);
    EXPECT_EQ(controller->viewState().subTask->serverId, QStringLiteral("4991"));
}

// Two releases of the same key less than 1,500 ms apart count as one double press. The two cases
// sit on either side of that limit: 1,499 ms is ignored, 1,500 ms is judged.
TEST_F(CharacterPracticeTest, repeatWithinTheWindowIsADoublePressAndNotJudged)
{
    struct Case {
        qint64 gapMs;
        bool secondJudged;
    };
    for (const Case& c : {Case {1499, false}, Case {1500, true}}) {
        SCOPED_TRACE(c.gapMs);
        start();
        runInstructions();
        // The log is not emptied by reading, so an earlier double press line would otherwise
        // satisfy the check below.
        log.clear();
        release(keyL);
        // The release arms the evaluation at once; the judging itself comes later, when its timer
        // runs out.
        EXPECT_TRUE(controller->isEvaluationArmed());
        // Held off while the first key is judged; the second release only meets the recogniser.
        elsewhere.blockKeyboard();
        fake().scheduler.advance(c.gapMs);
        release(keyL);
        // By now the timer of the first release has run out, so an armed evaluation can only come
        // from the second release.
        EXPECT_EQ(controller->isEvaluationArmed(), c.secondJudged);
        EXPECT_EQ(log.contains(QStringLiteral("Double Tap of this key recognised")), !c.secondJudged);
        controller.reset();
        // The block set through elsewhere would outlast the destroyed controller and disturb the
        // next case.
        InputFlags::reset();
    }
}

// Help grows with the count of wrong keys on one sub-task: the first two show the wrong dialog, a
// pause after the second brings spoken guidance, and the third opens the human help notice in
// place of the wrong dialog.
TEST_F(CharacterPracticeTest, humanHelpOnTheThirdWrongKeyAndGuidanceAfterTheSecond)
{
    start();
    runInstructions();
    events();
    const auto wrongKey = [&] {
        release(keyL);
        // This runs for 2,160 ms, up to just after the wrong dialog has closed. It is also longer
        // than the 1,500 ms double press window, so the same key can be released again and still
        // be judged.
        fake().scheduler.advance(100 + 1000 + 50 + 1000 + 10);
    };
    wrongKey();
    wrongKey();
    EXPECT_EQ(events().count(QStringLiteral("dialog wrong")), 2);
    // Guidance 4 s after the second wrong dialog closed: the key name is spoken.
    fake().scheduler.advance(4000 + 50);
    EXPECT_TRUE(events().contains(say(QStringLiteral("k"), QStringLiteral("0.3"))));
    // Gives the spoken guidance time to end before the third wrong key.
    fake().scheduler.advance(2000);
    release(keyL);
    fake().scheduler.advance(100);
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog DownloadingDialog")));
    // The notice replaces the wrong dialog; the two must not appear together.
    EXPECT_FALSE(seen.contains(QStringLiteral("dialog wrong")));
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 3);
    // Closing the notice ends the judgement at once; the keys come back a second later.
    EXPECT_TRUE(InputFlags::isEvaluationRunning());
    // The notice stays open until it is closed from outside, so time alone would not end this
    // judgement.
    fake().dialogs.closeHumanHelpNotice(true);
    EXPECT_FALSE(InputFlags::isEvaluationRunning());
    // At 999 ms the block still holds and one millisecond later it is gone, which pins the delay
    // at exactly 1,000 ms.
    fake().scheduler.advance(999);
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    fake().scheduler.advance(1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

// Two reinforcement rounds follow the first pass, so three right keys are needed. The first brings
// "Once more", the second "Last time" because the round it opens is the last, and the third ends
// the sub-lesson.
TEST_F(CharacterPracticeTest, reinforcementRepeatsTheLastTaskTwiceWithInitialThenFinalMessage)
{
    // Sub-lesson 1097: one reinforcing task with one sub-task.
    db().insert(db().taskTable(), TaskTableCompanion {
        .serverId = QStringLiteral("3993"), .subLessonId = QStringLiteral("1097"), .number = 9,
        .reinforcementApplicable = true, .reinforcementCount = 0,
        .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
        .instruction = QStringLiteral("Task 3993"), .preloadedText = QString(),
        .instructionAudio = QStringLiteral("null"), .preloadedTextAudio = QStringLiteral("null"),
        .languageId = QStringLiteral("1"), .courseLanguageId = QStringLiteral("MR"),
    });
    addSubTask("4994", "3993", "k", 9);
    Constants::subLessonList = {subLesson("1097")};
    Constants::currentSubLessonIndex = 0;
    Constants::reinforcementCount = 2;
    Constants::initialText = {QStringLiteral("Once more")};
    // Without a recording the initial message is spoken from its text.
    Constants::initialAudio = {};
    Constants::finalText = {QStringLiteral("Last time")};
    // This test writes neither recording to disk and still expects the final text to be spoken.
    Constants::finalAudio = {QStringLiteral("x.mp3"), QStringLiteral("unused.mp3")};
    start();
    runInstructions();
    events();
    const auto rightKey = [&] {
        release(keyK);
        // At 6,450 ms this is 1,050 ms longer than a plain right answer, because the reinforcement
        // message is spoken between the success message and the repeated instruction.
        fake().scheduler.advance(100 + 50 + 1000 + 100 + 1000 + 50 + 1000 + 50 + 1000 + 50 + 1000 + 50 + 1000);
    };
    rightKey();
    EXPECT_EQ(controller->viewState().reinforcementText, QStringLiteral("Once more"));
    EXPECT_TRUE(events().contains(say(QStringLiteral("Once more"))));
    rightKey();
    EXPECT_EQ(controller->viewState().reinforcementText, QStringLiteral("Last time"));
    EXPECT_TRUE(events().contains(say(QStringLiteral("Last time"))));
    rightKey();
    // After the last round the closing message of the sub-lesson and the navigation still need
    // time.
    fake().scheduler.advance(5000);
    EXPECT_TRUE(controller->viewState().showSubLessonInfoSuccess);
    // The list holds a single sub-lesson, so its end leads back to the lesson list and not to
    // another welcome screen.
    EXPECT_TRUE(events().contains(QStringLiteral("popUntil ") + RouteNames::lessonList));
}

// The way out of a sub-lesson depends on its place in the list. With a successor the screen is
// replaced by the next welcome screen; from the last one the navigation goes back to the lesson
// list.
TEST_F(CharacterPracticeTest, endOfSubLessonOpensTheNextWelcomeScreenOrTheNextLesson)
{
    struct Case {
        int subLessonIndex;
        QString expectedLine;
    };
    for (const Case& c : {Case {0, QStringLiteral("replace WelcomeToSubLEssonScreen")},
             Case {1, QStringLiteral("popUntil ") + RouteNames::lessonList}}) {
        SCOPED_TRACE(c.subLessonIndex);
        // Both entries carry the same id, so the spoken closing line is the same in both cases and
        // only the index makes the difference.
        Constants::subLessonList = {subLesson("1099"), subLesson("1099")};
        Constants::currentSubLessonIndex = c.subLessonIndex;
        start();
        runInstructions();
        // The ending is called directly, so the sub-tasks need not be answered first.
        controller->playSublessonInstructionAndMoveToNextScreen();
        fake().scheduler.advance(2000);
        const QStringList seen = events();
        EXPECT_TRUE(seen.contains(say(QStringLiteral("Sub-lesson 1099 done")))) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.contains(c.expectedLine)) << seen.join(u'\n').toStdString();
        // Both cases end at 1: from 0 the index moves on by one, while the last sub-lesson leaves
        // it where it is.
        EXPECT_EQ(Constants::currentSubLessonIndex, c.subLessonIndex == 0 ? 1 : 1);
        controller.reset();
    }
}

// Timers, speech callbacks and dialog callbacks can still be pending when a controller is
// destroyed. None of them may speak, play or navigate afterwards.
TEST_F(CharacterPracticeTest, destroyedControllerLeavesNothingBehind)
{
    struct Case {
        const char* name;
        qint64 runMs;
    };
    // In the middle of the instruction speech, of the right dialog and of the evaluation timer.
    for (const Case& c : {Case {"prompt", 320}, Case {"dialog", -1}, Case {"evaluation", 0}}) {
        SCOPED_TRACE(c.name);
        start();
        if (c.runMs > 0) {
            fake().scheduler.advance(c.runMs);
        } else {
            runInstructions();
            release(keyK);
            if (c.runMs < 0)
                fake().scheduler.advance(100 + 50 + 1000 + 100 + 1000 + 10);
        }
        // Drops what happened before the destruction, so that the checks below see only what came
        // after it.
        events();
        controller.reset();
        // Answers a notice whose controller is gone, which must have no effect.
        fake().dialogs.closeHumanHelpNotice(true);
        // A minute is well beyond the 15 s idle interval, so a timer left running would show
        // itself.
        fake().scheduler.advance(60'000);
        const QStringList after = events();
        EXPECT_TRUE(after.filter(QStringLiteral("say")).isEmpty()) << after.join(u'\n').toStdString();
        EXPECT_TRUE(after.filter(QStringLiteral("play")).isEmpty());
        EXPECT_TRUE(after.filter(QStringLiteral("replace")).isEmpty());
        // Destruction in the middle of a judgement may leave flags set, and the next case has to
        // start without them.
        InputFlags::reset();
    }
}

} // namespace

namespace {

// While the success message is spoken, a key only cuts it short. The step that was waiting for the
// end of the message must still run, and run once.
TEST_F(CharacterPracticeTest, aKeyStoppingTheSpokenSuccessMessageStillMovesTheLessonOnOnce)
{
    start();
    runInstructions();
    release(keyK);
    // Character sound, right dialog with its spoken praise, and into the spoken success message.
    fake().scheduler.advance(100 + 50 + 1000 + 100 + 1000 + 50 + 1000 + 60);
    events();
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    // This is the key the next instruction asks for, so judging it by mistake would count as an
    // answer to a sub-task not yet announced.
    release(keyL);
    fake().scheduler.advance(100 + 50 + 1000);
    const QStringList said = events().filter(QStringLiteral("say"));
    // The interrupted message is not started again; the next instruction is the only speech left.
    EXPECT_EQ(said, QStringList({say(QStringLiteral("Type l"))}));
    EXPECT_EQ(controller->viewState().subTask->serverId, QStringLiteral("4992"));
    EXPECT_EQ(CharacterPracticeController::typeCounters().subTaskIndex, 1);
    // The key that stopped the message was not judged against the next sub-task.
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 0);
    // No feedback picture may stay on the screen after the interruption.
    EXPECT_TRUE(fake().dialogs.feedbackPicture().isEmpty());
}

// Task 3988 is stored without a sub-task, behind a task that has one. After the right key for 3989
// the lesson passes over it, and since no task is left the sub-lesson ends.
TEST_F(CharacterPracticeTest, aLaterTaskWithoutSubTasksIsSkipped)
{
    addTask("3990", 3, false);
    db().insert(db().taskTable(), TaskTableCompanion {
        .serverId = QStringLiteral("3989"), .subLessonId = QStringLiteral("1096"), .number = 1,
        .reinforcementApplicable = false, .reinforcementCount = 0,
        .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
        .instruction = QStringLiteral("Task 3989"), .preloadedText = QString(),
        .instructionAudio = QStringLiteral("null"), .preloadedTextAudio = QStringLiteral("null"),
        .languageId = QStringLiteral("1"), .courseLanguageId = QStringLiteral("MR"),
    });
    addSubTask("4989", "3989", "k", 1);
    db().insert(db().taskTable(), TaskTableCompanion {
        .serverId = QStringLiteral("3988"), .subLessonId = QStringLiteral("1096"), .number = 2,
        .reinforcementApplicable = false, .reinforcementCount = 0,
        .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
        .instruction = QStringLiteral("Task 3988"), .preloadedText = QString(),
        .instructionAudio = QStringLiteral("null"), .preloadedTextAudio = QStringLiteral("null"),
        .languageId = QStringLiteral("1"), .courseLanguageId = QStringLiteral("MR"),
    });
    // A second sub-lesson is listed so that the end shows as a welcome screen.
    Constants::subLessonList = {subLesson("1096"), subLesson("1099")};
    Constants::currentSubLessonIndex = 0;
    start();
    runInstructions();
    release(keyK);
    fake().scheduler.advance(100 + 50 + 1000 + 100 + 1000 + 50 + 1000 + 50 + 1000 + 50 + 1000);
    EXPECT_TRUE(log.contains(QStringLiteral("Task 3988 has no sub-task and is skipped")));
    EXPECT_TRUE(events().contains(QStringLiteral("replace WelcomeToSubLEssonScreen")));
}

// No task is stored for 1095. Loading must still finish, with success false, and not leave the
// screen waiting.
TEST_F(CharacterPracticeTest, aSubLessonWithoutTasksShowsTheFailedForm)
{
    Constants::subLessonList = {subLesson("1095")};
    Constants::currentSubLessonIndex = 0;
    start();
    EXPECT_TRUE(controller->viewState().isInitialised);
    EXPECT_FALSE(controller->viewState().isSuccess);
    EXPECT_FALSE(controller->viewState().isLoading);
    // Keys are judged wrong, never crash the lesson.
    release(keyK);
    fake().scheduler.advance(100 + 1000 + 50 + 1000);
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 1);
}

// A running evaluation keeps a second one from starting, even when it was started outside this
// controller.
TEST_F(CharacterPracticeTest, aKeyIsNotJudgedWhileAnEvaluationRuns)
{
    start();
    runInstructions();
    log.clear();
    elsewhere.startEvaluation();
    release(keyK);
    // Twice the 100 ms judging delay, so the judging would have happened by now if it were
    // allowed.
    fake().scheduler.advance(200);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

} // namespace

namespace {

// A recording on disk takes the place of the spoken task instruction, and the end of the playback
// then starts the sub-task instruction.
TEST_F(CharacterPracticeTest, aRecordedTaskInstructionIsPlayedAndTheSubTaskFollowsItsEnd)
{
    db().insert(db().taskTable(), TaskTableCompanion {
        .serverId = QStringLiteral("3987"), .subLessonId = QStringLiteral("1094"), .number = 1,
        .reinforcementApplicable = false, .reinforcementCount = 0,
        .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
        .instruction = QStringLiteral("Task 3987"), .preloadedText = QString(),
        .instructionAudio = QStringLiteral("task.mp3"), .preloadedTextAudio = QStringLiteral("null"),
        .languageId = QStringLiteral("1"), .courseLanguageId = QStringLiteral("MR"),
    });
    addSubTask("4987", "3987", "k", 1);
    const QString folder = Constants::getTaskInstructionsFilePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("task.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is not real sound; playback is only logged by the fake audio.
    file.write("sound");
    file.close();
    Constants::subLessonList = {subLesson("1094")};
    Constants::currentSubLessonIndex = 0;
    start();
    // A recording starts right at 300 ms, without the further 50 ms that speech waits.
    fake().scheduler.advance(300);
    EXPECT_EQ(events().filter(QStringLiteral("play")), QStringList({QStringLiteral("play ") + folder + QStringLiteral("task.mp3")}));
    fake().scheduler.advance(1000 + 50 + 1000);
    EXPECT_EQ(events().filter(QStringLiteral("say")), QStringList({say(QStringLiteral("Type k"))}));
    // F6 repeats the recorded instruction.
    fake().scheduler.advance(100);
    // The repeat shows in the events before the clock moves, so it does not go through the delayed
    // judging.
    release(quint64(4294969350ULL));
    EXPECT_EQ(events().filter(QStringLiteral("play")), QStringList({QStringLiteral("play ") + folder + QStringLiteral("task.mp3")}));
    fake().scheduler.advance(2000);
    // The log was not cleared in this test, so this covers the whole run: no key was judged, F6
    // included.
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
}

} // namespace

namespace {

// A recording can exist and still fail once playback has begun. The text must then be spoken and
// the lesson must continue exactly once, not once for the failure and again for the speech.
TEST_F(CharacterPracticeTest, recordingsThatCannotBeDecodedAreSpokenInTheirPlaceAndTheLessonGoesOn)
{
    writeFile(Constants::getSubTaskInstructionsFilePath(), QStringLiteral("type.mp3"));
    writeFile(Constants::getCharacterAudioFilePath(), QStringLiteral("k.mp3"));
    // The files exist, so playback is attempted; the fake then reports a failure for these names.
    fake().audio.unplayable = {QStringLiteral("type.mp3"), QStringLiteral("k.mp3")};
    OtherMasterCharactersTableData k {};
    k.englishCharacter = QStringLiteral("k");
    k.symbol = QStringLiteral("k");
    // The translated character differs from the key, which shows that the fallback speaks the
    // translation and not "k".
    k.translatedCharacter = QString::fromUtf8("क");
    k.translatedAudio = QStringLiteral("k.mp3");
    Constants::otherMasterCharactersTableData = {k};
    subTaskInstructionAudio = QStringLiteral("type.mp3");
    useSingleSubTask(QStringLiteral("k"));
    start();
    // The task's text, then the sub-task's recording, which fails 20 ms after it starts: its text.
    fake().scheduler.advance(300 + 50 + 1000 + 20 + 50 + 1000);
    QStringList seen = events();
    EXPECT_EQ(seen.filter(QStringLiteral("say")), QStringList({say(QStringLiteral("Task 3001")), say(QStringLiteral("Type k"))}));
    EXPECT_TRUE(seen.contains(QStringLiteral("play ") + Constants::getSubTaskInstructionsFilePath() + QStringLiteral("type.mp3")));
    EXPECT_TRUE(log.contains(QStringLiteral("Due to exception accur in playing subtask start timer here")));

    // The key's recording fails after the lesson went on with it: the character is spoken.
    release(keyK);
    // Counted from the release, the judging comes at 100 ms, the failure at 120 ms and the speech
    // at 170 ms; the check is made at 270 ms.
    fake().scheduler.advance(100 + 20 + 50 + 100);
    seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("play ") + Constants::getCharacterAudioFilePath() + QStringLiteral("k.mp3")));
    EXPECT_EQ(seen.filter(QStringLiteral("say")), QStringList({say(QString::fromUtf8("क"), QStringLiteral("0.3"))}));
    // The right dialog keeps its time from the judging: the spoken character does not hold it up,
    // and the lesson moves on once.
    fake().scheduler.advance(1100 - 270);
    EXPECT_TRUE(events().contains(QStringLiteral("dialog right")));
    fake().scheduler.advance(5000);
    seen = events();
    // The one right dialog was already read above, so any found here would be a second run of the
    // same step.
    EXPECT_EQ(seen.count(QStringLiteral("dialog right")), 0) << seen.join(u'\n').toStdString();
    EXPECT_EQ(seen.count(say(QStringLiteral("Good 4001"))), 1) << seen.join(u'\n').toStdString();
    EXPECT_EQ(log.lines().count(QStringLiteral("Exception while playing character audio, falling back to TTS")), 1);
}

// Covers the two success recordings, one of a sub-task and one of the sub-lesson. Each is followed
// by a step that must not get lost when playback fails.
TEST_F(CharacterPracticeTest, successRecordingsThatCannotBeDecodedAreSpokenAndTheLessonMovesOn)
{
    writeFile(Constants::getInfoSuccessAudioFilePath(), QStringLiteral("good.mp3"));
    writeFile(Constants::getPathForInfoSuccessAudioOfSublesson(), QStringLiteral("done.mp3"));
    fake().audio.unplayable = {QStringLiteral("good.mp3"), QStringLiteral("done.mp3")};
    insertTask({.id = QStringLiteral("3201"), .subLessonId = QStringLiteral("1201")});
    insertSubTask({.id = QStringLiteral("4201"), .taskId = QStringLiteral("3201"), .expected = QStringLiteral("k"),
        .infoSuccessAudio = QStringLiteral("good.mp3")});
    insertSubTask({.id = QStringLiteral("4202"), .taskId = QStringLiteral("3201"), .expected = QStringLiteral("l"), .number = 2});
    SubLessonTableData row = subLesson("1201");
    row.infoSuccessAudio = QStringLiteral("done.mp3");
    Constants::subLessonList = {row, subLesson("1202")};
    Constants::currentSubLessonIndex = 0;
    start();
    runInstructions();
    events();
    // The key's sound, the right dialog with its praise, then the success recording, which fails.
    const qint64 rightKeyMs = 100 + 50 + 1000 + 100 + 1000 + 50 + 1000;
    release(keyK);
    fake().scheduler.advance(rightKeyMs + 20 + 50 + 1000 + 50 + 1000);
    QStringList said = events().filter(QStringLiteral("say"));
    // The character and the praise are spoken earlier in the same list, so only the last two lines
    // are compared.
    EXPECT_EQ(said.mid(said.size() - 2), QStringList({say(QStringLiteral("Good 4201")), say(QStringLiteral("Type l"))}));
    release(keyL);
    // Sub-task 4202 has no recording and takes 1,050 ms of speech. The sub-lesson's recording then
    // fails after 20 ms and its text needs another 1,050 ms.
    fake().scheduler.advance(rightKeyMs + 50 + 1000 + 20 + 50 + 1000 + 100);
    const QStringList seen = events();
    said = seen.filter(QStringLiteral("say"));
    EXPECT_EQ(said.mid(said.size() - 2),
        QStringList({say(QStringLiteral("Good 4202")), say(QStringLiteral("Sub-lesson 1201 done"))}));
    EXPECT_TRUE(seen.contains(QStringLiteral("replace WelcomeToSubLEssonScreen"))) << seen.join(u'\n').toStdString();
}

// Runs two lessons one after the other: the first reaches the guidance after two wrong keys, the
// second the reinforcement message.
TEST_F(CharacterPracticeTest, guidanceAndReinforcementRecordingsThatCannotBeDecodedAreSpoken)
{
    writeFile(Constants::getCharacterPositionFilePath(), QStringLiteral("k_position.mp3"));
    writeFile(Constants::getReinforcementAudioPath(), QStringLiteral("last.mp3"));
    fake().audio.unplayable = {QStringLiteral("k_position.mp3"), QStringLiteral("last.mp3")};
    OtherMasterCharactersTableData k {};
    k.englishCharacter = QStringLiteral("k");
    k.symbol = QStringLiteral("k");
    k.position = QStringLiteral("Left of l");
    k.positionAudio = QStringLiteral("k_position.mp3");
    Constants::otherMasterCharactersTableData = {k};
    start();
    runInstructions();
    events();
    for (int wrong = 0; wrong < 2; ++wrong) {
        release(keyL);
        fake().scheduler.advance(100 + 1000 + 50 + 1000 + 10);
    }
    // Guidance 4 s after the second wrong dialog closed: its recording fails, its text is spoken.
    fake().scheduler.advance(4000 + 20 + 50);
    EXPECT_TRUE(events().contains(say(QStringLiteral("Left of l"))));

    // The first controller and its flags have to go before the second lesson starts, or its block
    // and wrong attempts could reach into it.
    controller.reset();
    InputFlags::reset();
    insertTask({.id = QStringLiteral("3203"), .subLessonId = QStringLiteral("1203"), .reinforcement = true});
    insertSubTask({.id = QStringLiteral("4203"), .taskId = QStringLiteral("3203"), .expected = QStringLiteral("k")});
    Constants::subLessonList = {subLesson("1203")};
    Constants::currentSubLessonIndex = 0;
    Constants::reinforcementCount = 1;
    // With one round, the round is the last.
    Constants::initialText = {QStringLiteral("Once more")};
    Constants::finalText = {QStringLiteral("Last time")};
    Constants::finalAudio = {QStringLiteral("last.mp3")};
    start();
    runInstructions();
    events();
    release(keyK);
    fake().scheduler.advance(100 + 50 + 1000 + 100 + 1000 + 50 + 1000 + 50 + 1000 + 20 + 50 + 1000 + 50 + 1000);
    const QStringList said = events().filter(QStringLiteral("say"));
    // "Type k" follows the message directly, so the round repeats the sub-task's instruction but
    // not the task's.
    EXPECT_EQ(said.mid(said.size() - 2), QStringList({say(QStringLiteral("Last time")), say(QStringLiteral("Type k"))}));
}

// The wrong attempts are cleared when the right key is judged, 100 ms after its release, and not
// later when the dialog closes.
TEST_F(CharacterPracticeTest, aRightKeyStartsTheWrongAttemptsAfresh)
{
    start();
    runInstructions();
    release(keyL);
    fake().scheduler.advance(100 + 1000 + 50 + 1000 + 10);
    ASSERT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 1);
    release(keyK);
    fake().scheduler.advance(100);
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 0);
}

// A learner who stays away is prompted a limited number of times. A key release gives the prompts
// back.
TEST_F(CharacterPracticeTest, idlePromptsStopAtTheirCountUntilAKeyIsReleased)
{
    Constants::listOfObjectiveAudio = {};
    start();
    runInstructions();
    events();
    // Each prompt is followed 2 s later by the instructions again, after which the timer starts over.
    const qint64 round = 15'000 + 1000 + 2000 + 300 + 50 + 1000 + 50 + 1000;
    // Four rounds of 20,400 ms are offered, and the number of prompts must still equal the
    // configured count.
    fake().scheduler.advance(4 * round);
    EXPECT_EQ(events().filter(QStringLiteral("\"Press a key\"")).size(), Constants::idleScenarioCount);
    release(keyF3);
    fake().scheduler.advance(round);
    EXPECT_EQ(events().filter(QStringLiteral("\"Press a key\"")).size(), 1);
}

// Only the end of the last sub-lesson marks the lesson as completed; an earlier one is saved with
// 0.
TEST_F(CharacterPracticeTest, theEndOfTheLastSubLessonIsSavedAsTheLessonCompleted)
{
    struct Case {
        int subLessonIndex;
        int lessonCompleted;
    };
    for (const Case& c : {Case {0, 0}, Case {1, 1}}) {
        SCOPED_TRACE(c.subLessonIndex);
        Constants::subLessonList = {subLesson("1099"), subLesson("1098")};
        Constants::currentSubLessonIndex = c.subLessonIndex;
        // The id is taken before the run because the index may have moved to the next sub-lesson
        // by the end.
        const QString id = Constants::subLessonList.at(c.subLessonIndex).serverId;
        start();
        runInstructions();
        controller->playSublessonInstructionAndMoveToNextScreen();
        fake().scheduler.advance(2000);
        QList<int> saved;
        for (const auto& row : db().getProgressOfCurrentUser())
            if (row.sublesson_id == id)
                saved << row.lesson_completed;
        // Comparing whole lists also demands exactly one saved row for the sub-lesson.
        EXPECT_EQ(saved, QList<int> {c.lessonCompleted});
        controller.reset();
    }
}

} // namespace
