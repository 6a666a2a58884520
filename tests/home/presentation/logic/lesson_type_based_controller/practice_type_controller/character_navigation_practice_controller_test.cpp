#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_navigation_practice_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_fixture.h"

namespace {

const QString rightArrow = QStringLiteral("RightArrow");

class CharacterNavigationPracticeTest : public FieldPracticeTest<CharacterNavigationPracticeController> {
protected:
    // Task 3991 holds "कि ष" and asks for Right from 0, 2 and 3; task 3992 holds "ab" and asks
    // for Left from 0.
    void twoTasks()
    {
        addTask("3991", 1, line);
        addSubTask("3991", rightArrow, 0);
        addSubTask("3991", rightArrow, 2);
        addSubTask("3991", rightArrow, 3);
        addTask("3992", 2, QStringLiteral("ab"));
        addSubTask("3992", QStringLiteral("LeftArrow"), 0);
    }

    const QString line = ka + signI + QStringLiteral(" ") + ssa;
};

TEST_F(CharacterNavigationPracticeTest, textAndCursorArePlacedBeforeTheTaskInstruction)
{
    addTask("3991", 1, line);
    addSubTask("3991", rightArrow, 3);
    start();
    // Whatever happens next, the field is in place as soon as the first sub-task is shown.
    EXPECT_EQ(field().text(), line);
    EXPECT_EQ(field().selection(), Selection::collapsed(3));
    EXPECT_TRUE(events().isEmpty());
    fake().scheduler.advance(300 + 60);
    EXPECT_EQ(events(), QStringList({say(QStringLiteral("Task 3991"))}));
}

TEST_F(CharacterNavigationPracticeTest, rightArrowsSpeakWhatFollowsTheCursorOrBeepAtTheEnd)
{
    twoTasks();
    start();
    runInstructions();
    events();
    const struct {
        Selection cursor;
        QString heard;
    } steps[] = {
        {Selection::collapsed(2), say(QStringLiteral("space"))},
        {Selection::collapsed(3), say(ssa)},
        {Selection::collapsed(4), beep},
    };
    for (const auto& step : steps) {
        rightKey(LogicalKeys::arrowRight);
        const QStringList seen = events();
        EXPECT_EQ(seen.value(0), step.heard) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("dialog right")));
    }
    // The second task: its text replaces the first, its cursor where its first sub-task says.
    EXPECT_EQ(controller->viewState().task->serverId, QStringLiteral("3992"));
    EXPECT_EQ(field().text(), QStringLiteral("ab"));
    EXPECT_EQ(field().selection(), Selection::collapsed(0));
    EXPECT_FALSE(controller->viewState().showReinforcementText);
    // Left at the start cannot move, is still right and reads what is there.
    fake().scheduler.advance(300 + 1050 + 1050);
    events();
    rightKey(LogicalKeys::arrowLeft);
    EXPECT_EQ(events().value(0), say(QStringLiteral("a")));
}

TEST_F(CharacterNavigationPracticeTest, shiftRightAndControlRightAreWrongAndUndone)
{
    twoTasks();
    start();
    runInstructions();
    rightKey(LogicalKeys::arrowRight);
    ASSERT_EQ(field().selection(), Selection::collapsed(2));
    events();
    struct Case {
        const char* name;
        quint64 key;
        bool shift;
        bool control;
        QString code;
        Selection byTheField;
    };
    const Case cases[] = {
        {"shift right selects", LogicalKeys::arrowRight, true, false, QStringLiteral("S4294968067"), Selection {2, 3}},
        {"control right jumps to the next word", LogicalKeys::arrowRight, false, true, QStringLiteral("C4294968067"), Selection::collapsed(3)},
        {"control shift right", LogicalKeys::arrowRight, true, true, QStringLiteral("S4294968067"), Selection {2, 3}},
        {"left instead of right", LogicalKeys::arrowLeft, false, false, QStringLiteral("4294968066"), Selection::collapsed(0)},
    };
    int wrong = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key, c.shift, c.control);
        EXPECT_EQ(controller->pressedKeyCode(), c.code);
        EXPECT_EQ(field().selection(), c.byTheField);
        fake().scheduler.advance(wrongKeyRunMs);
        EXPECT_EQ(field().text(), line);
        EXPECT_EQ(field().selection(), Selection::collapsed(2));
        EXPECT_TRUE(events().contains(QStringLiteral("dialog wrong")));
        EXPECT_EQ(CharacterNavigationPracticeController::typeCounters().wrongAttemptCount, ++wrong);
        if (wrong == 2)
            Constants::humanHelpCount = 9;
    }
}

TEST_F(CharacterNavigationPracticeTest, aWrongDeletionGetsTheTaskTextBackInEverySubTask)
{
    twoTasks();
    start();
    runInstructions();
    // A later sub-task of the task: the form holds no task, the field still gets its text back.
    rightKey(LogicalKeys::arrowRight);
    ASSERT_FALSE(controller->viewState().task.has_value());
    press(LogicalKeys::backspace);
    EXPECT_EQ(field().text(), ka + QStringLiteral(" ") + ssa);
    fake().scheduler.advance(wrongKeyRunMs);
    EXPECT_EQ(field().text(), line);
    EXPECT_EQ(field().selection(), Selection::collapsed(2));
    // An arrow while the key is being judged is undone at its key-up.
    press(LogicalKeys::arrowRight);
    fake().scheduler.advance(100);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    press(LogicalKeys::arrowRight);
    EXPECT_EQ(field().selection(), Selection::collapsed(3));
}

} // namespace
