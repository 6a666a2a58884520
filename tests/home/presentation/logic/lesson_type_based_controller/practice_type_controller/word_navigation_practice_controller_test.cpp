#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_navigation_practice_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_fixture.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"

namespace {

using Selection = AnswerFieldModel::Selection;

// Long enough for a right key to be praised and followed by the next sub-task's instruction.
constexpr qint64 answerRunMs = 6000;

class WordNavigationPracticeTest : public WordLessonTest<WordNavigationPracticeController> {
protected:
    WordNavigationPracticeTest() { useCourse(QStringLiteral("EN_MR")); }

    // A sub-lesson over "ab cd ef" whose first sub-tasks take the cursor to offset `to` one Right
    // at a time, then asks for `expected`; the lesson is run up to that sub-task.
    void startAt(int to, const QString& expected)
    {
        ++made;
        useSubLesson(QByteArray::number(1300 + made).constData());
        const QByteArray task = QByteArray::number(3900 + made);
        addTask(task.constData(), 1, QStringLiteral("ab cd ef"));
        for (int i = 0; i < to; ++i)
            addStep(task.constData(), {.expected = QStringLiteral("rightarrow")});
        addStep(task.constData(), {.expected = expected});
        start();
        runInstructions();
        for (int i = 0; i < to; ++i) {
            press(LogicalKeys::arrowRight);
            advance(answerRunMs);
        }
        events();
    }

