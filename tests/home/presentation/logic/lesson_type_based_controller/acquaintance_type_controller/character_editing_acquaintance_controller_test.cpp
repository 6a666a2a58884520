/*
 * Checks the lesson type in which a right arrow key makes no sound while other named keys are
 * played or spoken. Each scenario fills the characters table, starts its own sub-lesson with
 * startWith, releases keys and reads the transcript in fake time. The right dialog comes at one
 * fixed time whatever is heard. Wrong keys are counted toward the human help notice, and practice
 * marks stay as they were.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_editing_acquaintance_controller.h"

#include "acquaintance_lesson_fixture.h"

#include "core/util/input_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;
using Controller = CharacterEditingAcquaintanceController;
using CharacterEditingAcquaintanceTest = AcquaintanceLessonTest<Controller>;

constexpr quint64 backspace = 4294967304ULL;

TEST_F(CharacterEditingAcquaintanceTest, theArrowsAreSilentOtherKeysSoundAndTheRightDialogStepAlwaysBeginsTwoSecondsAfterTheJudging)
{
    struct Case {
        const char* name;
        QString expected;
        quint64 key;
        QString heard;
    };
    writeCharacterRecording(QStringLiteral("bksp.mp3"));
    // Both arrows have something to be heard, a recording for the left and a text for the right.
    // Their silence therefore comes from the controller and not from a lack of sound.
    Constants::otherMasterCharactersTableData = {
        characterRow(QStringLiteral("Left Arrow"), QString::fromUtf8("डावा बाण"), QStringLiteral("bksp.mp3")),
        characterRow(QStringLiteral("Right Arrow"), QString::fromUtf8("उजवा बाण"), QStringLiteral("null")),
        characterRow(QStringLiteral("Backspace"), QString::fromUtf8("बॅकस्पेस"), QStringLiteral("bksp.mp3")),
        characterRow(QStringLiteral("Delete"), QString::fromUtf8("डिलीट"), QStringLiteral("null")),
    };
    const Case cases[] = {
        {"left arrow", QStringLiteral("LeftArrow"), arrowLeft, {}},
        {"right arrow", QStringLiteral("RightArrow"), arrowRight, {}},
        {"recorded", QStringLiteral("Backspace"), backspace, QStringLiteral("play ") + Constants::getCharacterAudioFilePath()},
        {"spoken", QStringLiteral("Delete"), 4294967423ULL, QString::fromUtf8("\"डिलीट\"")},
        // A key without a name in the tables: nothing to hear, the lesson still goes on.
        {"no key name", QStringLiteral("`"), 96, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(QStringLiteral("161") + QString::number(n++), {{c.expected}});
        release(c.key);
        // Judged after 100 ms; the right dialog step 2 s later shows the dialog after its 1 s pause.
        EXPECT_EQ(msUntil(QStringLiteral("dialog right")), 100 + 2000 + 1000);
        const QStringList heard = lines();
        // Collects every trace of a key sound: the recordings' folder, the word shared by both
        // arrow texts, and the Delete text. A silent case must leave this list empty.
        const QStringList keySounds = heard.filter(Constants::getCharacterAudioFilePath())
            + heard.filter(QString::fromUtf8("बाण")) + heard.filter(QString::fromUtf8("डिलीट"));
        if (c.heard.isEmpty())
            EXPECT_TRUE(keySounds.isEmpty()) << heard.join(u'\n').toStdString();
        else
            EXPECT_FALSE(heard.filter(c.heard).isEmpty()) << heard.join(u'\n').toStdString();
        EXPECT_TRUE(InputFlags::isKeyboardBlocked());
        restart();
    }
    // startWith clears the log for each case, so this line can only come from the last one. The
    // case without a key name has to stay at the end of the table.
    EXPECT_TRUE(log.contains(QStringLiteral("Key name is null in showKeySymbolWithSoundOnScreen in charcater_acquaintance_controller")));
}

TEST_F(CharacterEditingAcquaintanceTest, aSpokenKeySoundUsesTheInstructionsLocale)
{
    // Both languages are set before startWith, which inserts the rows and starts the lesson.
    local.setCourseLanguage(QStringLiteral("EN_MR"));
    rowsCourseLanguage = QStringLiteral("EN_MR");
    Constants::otherMasterCharactersTableData
        = {characterRow(QStringLiteral("Backspace"), QStringLiteral("backspace key"), QStringLiteral("null"))};
    startWith(QStringLiteral("1621"), {{QStringLiteral("Backspace")}});
    release(backspace);
    ASSERT_GE(msUntil(QStringLiteral("dialog right")), 0);
    const QStringList heard = lines();
    EXPECT_TRUE(heard.contains(QStringLiteral("say hi-IN 0.5 \"backspace key\""))) << heard.join(u'\n').toStdString();
}

TEST_F(CharacterEditingAcquaintanceTest, wrongKeysCountTowardTheHumanHelpNoticeAndNoPracticeMarksAreAdded)
{
    startWith(QStringLiteral("1631"), {{QStringLiteral("LeftArrow")}});
    const int marks = Constants::practiceMarksObtained;
    // The count rises by one as each wrong key is judged, and the 5000 ms let its dialog run out
    // before the next. The round that reaches humanHelpCount brings the notice.
    for (int attempt = 1; attempt <= Constants::humanHelpCount; ++attempt) {
        release(k);
        advance(100);
        EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, attempt);
        advance(5000);
    }
    EXPECT_TRUE(fake().transcript.contains(QStringLiteral("dialog DownloadingDialog")));
    // The notice has to be closed before the lesson takes a key again; the right arrow then leaves
    // the count at 0.
    fake().dialogs.closeHumanHelpNotice(true);
    advance(1100);
    release(arrowLeft);
    advance(100);
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
    EXPECT_EQ(Constants::practiceMarksObtained, marks);
}

} // namespace
