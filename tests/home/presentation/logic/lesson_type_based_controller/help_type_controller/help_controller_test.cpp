/*
 * Checks a help lesson, in which keys that are shortcuts elsewhere count as answers. Tests start a
 * sub-lesson with an expected key and a keystrokes count, release keys, move the clock and read
 * dialogs, judgements and screen changes from the fakes. The verdict depends on both the key and
 * how often it was pressed, so the timing of a second press matters. The last tests cover when the
 * first instruction is said and what is saved at the end.
 */
#include "home/presentation/logic/lesson_type_based_controller/help_type_controller/help_controller.h"

#include "../acquaintance_type_controller/acquaintance_lesson_fixture.h"

#include "core/util/input_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;
using Controller = HelpController;
using HelpLessonTest = AcquaintanceLessonTest<Controller>;

TEST_F(HelpLessonTest, thePressCountIsComparedWithTheKeystrokesCountAndARightKeyBringsTheRightDialogTwoSecondsLater)
{
    struct Case {
        const char* name;
        QString expected;
        QString keystrokesCount;
        quint64 key;
        bool twice;
        // Time from a single release to its judging. It is left out of the sum for a double press,
        // which is judged on the second release.
        qint64 judgedAfterMs;
        bool right;
    };
    const Case cases[] = {
        {"single F1", QStringLiteral("F1"), QStringLiteral("1"), f1, false, 100, true},
        {"F1 once, twice asked", QStringLiteral("F1"), QStringLiteral("2"), f1, false, 100, false},
        // F4 waits 2 s for a second press.
        {"single F4", QStringLiteral("F4"), QStringLiteral("1"), f4, false, 2000, true},
        {"F4 once, twice asked", QStringLiteral("F4"), QStringLiteral("2"), f4, false, 2000, false},
        // A double press is judged at once, with two presses.
        {"double F4", QStringLiteral("F4"), QStringLiteral("2"), f4, true, 300, true},
        {"F4 twice, once asked", QStringLiteral("F4"), QStringLiteral("1"), f4, true, 300, false},
        {"double F8", QStringLiteral("F8"), QStringLiteral("2"), f8, true, 300, true},
        // F10 is an answer too, not the games list.
        {"single F10", QStringLiteral("F10"), QStringLiteral("1"), f10, false, 2000, true},
        // No count to compare: the key alone decides.
        {"no count", QStringLiteral("F4"), QString(), f4, true, 300, true},
        {"wrong key", QStringLiteral("F1"), QStringLiteral("1"), k, false, 100, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids run from 2010 to 2019. The number is appended as text, so an eleventh case would get
        // 20110 and still not meet the 2021 used below.
        startWith(QStringLiteral("201") + QString::number(n++), {{.expected = c.expected, .keystrokesCount = c.keystrokesCount}});
        release(c.key);
        if (c.twice) {
            // Well inside the 2 s that F4 waits, so the second release makes a double press.
            advance(300);
            release(c.key);
        }
        // The right dialog step 2 s after the judging and the dialog after its 1 s pause; the wrong
        // dialog after its 1 s pause.
        const qint64 dialogAfterMs = (c.twice ? 0 : c.judgedAfterMs) + (c.right ? 2000 + 1000 : 1000);
        // Counted from the last release. A right single F4 takes 2000 + 2000 + 1000 = 5000 ms, a
        // right double F8 0 + 3000 = 3000, and the wrong k 100 + 1000 = 1100.
        EXPECT_EQ(msUntil(QString::fromLatin1(c.right ? "dialog right" : "dialog wrong")), dialogAfterMs)
            << fake().transcript.lines().join(u'\n').toStdString();
        EXPECT_FALSE(fake().dialogs.areHelpKeysOpen());
        restart();
    }
}

TEST_F(HelpLessonTest, theShortcutKeysAreAnswersOnlyShiftF2SkipsAndWrongAnswersAreNeverCounted)
{
    startWith(QStringLiteral("2021"), {{.expected = QStringLiteral("F6"), .keystrokesCount = QStringLiteral("1")}});
    for (const quint64 key : {f1, f3, controlLeft}) {
        SCOPED_TRACE(key);
        // The count adds up over the loop, so each key is checked by the difference it makes.
        const int before = judgements();
        release(key);
        advance(100);
        EXPECT_EQ(judgements(), before + 1);
        // Lets the wrong dialog close before the next key, which gives the three separate dialogs
        // counted below.
        advance(5000);
    }
    EXPECT_FALSE(fake().dialogs.areHelpKeysOpen());
    // Three wrong answers bring this notice in the character practice. Here they leave the counter
    // at 0, so it stays shut.
    EXPECT_FALSE(fake().dialogs.isHumanHelpNoticeOpen());
    EXPECT_EQ(fake().transcript.lines().count(QStringLiteral("dialog wrong")), 3);
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
    release(f6);
    EXPECT_GE(msUntil(QStringLiteral("dialog right")), 0);
    restart();

    startWith(QStringLiteral("2022"), {{.expected = QStringLiteral("F1"), .keystrokesCount = QStringLiteral("1")}});
    releaseShifted(f2);
    // The skip replaces the screen within this time, and no judgement is made on the way.
    advance(2500);
    EXPECT_EQ(judgements(), 0);
    EXPECT_TRUE(fake().transcript.contains(QStringLiteral("replace WelcomeToSubLEssonScreen")))
        << fake().transcript.lines().join(u'\n').toStdString();
}

TEST_F(HelpLessonTest, theTaskInstructionStartsAtOnce)
{
    insertTask({.id = QStringLiteral("32031"), .subLessonId = QStringLiteral("2031")});
    insertSubTask({.id = QStringLiteral("420310"), .taskId = QStringLiteral("32031"), .expected = QStringLiteral("F1")});
    Constants::subLessonList = {subLesson(QStringLiteral("2031"))};
    start();
    // Measured from start() itself: the instruction is due after 50 ms, without the further 300 ms
    // that the character practice waits first.
    EXPECT_EQ(msUntil(QStringLiteral("\"Task 32031\"")), 50);
}

TEST_F(HelpLessonTest, theLastSubLessonIsSavedWithTheLessonNotCompleted)
{
    // Set before the lesson starts, so that 2041 runs as the last sub-lesson.
    lastSubLesson = true;
    startWith(QStringLiteral("2041"), {{.expected = QStringLiteral("F1"), .keystrokesCount = QStringLiteral("1")}});
    release(f1);
    ASSERT_GE(msUntil(QStringLiteral("\"Sub-lesson 2041 done\""), 20000), 0);
    // The saving is checked only after the closing words have begun and a further 3 s have passed.
    advance(3000);
    // The whole list is compared, so a second saved entry would fail the test as well as a
    // completed lesson.
    EXPECT_EQ(progressOf(QStringLiteral("2041")), QStringList({QStringLiteral("completed 0")}));
}

} // namespace
