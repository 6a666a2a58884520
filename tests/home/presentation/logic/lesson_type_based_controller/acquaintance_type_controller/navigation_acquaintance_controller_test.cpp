/*
 * Plays a navigation acquaintance lesson against fakes: a test starts a sub-lesson with its
 * expected inputs, releases keys, moves the clock, and reads the outcome from the transcript, the
 * judgement count or the wrong-attempt counter. The tests move the time themselves with advance
 * and msUntil, so waits can be checked in exact milliseconds. They cover how the expected input is
 * read, when dialogs open and close, how F4 is treated and when the human-help notice returns.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/navigation_acquaintance_controller.h"

#include "acquaintance_lesson_fixture.h"

#include "core/util/input_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;
using Controller = NavigationAcquaintanceController;
using NavigationAcquaintanceTest = AcquaintanceLessonTest<Controller>;

TEST_F(NavigationAcquaintanceTest, theExpectedInputIsLookedUpAsStoredThenAsATrimmedLowerCaseKeyName)
{
    struct Case {
        QString expected;
        quint64 key;
        const char* verdict;
    };
    const Case cases[] = {
        {QStringLiteral("k"), k, "dialog right"},
        // A blank before it: no character as stored, and "k" is no key name.
        {QStringLiteral(" k"), k, "dialog wrong"},
        // Letter case kept: "K" is the shifted k.
        {QStringLiteral("K"), k, "dialog wrong"},
        // No character as stored, but "enter" is a key name.
        {QStringLiteral("Enter "), enter, "dialog right"},
        {QStringLiteral("LeftArrow"), arrowLeft, "dialog right"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The counter gives each case a sub-lesson id of its own, 1810 to 1814.
        startWith(QStringLiteral("181") + QString::number(n++), {{c.expected}});
        release(c.key);
        EXPECT_GE(msUntil(QString::fromLatin1(c.verdict), 4000), 0) << fake().transcript.lines().join(u'\n').toStdString();
        restart();
    }
}

TEST_F(NavigationAcquaintanceTest, aMessageWithoutARecordingClosesItsDialogAsItsSpeechStarts)
{
    startWith(QStringLiteral("1821"), {{QStringLiteral("k")}, {QStringLiteral("l")}});
    // The right dialog is due 3100 ms after this release: 100 to the judging, 2000 to the dialog
    // step and 1000 of pause.
    release(k);
    // The dialog and its closing come together.
    ASSERT_EQ(msUntil(QStringLiteral("dialog right")), 100 + 2000 + 1000);
    QStringList heard = lines();
    EXPECT_TRUE(heard.contains(QStringLiteral("close dialog right"))) << heard.join(u'\n').toStdString();
    // Gives the lesson time to go on after the right answer. q matches neither expected input, so
    // its verdict is wrong whichever sub-task is up.
    advance(3000);
    release(q);
    ASSERT_GE(msUntil(QStringLiteral("dialog wrong")), 0);
    heard = lines();
    EXPECT_TRUE(heard.contains(QStringLiteral("close dialog wrong"))) << heard.join(u'\n').toStdString();
}

TEST_F(NavigationAcquaintanceTest, theKeysAreFreeAtTheStartAndADoubleF4NeitherLeavesNorIsJudged)
{
    // Blocked beforehand, so that the check after the start shows the start itself freeing the
    // keys.
    elsewhere.blockKeyboard();
    startWith(QStringLiteral("1831"), {{QStringLiteral("F4")}});
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    release(f4);
    advance(300);
    release(f4);
    advance(3000);
    const QStringList heard = lines();
    for (const char* line : {"popUntil", "replace", "dialog"})
        EXPECT_TRUE(heard.filter(QString::fromLatin1(line)).isEmpty()) << line << '\n' << heard.join(u'\n').toStdString();
    EXPECT_EQ(judgements(), 0);
    // A single F4 is an answer, 2 s after its release.
    advance(1000);
    release(f4);
    // Nothing may be judged at 1990 ms and one judgement must be there at 2000, which pins the
    // wait to within 10 ms.
    advance(1990);
    EXPECT_EQ(judgements(), 0);
    advance(10);
    EXPECT_EQ(judgements(), 1);
    EXPECT_GE(msUntil(QStringLiteral("dialog right")), 0);
}

TEST_F(NavigationAcquaintanceTest, wrongKeysBringTheHumanHelpNoticeAgainUntilTheRightKey)
{
    startWith(QStringLiteral("1841"), {{QStringLiteral("k")}});
    // One round more than the notice needs: the count goes on past humanHelpCount after the notice
    // has closed, and the next wrong key opens it again.
    for (int attempt = 1; attempt <= Constants::humanHelpCount + 1; ++attempt) {
        release(q);
        advance(100);
        EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, attempt);
        if (attempt >= Constants::humanHelpCount) {
            EXPECT_TRUE(fake().dialogs.isHumanHelpNoticeOpen()) << attempt;
            fake().dialogs.closeHumanHelpNotice(true);
            // The keys come back after 1 s; the same key again is no double press.
            advance(1600);
        } else {
            advance(5000);
        }
    }
    release(k);
    advance(100);
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
}

} // namespace