    int made = 0;
};

TEST_F(WordNavigationPracticeTest, aRightKeyKeepsTheCursorWhereItWentAndAWrongOnePutsItBack)
{
    struct Case {
        const char* expected;
        int cursorBefore;
        quint64 key;
        bool shift;
        bool control;
        const char* judged;
        int cursorAfter;
        bool beeps;
    };
    const quint64 right = LogicalKeys::arrowRight;
    const quint64 left = LogicalKeys::arrowLeft;
    const Case cases[] = {
        // "RightArrow" asks for the word jump: plain Right and Control+Shift+Right are wrong.
        {"RightArrow", 0, right, false, true, "right", 3, false},
        {"RightArrow", 1, right, false, false, "wrong", 1, false},
        {"RightArrow", 1, right, true, true, "wrong", 1, false},
        // "rightarrow" asks for the plain key.
        {"rightarrow", 1, right, false, false, "right", 2, false},
        {"rightarrow", 1, right, false, true, "wrong", 1, false},
        // A jump that reaches the end of the text, or starts there, beeps; so does one to the start.
        {"RightArrow", 6, right, false, true, "right", 8, true},
        {"RightArrow", 8, right, false, true, "right", 8, true},
        {"LeftArrow", 3, left, false, true, "right", 0, true},
        {"LeftArrow", 0, left, false, true, "right", 0, true},
        {"LeftArrow", 6, left, false, true, "right", 3, false},
        // Tab beeps and is judged as any key is; so is Enter.
        {"tab", 2, LogicalKeys::tab, false, false, "right", 2, true},
        {"RightArrow", 2, LogicalKeys::tab, false, false, "wrong", 2, true},
        {"enter", 2, LogicalKeys::enter, false, false, "right", 2, false},
        // A name no table knows makes every key wrong.
        {"nowhere", 2, right, false, true, "wrong", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " from " + std::to_string(c.cursorBefore) + " key " + std::to_string(c.key)
            + (c.control ? " control" : "") + (c.shift ? " shift" : ""));
        startAt(c.cursorBefore, QString::fromLatin1(c.expected));
        ASSERT_EQ(controller->viewState().subTask->expectedInput, QString::fromLatin1(c.expected));
        ASSERT_EQ(field().selection(), Selection::collapsed(c.cursorBefore));
        press(c.key, c.shift, c.control);
        advance(100 + 300 + 10);
        EXPECT_EQ(events().contains(beep), c.beeps);
        EXPECT_EQ(field().cursorOffset(), c.cursorAfter);
        EXPECT_EQ(judgementAfter(1000), QString::fromLatin1(c.judged));
        EXPECT_EQ(controller->currentSelection(), Selection::collapsed(c.cursorAfter));
        EXPECT_EQ(field().text(), QStringLiteral("ab cd ef")) << "the text is never touched";
        controller.reset();
        InputFlags::reset();
    }
}

// The beep at an edge of the text is heard before the praise: the right dialog waits for it.
TEST_F(WordNavigationPracticeTest, theRightDialogFollowsTheBeepAtAnEdgeOfTheText)
{
    struct Case {
        const char* expected;
        int cursorBefore;
        quint64 key;
        qint64 dialogAfterMs; // from the release
    };
    const Case cases[] = {
        {"RightArrow", 6, LogicalKeys::arrowRight, 100 + 300 + 1000},
        {"LeftArrow", 3, LogicalKeys::arrowLeft, 100 + 300 + 1000},
        {"RightArrow", 0, LogicalKeys::arrowRight, 100 + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " from " + std::to_string(c.cursorBefore));
        startAt(c.cursorBefore, QString::fromLatin1(c.expected));
        press(c.key, false, true);
        EXPECT_EQ(judgementAfter(c.dialogAfterMs - 1), QStringLiteral("none"));
        EXPECT_EQ(judgementAfter(1), QStringLiteral("right"));
        controller.reset();
        InputFlags::reset();
    }
}

// Control+Right as a hand plays it: Control down, Right down, then the two let go in either order.
// A key's code is made at its release with the modifiers held then (as for Shift): let go of
// Control first and the arrow's release is Right alone, wrong, though the field jumped by a word
// while Control was down; Control's own release is never judged.
TEST_F(WordNavigationPracticeTest, aChordIsJudgedByTheModifiersHeldAtTheArrowsRelease)
{
    struct Case {
        const char* name;
        bool controlLetGoFirst;
        const char* judged;
        const char* userCode;
        int cursorAfter;
    };
    const Case cases[] = {
        {"the arrow let go first", false, "right", "C4294968067", 3},
        {"Control let go first", true, "wrong", "4294968067", 0},
    };
    KeyboardHub& keyboard = *Platform::current().keyboard;
    // What the window gives: the hub learns what is held, then the lesson and the field see the key.
    const auto send = [&](KeyEvent::Type type, quint64 key, bool control) {
        const KeyEvent event {type, key, 0, {}, false, control};
        keyboard.dispatch(event);
        controller->onKeyPressedByUser(event);
        if (event.isDown())
            field().applyKeyDown(event);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAt(0, QStringLiteral("RightArrow"));
        log.clear();
        send(KeyEvent::Type::Down, LogicalKeys::controlLeft, true);
        send(KeyEvent::Type::Down, LogicalKeys::arrowRight, true);
        EXPECT_EQ(field().cursorOffset(), 3) << "the field jumps while Control is down";
        if (c.controlLetGoFirst) {
            send(KeyEvent::Type::Up, LogicalKeys::controlLeft, false);
            send(KeyEvent::Type::Up, LogicalKeys::arrowRight, false);
        } else {
            send(KeyEvent::Type::Up, LogicalKeys::arrowRight, true);
            send(KeyEvent::Type::Up, LogicalKeys::controlLeft, false);
        }
        EXPECT_EQ(judgementAfter(100 + 1000 + 10), QString::fromLatin1(c.judged));
        EXPECT_EQ(log.lines().count(QStringLiteral("work executed")), 1) << "one judging: Control's release is none";
        EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is C4294968067 and keycode of user input is ")
            + QString::fromLatin1(c.userCode)));
        advance(wrongKeyRunMs);
        EXPECT_EQ(field().cursorOffset(), c.cursorAfter);
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(WordNavigationPracticeTest, keysWhileTheRightDialogIsOpenPutTheCursorBackToTheAcceptedPlace)
{
    startAt(0, QStringLiteral("RightArrow"));
    press(LogicalKeys::arrowRight, false, true);
    advance(100 + 1000 + 10);
    ASSERT_TRUE(events().contains(QStringLiteral("dialog right")));
    log.clear();
    press(LogicalKeys::arrowRight);
    EXPECT_EQ(field().cursorOffset(), 3);
    advance(500);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
}

TEST_F(WordNavigationPracticeTest, backspaceShortensTheTextForGoodAndAWrongOneOnlyPutsTheCursorBack)
{
    startAt(2, QStringLiteral("RightArrow"));
    press(LogicalKeys::backspace);
    EXPECT_EQ(judgementAfter(100 + 1000 + 10), QStringLiteral("wrong"));
    EXPECT_EQ(field().text(), QStringLiteral("a cd ef"));
    EXPECT_EQ(field().cursorOffset(), 2);
    // A right Backspace at the end: the shortened text's end is the accepted place.
    controller.reset();
    InputFlags::reset();
    startAt(8, QStringLiteral("backspace"));
    press(LogicalKeys::backspace);
    EXPECT_EQ(judgementAfter(100 + 1000 + 10), QStringLiteral("right"));
    EXPECT_EQ(field().text(), QStringLiteral("ab cd e"));
    EXPECT_EQ(controller->currentSelection(), Selection::collapsed(7));
    // A wrong one there: the accepted place is past the shortened text, so the cursor goes back as
    // near as the text allows, and the lesson goes on.
    controller.reset();
    InputFlags::reset();
    startAt(8, QStringLiteral("RightArrow"));
    press(LogicalKeys::backspace);
    EXPECT_EQ(judgementAfter(100 + 1000 + 10), QStringLiteral("wrong"));
    EXPECT_EQ(field().text(), QStringLiteral("ab cd e"));
    EXPECT_EQ(field().selection(), Selection::collapsed(7));
    EXPECT_EQ(controller->currentSelection(), Selection::collapsed(8));
    advance(answerRunMs);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    // At the end of the text: the beep, then the praise.
    pressWithControl(LogicalKeys::arrowRight);
    EXPECT_EQ(judgementAfter(100 + 300 + 1000 + 10), QStringLiteral("right"));
}

TEST_F(WordNavigationPracticeTest, theFirstTasksTextStaysThroughTheSubLessonAndWithoutOneNoFieldIsShown)
{
    addTask("3981", 1, QStringLiteral("ab cd"));
    addStep("3981", {.expected = QStringLiteral("RightArrow")});
    addTask("3982", 2, QStringLiteral("other text"));
    addStep("3982", {.expected = QStringLiteral("RightArrow")});
    start();
    EXPECT_TRUE(controller->isAnswerFieldShown());
    runInstructions();
    press(LogicalKeys::arrowRight, false, true);
    advance(answerRunMs + 2000);
    ASSERT_EQ(controller->viewState().task->serverId, QStringLiteral("3982"));
    EXPECT_EQ(field().text(), QStringLiteral("ab cd"));
    EXPECT_EQ(field().cursorOffset(), 3);
    controller.reset();
    InputFlags::reset();

    // No text: no field, the keys are still judged, and a word jump is at both ends at once.
    useSubLesson("1301");
    addTask("3983", 1, QString());
    addStep("3983", {.expected = QStringLiteral("LeftArrow")});
    start();
    EXPECT_FALSE(controller->isAnswerFieldShown());
    runInstructions();
    events();
    press(LogicalKeys::arrowLeft, false, true);
    advance(100 + 300 + 10);
    EXPECT_TRUE(events().contains(beep));
    EXPECT_EQ(judgementAfter(1000), QStringLiteral("right"));
}

} // namespace
