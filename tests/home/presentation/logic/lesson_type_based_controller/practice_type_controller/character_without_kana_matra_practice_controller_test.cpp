#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_without_kana_matra_practice_controller.h"

#include "practice_lesson_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace practice_keys;
using Controller = CharacterWithoutKanaMatraPracticeController;

// Sub-lesson 1199: task 3191 with sub-tasks "Enter" (4191) and "k" (4192); task 3192, reinforcing,
// with "BackSlash" (4193).
class CharacterWithoutKanaMatraPracticeTest : public PracticeLessonTest<Controller> {
protected:
    CharacterWithoutKanaMatraPracticeTest()
    {
        addTask(QStringLiteral("3191"), QStringLiteral("1199"), 1);
        addSubTask(QStringLiteral("4191"), QStringLiteral("3191"), QStringLiteral("Enter"), 1);
        addSubTask(QStringLiteral("4192"), QStringLiteral("3191"), QStringLiteral("k"), 2);
        addTask(QStringLiteral("3192"), QStringLiteral("1199"), 2, true);
        addSubTask(QStringLiteral("4193"), QStringLiteral("3192"), QStringLiteral("BackSlash"), 3);
        Constants::subLessonList = {subLesson(QStringLiteral("1199")), subLesson(QStringLiteral("1198"))};
    }

    // Every view state published from now on, as "<sub-task> <family or ->" and its success or
    // reinforcement flags.
    void recordStates()
    {
        QObject::connect(controller.get(), &LessonRunner::viewStateChanged, controller.get(), [this] {
            const CharacterWithoutKanaMatraPracticeViewState& state = controller->viewState();
            QString line = (state.subTask ? state.subTask->serverId : QStringLiteral("none")) + u' '
                + state.fontFamily.value_or(QStringLiteral("-"));
            if (state.showReinforcementText)
                line += QStringLiteral(" round");
            if (state.showSubTaskInfoSuccess)
                line += QStringLiteral(" success");
            if (state.showSubLessonInfoSuccess)
                line += QStringLiteral(" end");
            states << line;
        });
    }
    // A key released, judged, praised and followed to the next sub-task's instruction.
    void answer(quint64 key)
    {
        release(key);
        advance(9000);
    }

    QStringList states;
};

TEST_F(CharacterWithoutKanaMatraPracticeTest, theFontFamilyComesAfterEachNewSubTaskAndGoesWithEverySuccessText)
{
    Constants::reinforcementCount = 1;
    Constants::initialText = {QStringLiteral("Once more")};
    Constants::finalText = {QStringLiteral("Last time")};
    start();
    // Straight after the first sub-task was published, before its instructions start.
    ASSERT_TRUE(controller->viewState().subTask);
    EXPECT_EQ(controller->viewState().fontFamily, QStringLiteral("SpecialKey"));
    EXPECT_TRUE(controller->viewState().task);
    recordStates();
    advance(3000);
    answer(enter);
    answer(k);
    answer(backslash);
    answer(backslash);
    advance(5000);
    EXPECT_EQ(states, QStringList({
                          QStringLiteral("4191 - success"), QStringLiteral("4192 -"), QStringLiteral("4192 all"),
                          QStringLiteral("4192 - success"), QStringLiteral("4193 -"), QStringLiteral("4193 SpecialKey"),
                          QStringLiteral("4193 - success"), QStringLiteral("4193 - round"),
                          QStringLiteral("4193 SpecialKey round"),
                          QStringLiteral("4193 - round success"), QStringLiteral("4193 - round success end"),
                      }));
    EXPECT_TRUE(heard().contains(QStringLiteral("replace WelcomeToSubLEssonScreen")));
}

