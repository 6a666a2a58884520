/*
 * Checks how a word navigation acquaintance lesson treats a sub-task that asks for Control
 * differently from one that asks for another key. A test starts a sub-lesson, releases keys and
 * moves the clock, then reads the verdict dialogs, the judgement count and the shared
 * wrong-attempt counter. The kind of sub-task decides which keys are judged and whether wrong ones
 * are counted.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/word_navigation_acquaintance_controller.h"

#include "acquaintance_lesson_fixture.h"

#include "core/util/input_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;
using Controller = WordNavigationAcquaintanceController;
using WordNavigationAcquaintanceTest = AcquaintanceLessonTest<Controller>;

TEST_F(WordNavigationAcquaintanceTest, aControlSubTaskTakesEitherControlKeyUnlessItsInputHasABlankBeforeIt)
{
    struct Case {
        QString expected;
        quint64 key;
        const char* verdict;
    };
    const Case cases[] = {
        {QStringLiteral("control"), controlLeft, "dialog right"},
        {QStringLiteral("Control"), controlRight, "dialog right"},
        {QStringLiteral("CONTROL"), controlLeft, "dialog right"},
        // Judged (the release trims), but read as an ordinary key: "control" is the right Control key.
        {QStringLiteral(" control"), controlRight, "dialog right"},
        {QStringLiteral(" control"), controlLeft, "dialog wrong"},
        // Other sub-tasks read their input in lower case.
        {QStringLiteral("K"), k, "dialog right"},
        {QStringLiteral("RightArrow"), arrowRight, "dialog right"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The key is part of the trace because " control" appears twice, once with each Control
        // key.
        SCOPED_TRACE(c.expected.toStdString() + ' ' + std::to_string(c.key));
        startWith(QStringLiteral("191") + QString::number(n++), {{c.expected}});
        release(c.key);
        advance(100);
        // One judgement 100 ms after the release shows that the key was taken as an answer, before
        // the dialog tells which verdict it got.
        EXPECT_EQ(judgements(), 1);
        EXPECT_GE(msUntil(QString::fromLatin1(c.verdict), 4000), 0) << fake().transcript.lines().join(u'\n').toStdString();
        restart();
    }
}

TEST_F(WordNavigationAcquaintanceTest, onlyAControlSubTaskCountsWrongKeysTowardTheHumanHelpNotice)
{
    // Another sub-task: every wrong key gets the wrong dialog, none is counted, and Control is never judged.
    startWith(QStringLiteral("1921"), {{QStringLiteral("k")}, {QStringLiteral("control")}});
    release(controlLeft);
    // Twice the 100 ms after which other keys are seen judged, so a judgement of Control would
    // have shown by now.
    advance(200);
    EXPECT_EQ(judgements(), 0);
    // Two rounds more than humanHelpCount: had these keys been counted, the notice would have
    // opened on the way.
    for (int attempt = 0; attempt < Constants::humanHelpCount + 2; ++attempt) {
        release(q);
        advance(100);
        EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
        // Lets the wrong dialog run out before the next q, so that each release brings a dialog of
        // its own and the total below matches the rounds.
        advance(5000);
    }
    QStringList heard = lines();
    EXPECT_EQ(heard.count(QStringLiteral("dialog wrong")), Constants::humanHelpCount + 2);
    EXPECT_FALSE(heard.contains(QStringLiteral("dialog DownloadingDialog")));

    // The Control sub-task counts them, up to the notice.
    release(k);
    // The instruction tells that the Control sub-task is up. Wrong keys released earlier would
    // still belong to "k" and go uncounted.
    ASSERT_GE(msUntil(QStringLiteral("\"Type control\""), 20000), 0);
    advance(1200);
    for (int attempt = 1; attempt <= Constants::humanHelpCount; ++attempt) {
        release(q);
        advance(100);
        EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, attempt);
        advance(5000);
    }
    EXPECT_TRUE(fake().dialogs.isHumanHelpNoticeOpen());
    fake().dialogs.closeHumanHelpNotice(true);
    // The keys come back a second after the notice closes, so a release before that would not be
    // judged at once.
    advance(1100);
    release(controlRight);
    advance(100);
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
    EXPECT_GE(msUntil(QStringLiteral("dialog right")), 0);
}

TEST_F(WordNavigationAcquaintanceTest, aDoubleF4LeavesForTheLessonList)
{
    startWith(QStringLiteral("1931"), {{QStringLiteral("k")}});
    release(f4);
    advance(300);
    release(f4);
    // No time is advanced after the second release, so the leaving has to happen within that
    // release, not after a wait.
    EXPECT_FALSE(fake().transcript.lines().filter(QStringLiteral("popUntil")).isEmpty())
        << fake().transcript.lines().join(u'\n').toStdString();
}

} // namespace
