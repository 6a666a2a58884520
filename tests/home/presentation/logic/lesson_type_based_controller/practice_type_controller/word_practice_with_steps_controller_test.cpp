#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_with_steps_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_fixture.h"

namespace {

class WordPracticeWithStepsTest : public WordLessonTest<WordPracticeWithStepsController> {
protected:
    WordPracticeWithStepsTest() { useCourse(QStringLiteral("EN_MR")); }

    static SubTaskTableData step(const QString& expectedInput, const QString& keystrokesCount)
    {
        SubTaskTableData row;
        row.expectedInput = expectedInput;
        row.keystrokesCount = keystrokesCount;
        return row;
    }
};

TEST_F(WordPracticeWithStepsTest, aStepAsksForOneKeyOnlyWhenItIsOneKeystrokeOfAKeyName)
{
    struct Case {
        const char* expected;
        const char* keystrokes;
        bool nonCharacter;
    };
    const Case cases[] = {
        {"Tab", "1", true},
        {"tab", "1", true},
        {"RightArrow", "1", true},
        {"rightarrow", "1", true},
        {"F4", "1", true},
        {"CAPS LOCK", "1", true},
        // Only "LeftArrow" is a key name; "CAPS LOCK" and "caps lock" are, "Caps Lock" is not.
        {"leftarrow", "1", false},
        {"Caps Lock", "1", false},
        // The expected input is taken as it is stored.
        {" Tab", "1", false},
        {"Tab", "2", false},
        {"Tab", "null", false},
        {"cat", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " / " + c.keystrokes);
        EXPECT_EQ(WordPracticeWithStepsController::checkSubtaskIsNonCharacter(
                      step(QString::fromLatin1(c.expected), QString::fromLatin1(c.keystrokes))),
            c.nonCharacter);
    }
    // The German course is decided by the same table.
    useCourse(QStringLiteral("DE"));
    EXPECT_TRUE(WordPracticeWithStepsController::checkSubtaskIsNonCharacter(step(QStringLiteral("Tab"), QStringLiteral("1"))));
    EXPECT_FALSE(WordPracticeWithStepsController::checkSubtaskIsNonCharacter(step(QStringLiteral("leftarrow"), QStringLiteral("1"))));
}

TEST_F(WordPracticeWithStepsTest, aKeyStepHidesTheFieldAndJudgesItsKeyWhileAWordStepWaitsForEnter)
{
    addTask("3981", 1, QString());
    // The first step asks for Tab: its kind is decided when it is shown, as every later step's.
    addStep("3981", {.expected = QStringLiteral("Tab")});
    addStep("3981", {.expected = QStringLiteral("cat"), .keystrokes = QStringLiteral("3")});
    addStep("3981", {.expected = QStringLiteral("Enter")});
    start();
    EXPECT_FALSE(controller->isCharacterStep());
    EXPECT_FALSE(controller->isAnswerFieldShown());
    runInstructions();
    said();

    // Tab beeps, and 100 ms after its release it is the answer.
    log.clear();
    press(LogicalKeys::tab);
    advance(99);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    advance(1);
    EXPECT_TRUE(log.contains(QStringLiteral("work executed")));
    advance(210);
    EXPECT_TRUE(events().contains(beep));
    EXPECT_EQ(judgementAfter(1000), QStringLiteral("right"));
    advance(10'000);
    EXPECT_TRUE(said().contains(QStringLiteral("Press cat")));
    EXPECT_EQ(WordPracticeWithStepsController::typeCounters().subTaskIndex, 1);

    // A word step: the field is back, a letter is not an answer, Enter is.
    EXPECT_TRUE(controller->isCharacterStep());
    EXPECT_TRUE(controller->isAnswerFieldShown());
    type(u'c');
    EXPECT_EQ(judgementAfter(2500), QStringLiteral("none"));
    typeWord(QStringLiteral("at"));
    EXPECT_EQ(judgement(), QStringLiteral("right"));
    advance(10'000);

    // A key step again: Enter on it is judged like any key, here the one it asks for.
    EXPECT_FALSE(controller->isAnswerFieldShown());
    EXPECT_EQ(judgement(), QStringLiteral("right"));
}

TEST_F(WordPracticeWithStepsTest, onAKeyStepEveryJudgedReleaseIsAnAttemptAndATypedLetterIsEmptied)
{
    addTask("3981", 1, QString());
    addStep("3981", {.expected = QStringLiteral("Tab")});
    start();
    runInstructions();
    events();
    // A letter goes into the hidden field and is spoken; its release is a wrong answer.
    type(u'x');
    EXPECT_EQ(field().text(), QStringLiteral("x"));
    EXPECT_EQ(judgementAfter(100 + 1000 + 10), QStringLiteral("wrong"));
    advance(3000);
    EXPECT_EQ(field().text(), QString());
    EXPECT_TRUE(field().typedCharacters().isEmpty());
    // A single F4 is judged 2 s after its release.
    press(LogicalKeys::function(4));
    EXPECT_EQ(judgementAfter(1999), QStringLiteral("none"));
    EXPECT_EQ(judgementAfter(1 + 1000 + 10), QStringLiteral("wrong"));
    advance(3000);
    // F3 and F6 are never judged; the third wrong key calls for help.
    for (const int f : {3, 6}) {
        press(LogicalKeys::function(f));
        advance(5000);
    }
    EXPECT_EQ(WordPracticeWithStepsController::typeCounters().wrongAttemptCount, 2);
    press(LogicalKeys::arrowDown);
    advance(100);
    EXPECT_TRUE(fake().dialogs.isHumanHelpNoticeOpen());
}

TEST_F(WordPracticeWithStepsTest, theFieldShowsWhileTheSuccessMessageRunsAndGoesWithTheNextKeyStep)
{
    addTask("3981", 1, QString());
    addStep("3981", {.expected = QStringLiteral("Tab")});
    addStep("3981", {.expected = QStringLiteral("Enter")});
    start();
    runInstructions();
    EXPECT_FALSE(controller->isAnswerFieldShown());
    press(LogicalKeys::tab);
    // Judged, praised: the success message is being spoken.
    advance(100 + 1000 + 1050 + 500);
    EXPECT_TRUE(controller->isAnswerFieldShown());
    advance(1000);
    EXPECT_FALSE(controller->isAnswerFieldShown());
    EXPECT_EQ(controller->viewState().subTask->expectedInput, QStringLiteral("Enter"));
}

} // namespace