TEST_F(CharacterWithoutKanaMatraPracticeTest, theCharacterSoundIsTheTranslatedCharacterOrElseTheKeyName)
{
    struct Case {
        const char* translatedCharacter;
        const char* spoken;
    };
    for (const Case& c : {Case {"\u0915", "\u0915"}, Case {"", "k"}}) {
        SCOPED_TRACE(c.spoken);
        OtherMasterCharactersTableData row;
        row.englishCharacter = QStringLiteral("k");
        row.translatedCharacter = QString::fromUtf8(c.translatedCharacter);
        row.translatedAudio = QStringLiteral("null");
        Constants::otherMasterCharactersTableData = {row};
        start();
        advance(3000);
        heard();
        controller->playCharacterSoundPressedByUser(QStringLiteral("107"), [] {});
        advance(200);
        EXPECT_EQ(heard(), QStringList({QString::fromUtf8(c.spoken)}));
        controller.reset();
    }
    Constants::otherMasterCharactersTableData.clear();
}

TEST_F(CharacterWithoutKanaMatraPracticeTest, theFamilyIsChosenByAnExactLookupOfTheTrimmedInput)
{
    struct Case {
        const char* expectedInput;
        const char* language;
        const char* family;
    };
    const Case cases[] = {
        {"Enter", "mr", "SpecialKey"},
        {" F1 ", "mr", "SpecialKey"},
        {"Space", "mr", "SpecialKey"},
        {"BackSlash", "en", "SpecialKey"},
        {"k", "mr", "all"},
        {"5", "en", "all"},
        {"\u0915", "mr", "all"},
        // Known only in another letter case, or not at all: plain, although the judging accepts "ENTER".
        {"ENTER", "mr", "all"},
        {"no such key", "mr", "all"},
        // The German table gives special keys their logical codes too.
        {"Enter", "de", "SpecialKey"},
        {"a", "de", "all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedInput);
        EXPECT_EQ(Controller::fontFamilyFor(QString::fromUtf8(c.expectedInput), QString::fromLatin1(c.language)),
            QString::fromLatin1(c.family));
    }
}

TEST_F(CharacterWithoutKanaMatraPracticeTest, wrongKeysBringOnlyTheWrongDialogUntilHumanHelpNeverPositionGuidance)
{
    Constants::positionGuidanceCount = 1;
    start();
    advance(3000);
    heard();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        release(l);
        // The wrong dialog with its spoken warning, then the 4 s after which guidance would come.
        advance(100 + 1000 + 50 + 1000 + 10 + 4000 + 1500);
    }
    EXPECT_EQ(heard(), QStringList({QStringLiteral("dialog wrong"), QStringLiteral("Try again"),
                           QStringLiteral("close dialog wrong"), QStringLiteral("dialog wrong"),
                           QStringLiteral("Try again"), QStringLiteral("close dialog wrong")}));
    // The third opens the too-many-attempts notice, said as it opens.
    release(l);
    advance(100);
    EXPECT_EQ(heard(), QStringList({QStringLiteral("dialog DownloadingDialog"), Dialogs::humanHelpNoticeText}));
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 3);
}

TEST_F(CharacterWithoutKanaMatraPracticeTest, anUnplayableFeedbackFileKeepsTheDialogUntilItsMessageIsSpoken)
{
    struct Case {
        QStringList messages;
        // From the opening of the dialog.
        qint64 openForMs;
        QStringList heardWhileOpen;
    };
    // Spoken as the dialog opens (it carries the lesson, and nothing heard was cut for it) and for
    // 1 s; without a message only the 5 s limit closes it.
    const Case cases[] = {
        {{QStringLiteral("Try again")}, 1000, {QStringLiteral("dialog wrong"), QStringLiteral("Try again")}},
        {{}, 5000, {QStringLiteral("dialog wrong")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openForMs);
        Constants::listOfWarningMsg = c.messages;
        Constants::listOfWarningAudio = {QStringLiteral("missing.mp3")};
        start();
        advance(3000);
        heard();
        release(l);
        // Judged after 100 ms, the dialog 1 s later.
        advance(100 + 1000 + c.openForMs - 10);
        EXPECT_EQ(heard(), c.heardWhileOpen);
        EXPECT_FALSE(fake().dialogs.feedbackPicture().isEmpty());
        EXPECT_TRUE(InputFlags::isKeyboardBlocked());
        advance(10);
        EXPECT_EQ(heard(), QStringList({QStringLiteral("close dialog wrong")}));
        EXPECT_FALSE(InputFlags::isKeyboardBlocked());
        controller.reset();
    }
}

} // namespace
