/*
 * Checks a lesson that walks through lines of text with the Up and Down arrows. The preloaded text
 * is cut at each "|": the controller keeps the pieces and a current index, while the field shows
 * them as rows with a cursor of its own, so the tests compare both. Each test adds its tasks
 * before start(), lets the instructions run out, then presses keys and moves the fake clock by
 * hand. Reading events() empties the transcript, so each check sees only what came since the last
 * one.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/line_navigation_practice_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_fixture.h"

namespace {

const QString down = QStringLiteral("DownArrow");
const QString up = QStringLiteral("UpArrow");

class LineNavigationPracticeTest : public FieldPracticeTest<LineNavigationPracticeController> {};

TEST_F(LineNavigationPracticeTest, threeLinesDownThreeTimesSpeaksSpeaksBeeps)
{
    // The blanks around the middle piece show the difference: the field drops them, lines() and
    // the speech keep them.
    addTask("3991", 1, QStringLiteral("first line| second line |third"));
    for (int i = 0; i < 3; ++i)
        addSubTask("3991", down);
    // Two lines against the first task's three, so the size check at the end can tell whose lines
    // are held.
    addTask("3992", 2, QStringLiteral("other|text"));
    addSubTask("3992", up);
    start();
    // The rows are shown trimmed, the cursor before the first character; nothing is read yet.
    EXPECT_EQ(field().text(), QStringLiteral("first line\nsecond line\nthird"));
    EXPECT_EQ(field().selection(), Selection::collapsed(0));
    EXPECT_EQ(controller->lines(), QStringList({QStringLiteral("first line"), QStringLiteral(" second line "), QStringLiteral("third")}));
    runInstructions();
    EXPECT_EQ(events(), QStringList({say(QStringLiteral("Task 3991")), say(QStringLiteral("Press DownArrow"))}));

    const struct {
        QString heard;
        // The controller's index and the field's cursor row are tracked separately and must agree,
        // also when the beep leaves both at 2.
        int lineIndex;
        int cursorLine;
    } steps[] = {
        {say(QStringLiteral(" second line ")), 1, 1},
        {say(QStringLiteral("third")), 2, 2},
        {beep, 2, 2},
    };
    for (const auto& step : steps) {
        rightKey(LogicalKeys::arrowDown);
        const QStringList seen = events();
        EXPECT_EQ(seen.value(0), step.heard) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("dialog right")));
        EXPECT_EQ(controller->currentLineIndex(), step.lineIndex);
        EXPECT_EQ(field().lineOfOffset(field().cursorOffset()), step.cursorLine);
    }
    // The later task keeps the first task's lines.
    EXPECT_EQ(controller->viewState().task->serverId, QStringLiteral("3992"));
    EXPECT_EQ(controller->lines().size(), 3);
    EXPECT_EQ(field().text(), QStringLiteral("first line\nsecond line\nthird"));
}

TEST_F(LineNavigationPracticeTest, theBeepFollowsTheJudgingBy300MsAndTheDialogBy2s)
{
    addTask("3991", 1, QStringLiteral("only"));
    // With a single line Up has nowhere to go, yet it is the expected key, so it beeps and still
    // brings the right dialog.
    addSubTask("3991", up);
    start();
    runInstructions();
    events();
    press(LogicalKeys::arrowUp);
    fake().scheduler.advance(100 + 299);
    EXPECT_TRUE(events().isEmpty());
    fake().scheduler.advance(1);
    EXPECT_EQ(events(), QStringList({beep}));
    // The beep came at 400 ms after the key; 1700 + 999 + 1 more puts the dialog at 3100 ms.
    fake().scheduler.advance(1700 + 999);
    EXPECT_TRUE(events().isEmpty());
    fake().scheduler.advance(1);
    EXPECT_EQ(events().value(0), QStringLiteral("dialog right"));
    EXPECT_EQ(controller->currentLineIndex(), 0);
}

TEST_F(LineNavigationPracticeTest, aWrongKeyPutsTheCursorBackAndKeepsTheLine)
{
    addTask("3991", 1, QStringLiteral("a|b|c"));
    addSubTask("3991", down);
    addSubTask("3991", down);
    start();
    runInstructions();
    rightKey(LogicalKeys::arrowDown);
    // In "a\nb\nc" offset 2 is the start of "b".
    ASSERT_EQ(field().selection(), Selection::collapsed(2));
    events();
    struct Case {
        const char* name;
        quint64 key;
        bool control;
        QString code;
    };
    const Case cases[] = {
        {"up when down is asked", LogicalKeys::arrowUp, false, QStringLiteral("4294968068")},
        {"control down", LogicalKeys::arrowDown, true, QStringLiteral("C4294968065")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key, false, c.control);
        EXPECT_EQ(controller->pressedKeyCode(), c.code);
        // No time has passed since the press, so the field's own move still stands; the judging
        // undoes it later.
        EXPECT_NE(field().selection(), Selection::collapsed(2));
        fake().scheduler.advance(wrongKeyRunMs);
        EXPECT_EQ(field().selection(), Selection::collapsed(2));
        EXPECT_EQ(controller->currentLineIndex(), 1);
        const QStringList seen = events();
        EXPECT_TRUE(seen.contains(QStringLiteral("dialog wrong")));
        // say() gives texts under four characters the rate 0.3, so a reading of "a", "b" or "c"
        // would show up here.
        EXPECT_TRUE(seen.filter(QStringLiteral("say hi-IN 0.3")).isEmpty()) << seen.join(u'\n').toStdString();
    }
}

} // namespace
