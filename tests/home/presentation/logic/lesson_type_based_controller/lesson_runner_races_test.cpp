// Keys, speech and screens arriving in the middle of the lesson's waits: nothing a lesson waits for
// may be lost, spoken behind another screen, judged twice or left set after the lesson has gone.

#include "home/presentation/logic/lesson_type_based_controller/character_practice_fixture.h"

#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr quint64 keyF1 = 4294969345ULL;
constexpr quint64 keyF8 = 4294969352ULL;

class LessonRacesTest : public CharacterPracticeTest {
protected:
    // A wrong key and its whole wrong dialog ("Try again" spoken): the dialog has closed on return.
    void wrongKeyAndDialog()
    {
        release(keyL);
        fake().scheduler.advance(100 + 1000 + 50 + 1000);
    }
    QStringList spoken(const QStringList& lines) { return lines.filter(QStringLiteral("say ")); }
};

TEST_F(LessonRacesTest, aRightKeyAfterTheSecondWrongOneIsNeverOvertakenByTheGuidance)
{
    // The guidance would be due 4 s after the second wrong dialog; the right key comes before it.
    for (const int afterMs : {300, 3000}) {
        SCOPED_TRACE(afterMs);
        start();
        runInstructions();
        wrongKeyAndDialog();
        wrongKeyAndDialog();
        events();
        fake().scheduler.advance(afterMs);
        release(keyK);
        fake().scheduler.advance(20'000);
        const QStringList seen = events();
        // The character sound of the right key only: no guidance to the key that was already found.
        EXPECT_EQ(seen.count(say(QStringLiteral("k"), QStringLiteral("0.3"))), 1) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.contains(say(QStringLiteral("Type l")))) << seen.join(u'\n').toStdString();
        EXPECT_EQ(CharacterPracticeController::typeCounters().subTaskIndex, 1);
        EXPECT_FALSE(InputFlags::isKeyboardBlocked());
        EXPECT_FALSE(InputFlags::isEvaluationRunning());
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(LessonRacesTest, speechThatCarriesTheLessonCompletesWhenNewerSpeechOvertakesIt)
{
    start();
    runInstructions();
    release(keyK);
    // Into the spoken character sound of the right key, which moves the lesson on.
    fake().scheduler.advance(100 + 50 + 500);
    events();
    controller->playTextToSpeech({}, nullptr, QStringLiteral("something else"));
    fake().scheduler.advance(20'000);
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog right"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(CharacterPracticeController::typeCounters().subTaskIndex, 1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

TEST_F(LessonRacesTest, aKeyIsJudgedOnceAndNeverAsTheKeyReleasedAfterIt)
{
    // A short warning, so the first judgement is over before the F8 release's 2 s would end.
    fake().speech.speechDurationMs = 300;
    start();
    runInstructions();
    log.clear();
    release(keyF8);
    fake().scheduler.advance(50);
    release(keyL);
    fake().scheduler.advance(5000);
    // F8 as itself at L's release, then L in its own turn, once F8's warning has ended.
    EXPECT_EQ(log.lines().filter(QStringLiteral("keycode of user input is")),
        QStringList({QStringLiteral("keycode of expected input is 107 and keycode of user input is ") + QString::number(keyF8),
            QStringLiteral("keycode of expected input is 107 and keycode of user input is 108")}))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines().count(QStringLiteral("work executed")), 2);
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 2);
    EXPECT_EQ(events().count(QStringLiteral("dialog wrong")), 2);
}

TEST_F(LessonRacesTest, nothingOfTheLessonIsHeardBehindTheHelpKeys)
{
    start();
    runInstructions();
    wrongKeyAndDialog();
    wrongKeyAndDialog();
    // The guidance is due 4 s after the second wrong dialog; the help keys open 1 s into the wait.
    fake().scheduler.advance(1000);
    release(keyF1);
    ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
    events();
    fake().scheduler.advance(60'000);
    const QStringList behind = events();
    EXPECT_TRUE(spoken(behind).isEmpty()) << behind.join(u'\n').toStdString();
    EXPECT_TRUE(behind.filter(QStringLiteral("play ")).isEmpty());
}

TEST_F(LessonRacesTest, aLessonThatGoesClearsTheInputFlagsItSet)
{
    struct Case {
        const char* name;
        qint64 afterKeyMs;
    };
    // Judged (both set), and inside the right dialog.
    for (const Case& c : {Case {"judged", 200}, Case {"dialog", 100 + 50 + 1000 + 100 + 1000 + 10}}) {
        SCOPED_TRACE(c.name);
        start();
        runInstructions();
        release(keyK);
        fake().scheduler.advance(c.afterKeyMs);
        ASSERT_TRUE(InputFlags::isKeyboardBlocked());
        ASSERT_TRUE(InputFlags::isEvaluationRunning());
        controller.reset();
        EXPECT_FALSE(InputFlags::isKeyboardBlocked());
        EXPECT_FALSE(InputFlags::isEvaluationRunning());
    }
    // A block set by another screen is not this lesson's to clear.
    elsewhere.blockKeyboard();
    start();
    controller.reset();
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    InputFlags::reset();
}

TEST_F(LessonRacesTest, playersAndSpeechHandlesDoNotPileUpOverTheLesson)
{
    const auto settle = [&] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    const auto rightKey = [&](quint64 key) {
        release(key);
        fake().scheduler.advance(20'000);
        settle();
    };
    start();
    runInstructions();
    rightKey(keyK);
    const int players = fake().audio.existingPlayers();
    const int handles = fake().platform.speech->handleCount();
    rightKey(keyL);
    rightKey(keyK);
    ASSERT_EQ(CharacterPracticeController::typeCounters().taskIndex, 1);
    EXPECT_EQ(fake().audio.existingPlayers(), players);
    EXPECT_LE(fake().platform.speech->handleCount(), handles);
}

} // namespace

// ---------------------------------------------------------------- interruptions in the waits

namespace {

constexpr quint64 keyF2 = 4294969346ULL;
constexpr quint64 keyF6 = 4294969350ULL;
constexpr quint64 keyF10 = 4294969354ULL;

class LessonInterruptionsTest : public LessonRacesTest {
protected:
    QStringList said(const QStringList& lines)
    {
        QStringList texts;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("say ")))
                texts << line.section(u'"', 1, -2);
        return texts;
    }
    // Advances in small steps until the condition holds, at most limitMs.
    bool advanceUntil(const std::function<bool()>& condition, qint64 limitMs = 30'000)
    {
        for (qint64 spent = 0; spent < limitMs; spent += 10) {
            if (condition())
                return true;
            fake().scheduler.advance(10);
        }
        return condition();
    }
    bool showsTask(const char* id) const
    {
        return controller->viewState().task && controller->viewState().task->serverId == QLatin1String(id);
    }
    bool showsSubTask(const char* id) const
    {
        return controller->viewState().subTask && controller->viewState().subTask->serverId == QLatin1String(id)
            && !controller->viewState().showSubTaskInfoSuccess;
    }
    QStringList progressRows()
    {
        QStringList rows;
        for (const auto& row : db().getProgressOfCurrentUser())
            rows << row.sublesson_id;
        return rows;
    }
};

TEST_F(LessonInterruptionsTest, f6DuringASpokenTaskInstructionRepeatsItAndTheSubTaskInstructionFollows)
{
    start();
    // Half way into the spoken "Task 3991".
    fake().scheduler.advance(300 + 50 + 500);
    ASSERT_EQ(said(events()), QStringList {QStringLiteral("Task 3991")});
    release(keyF6);
    fake().scheduler.advance(5000);
    EXPECT_EQ(said(events()), (QStringList {QStringLiteral("Task 3991"), QStringLiteral("Type k")}));
    // Then the lesson waits for a key, with its idle prompt due one interval later.
    fake().scheduler.advance(15'000);
    EXPECT_EQ(said(events()), QStringList {QStringLiteral("Press a key")});
}

TEST_F(LessonInterruptionsTest, theHelpKeysDuringAnInstructionLeadBackIntoTheSameInstructionChain)
{
    struct Case {
        const char* name;
        qint64 afterStartMs;
        QStringList heardAfterReturn;
    };
    const std::vector<Case> cases {
        {"in the 300 ms before the task instruction", 100, {QStringLiteral("Task 3991"), QStringLiteral("Type k")}},
        {"during the task instruction", 300 + 50 + 500, {QStringLiteral("Task 3991"), QStringLiteral("Type k")}},
        {"during the sub-task instruction", 300 + 50 + 1000 + 50 + 500, {QStringLiteral("Type k")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        fake().scheduler.advance(c.afterStartMs);
        events();
        release(keyF1);
        ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
        fake().scheduler.advance(3000);
        EXPECT_TRUE(said(events()).isEmpty()) << "nothing is heard behind the help keys";
        fake().dialogs.returnFromHelpKeys();
        fake().scheduler.advance(6000);
        EXPECT_EQ(said(events()), c.heardAfterReturn);
        fake().scheduler.advance(15'000);
        EXPECT_EQ(said(events()), QStringList {QStringLiteral("Press a key")}) << "the idle timer runs again";
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(LessonInterruptionsTest, aKeyThatJudgesNothingBeforeTheReturnsRepeatLeavesTheInstructionsDue)
{
    // F1 0.3 s into the spoken task instruction, Escape 1.5 s later, and as soon as the keys are
    // back a key the lesson does not judge: the instructions still come 2 s after the return.
    struct Case {
        const char* name;
        quint64 key;
    };
    const std::vector<Case> cases {
        {"the left Control", LogicalKeys::controlLeft},
        {"the right Control", LogicalKeys::controlRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        fake().scheduler.advance(300 + 50 + 300);
        events();
        release(keyF1);
        ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
        fake().scheduler.advance(1500);
        fake().dialogs.returnFromHelpKeys();
        fake().scheduler.advance(1000);
        ASSERT_TRUE(events().contains(QStringLiteral("keyboard handler added")));
        send(KeyEvent {KeyEvent::Type::Down, c.key, 0, {}, false, false});
        // Bounded by the return's own timings: the repeat 2 s after the return, then both instructions.
        fake().scheduler.advance(1000 + 50 + 1000 + 50 + 1000 + 500);
        EXPECT_EQ(said(events()), (QStringList {QStringLiteral("Task 3991"), QStringLiteral("Type k")}));
        // And the lesson judges the next key right.
        release(keyK);
        QStringList afterTheKey;
        EXPECT_TRUE(advanceUntil([&] {
            afterTheKey << events();
            return afterTheKey.contains(QStringLiteral("dialog right"));
        }, 5000)) << afterTheKey.join(u'\n').toStdString();
        controller.reset();
        InputFlags::reset();
        fake().dialogs.closeFeedbackPicture();
    }
}

TEST_F(LessonInterruptionsTest, aKeyJudgedOnceTheKeysAreBackLeavesTheInstructionsTheHelpKeysCutToComeAfterItsDialog)
{
    // F1 0.3 s into the spoken task instruction, Escape 1.5 s later, and as soon as the keys are
    // back (a second before the repeat) a key the lesson judges, wrong: once the wrong dialog has
    // closed, the instructions come again, bounded by the lesson's own timings.
    struct Case {
        const char* name;
        KeyEvent key;
    };
    const std::vector<Case> cases {
        {"a lone Shift", {KeyEvent::Type::Up, LogicalKeys::shiftLeft, 0, {}, false, false}},
        {"a lone Alt", {KeyEvent::Type::Up, LogicalKeys::altLeft, 0, {}, false, false}},
        {"a wrong letter", {KeyEvent::Type::Up, keyL, 0, {}, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        fake().scheduler.advance(300 + 50 + 300);
        release(keyF1);
        ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
        fake().scheduler.advance(1500);
        fake().dialogs.returnFromHelpKeys();
        fake().scheduler.advance(1000);
        events();
        send(c.key);
        // Judged 100 ms later, the dialog 1 s after it with "Try again", then the repeat (2 s after
        // the key, or as soon as the dialog has closed), the 300 ms before the task instruction and
        // both instructions.
        fake().scheduler.advance(100 + 1000 + 1050 + 1000 + 300 + 1050 + 50 + 1000 + 100);
        EXPECT_EQ(said(events()),
            (QStringList {QStringLiteral("Try again"), QStringLiteral("Task 3991"), QStringLiteral("Type k")}));
        fake().scheduler.advance(5000);
        EXPECT_TRUE(said(events()).isEmpty()) << "heard once";
        controller.reset();
        InputFlags::reset();
        fake().dialogs.closeFeedbackPicture();
    }
}

TEST_F(LessonInterruptionsTest, f6InTheWaitBeforeTheIdlePromptsReplayPlaysTheInstructionsOnceAndNothingBesideThem)
{
    // Every instruction recorded: F6 in the 2 s between the idle prompt's end and its replay of the
    // instructions plays them at once, one recording at a time, and the replay adds nothing.
    subTaskInstructionAudio = QStringLiteral("type.mp3");
    const QString folder = Constants::getSubTaskInstructionsFilePath();
    QDir().mkpath(folder);
    QFile file(folder + subTaskInstructionAudio);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sound");
    file.close();
    useSingleSubTask(QStringLiteral("k"));
    for (const qint64 intoTheWaitMs : {qint64(100), qint64(1900)}) {
        SCOPED_TRACE(intoTheWaitMs);
        start();
        runInstructions();
        // The prompt a whole interval later, spoken.
        fake().scheduler.advance(15'000 + 1000);
        ASSERT_TRUE(said(events()).contains(QStringLiteral("Press a key")));
        fake().scheduler.advance(intoTheWaitMs);
        int mostAtOnce = 0;
        fake().scheduler.stepObserver = [&] {
            mostAtOnce = std::max(mostAtOnce, fake().audio.playingPlayers() + (fake().speech.isSpeaking() ? 1 : 0));
        };
        release(LogicalKeys::function(6));
        fake().scheduler.advance(5000);
        fake().scheduler.stepObserver = {};
        const QStringList heard = events().filter(QRegularExpression(QStringLiteral("^(say|play) ")));
        EXPECT_EQ(heard, (QStringList {say(QStringLiteral("Task 3001")), QStringLiteral("play ") + folder + subTaskInstructionAudio}));
        EXPECT_LE(mostAtOnce, 1);
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(LessonInterruptionsTest, aSpokenRepeatStartsTheIdleTimerAgainAtItsEnd)
{
    start();
    runInstructions();
    events();
    release(keyF6);
    fake().scheduler.advance(50 + 1000);
    ASSERT_EQ(said(events()), QStringList {QStringLiteral("Type k")});
    fake().scheduler.advance(15'000);
    EXPECT_EQ(said(events()), QStringList {QStringLiteral("Press a key")});
}

TEST_F(LessonInterruptionsTest, theHelpKeysJustBeforeANewTaskInstructionLeadToThatTask)
{
    start();
    runInstructions();
    release(keyK);
    ASSERT_TRUE(advanceUntil([&] { return showsSubTask("4992"); }));
    fake().scheduler.advance(2000);
    release(keyL);
    ASSERT_TRUE(advanceUntil([&] { return showsTask("3992"); }));
    // Inside the 300 ms before "Task 3992".
    fake().scheduler.advance(100);
    events();
    release(keyF1);
    ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
    fake().dialogs.returnFromHelpKeys();
    fake().scheduler.advance(6000);
    EXPECT_EQ(said(events()), (QStringList {QStringLiteral("Task 3992"), QStringLiteral("Type k")}));
}

TEST_F(LessonInterruptionsTest, theKeysComeBackAfterTheHumanHelpNoticeEvenWhenTheGamesListOpensInTheSecondAfterIt)
{
    start();
    runInstructions();
    wrongKeyAndDialog();
    wrongKeyAndDialog();
    release(keyL);
    ASSERT_TRUE(advanceUntil([&] { return fake().dialogs.isHumanHelpNoticeOpen(); }, 5000));
    fake().dialogs.closeHumanHelpNotice(true);
    // F10 twice within the second the keys stay blocked: the games list opens once, as soon as
    // the keys are back.
    events();
    release(keyF10);
    fake().scheduler.advance(200);
    release(keyF10);
    EXPECT_TRUE(events().filter(QStringLiteral("push")).isEmpty());
    fake().scheduler.advance(1000);
    ASSERT_EQ(events().filter(QStringLiteral("push")),
        QStringList {QStringLiteral("push ") + ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName});
    fake().scheduler.advance(3000);
    fake().navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
    fake().scheduler.advance(5000);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    events();
    release(keyK);
    fake().scheduler.advance(100 + 50 + 1000 + 100 + 1000 + 50);
    EXPECT_TRUE(events().contains(QStringLiteral("dialog right"))) << "the right key is judged";
}

TEST_F(LessonInterruptionsTest, shortcutKeysDuringTheSpokenMessageOfAnOpenDialogLeaveItHeardAndActOnceItHasClosed)
{
    struct Case {
        const char* name;
        bool rightAnswer;
        quint64 key;
        bool shift;
        QString navigation;
    };
    const QString skipped = QStringLiteral("popUntil ") + RouteNames::lessonList;
    const std::vector<Case> cases {
        {"Shift+F2 during the spoken praise of the right dialog", true, keyF2, true, skipped},
        {"F1 during the spoken warning of the wrong dialog", false, keyF1, false, QStringLiteral("push KeyStrokesScreen")},
        {"F10 during the spoken warning of the wrong dialog", false, keyF10, false,
            QStringLiteral("push ") + ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName},
        {"Shift+F2 during the spoken warning of the wrong dialog", false, keyF2, true, skipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Constants::navigationState = NavigationState::before_f10_f11;
        start();
        runInstructions();
        release(c.rightAnswer ? keyK : keyL);
        const QString dialog = c.rightAnswer ? QStringLiteral("dialog right") : QStringLiteral("dialog wrong");
        ASSERT_TRUE(advanceUntil([&] { return fake().transcript.lines().contains(dialog); }, 5000));
        // Into the spoken message.
        fake().scheduler.advance(50 + 300);
        events();
        log.clear();
        release(c.key, c.shift);
        fake().scheduler.advance(100);
        QStringList seen = events();
        EXPECT_TRUE(seen.filter(QRegularExpression(QStringLiteral("^(close dialog|push|replace|popUntil)"))).isEmpty())
            << "the message is heard to its end: " << seen.join(u'\n').toStdString();
        fake().scheduler.advance(5000);
        seen += events();
        const qsizetype closed = seen.indexOf(QStringLiteral("close ") + dialog);
        ASSERT_GE(closed, 0) << seen.join(u'\n').toStdString();
        EXPECT_EQ(seen.filter(QRegularExpression(QStringLiteral("^(push|replace|popUntil)"))), QStringList {c.navigation})
            << seen.join(u'\n').toStdString();
        EXPECT_GT(seen.indexOf(c.navigation), closed);
        EXPECT_FALSE(log.contains(QStringLiteral("work executed"))) << "the key is not judged";
        controller.reset();
        fake().dialogs.returnFromHelpKeys();
        InputFlags::reset();
        fake().transcript.clear();
    }
}

TEST_F(LessonInterruptionsTest, aKeyReleasedInTheLastMomentsOfARecordedSuccessMessageIsNotJudgedAgainstTheNextSubTask)
{
    const QString success = writeFile(Constants::getInfoSuccessAudioFilePath(), QStringLiteral("good.mp3"));
    db().customStatement(QStringLiteral("UPDATE sub_task_table SET info_success_audio = ?"), {QStringLiteral("good.mp3")});
    start();
    runInstructions();
    release(keyK);
    ASSERT_TRUE(advanceUntil([&] { return fake().transcript.lines().contains(QStringLiteral("play ") + success); }));
    // 950 ms into the one-second message the keys are still blocked.
    fake().scheduler.advance(950);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    log.clear();
    release(keyK);
    fake().scheduler.advance(3000);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 0);
    EXPECT_TRUE(showsSubTask("4992"));
}

} // namespace
