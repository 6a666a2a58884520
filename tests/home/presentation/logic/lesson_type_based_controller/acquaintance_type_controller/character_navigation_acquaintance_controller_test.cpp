/*
 * Checks the lesson type in which arrow keys sound like other keys: recorded, spoken from the
 * characters row, or spoken by key name when there is no row. Each scenario sets the table, starts
 * a sub-lesson with startWith, releases the left arrow and follows the transcript with msUntil.
 * The log is used to see when the idle timer is set. The right dialog keeps one fixed time,
 * whichever way the key is heard.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_navigation_acquaintance_controller.h"

#include "acquaintance_lesson_fixture.h"

#include "core/util/input_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;
using Controller = CharacterNavigationAcquaintanceController;
using CharacterNavigationAcquaintanceTest = AcquaintanceLessonTest<Controller>;

const QString idleTimerSet = QStringLiteral("Idle scenario timer is set once or again");

TEST_F(CharacterNavigationAcquaintanceTest, everyRightKeySoundsTheArrowsIncludedAndTheRightDialogStepBeginsTwoSecondsAfterTheJudging)
{
    struct Case {
        const char* name;
        OtherMasterCharactersTableData row;
        // A complete transcript line, since it is matched as a whole list entry: the locale, rate
        // and quotes count as well.
        QString heard;
    };
    writeCharacterRecording(QStringLiteral("left.mp3"));
    const Case cases[] = {
        {"recorded", characterRow(QStringLiteral("Left Arrow"), QString::fromUtf8("डावा बाण"), QStringLiteral("left.mp3")),
            QStringLiteral("play ") + Constants::getCharacterAudioFilePath() + QStringLiteral("left.mp3")},
        {"spoken", characterRow(QStringLiteral("Left Arrow"), QString::fromUtf8("डावा बाण"), QStringLiteral("null")),
            QString::fromUtf8("say hi-IN 0.5 \"डावा बाण\"")},
        // Without a characters row the key name is spoken.
        {"no row", characterRow(QStringLiteral("Escape"), QString::fromUtf8("एस्केप"), QStringLiteral("null")),
            QStringLiteral("say hi-IN 0.5 \"Left Arrow\"")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Constants::otherMasterCharactersTableData = {c.row};
        startWith(QStringLiteral("171") + QString::number(n++), {{QStringLiteral("LeftArrow")}});
        release(arrowLeft);
        // 3100 ms in each case, so the kind of sound does not move the dialog.
        EXPECT_EQ(msUntil(QStringLiteral("dialog right")), 100 + 2000 + 1000);
        const QStringList heard = lines();
        EXPECT_TRUE(heard.contains(c.heard)) << heard.join(u'\n').toStdString();
        restart();
    }
}

TEST_F(CharacterNavigationAcquaintanceTest, aSpokenKeySoundUsesTheCharactersLocaleWhileTheInstructionsKeepTheirs)
{
    local.setCourseLanguage(QStringLiteral("EN_MR"));
    rowsCourseLanguage = QStringLiteral("EN_MR");
    Constants::otherMasterCharactersTableData
        = {characterRow(QStringLiteral("Left Arrow"), QStringLiteral("left arrow"), QStringLiteral("null"))};
    startWith(QStringLiteral("1721"), {{QStringLiteral("LeftArrow")}, {QStringLiteral("RightArrow")}});
    release(arrowLeft);
    // Waiting for the second instruction puts both utterances into one transcript: the key sound
    // in en-US and the instruction in hi-IN, within the same EN_MR course.
    ASSERT_GE(msUntil(QStringLiteral("\"Type RightArrow\""), 20000), 0);
    const QStringList heard = lines();
    EXPECT_TRUE(heard.contains(QStringLiteral("say en-US 0.5 \"left arrow\""))) << heard.join(u'\n').toStdString();
    EXPECT_TRUE(heard.contains(QStringLiteral("say hi-IN 0.5 \"Type RightArrow\""))) << heard.join(u'\n').toStdString();
}

TEST_F(CharacterNavigationAcquaintanceTest, theAdvanceGoesToTheSuccessTextWithoutSettingTheIdleTimer)
{
    startWith(QStringLiteral("1731"), {{QStringLiteral("LeftArrow")}, {QStringLiteral("RightArrow")}});
    release(arrowLeft);
    ASSERT_GE(msUntil(QStringLiteral("dialog right")), 0);
    // Forgets timer lines written up to the dialog, so the next check covers just the step from
    // the dialog to the success text. The number 417310 is "4", the sub-lesson 1731 and the index
    // 0.
    log.clear();
    // The success text of the sub-task, then the next instruction, which sets the timer.
    ASSERT_GE(msUntil(QStringLiteral("\"Good 417310\"")), 0);
    EXPECT_FALSE(log.contains(idleTimerSet));
    ASSERT_GE(msUntil(QStringLiteral("\"Type RightArrow\"")), 0);
    // The timer is set once the instruction has been spoken, not when it begins, so its speech
    // gets time to end.
    advance(1200);
    EXPECT_TRUE(log.contains(idleTimerSet));
}

} // namespace
