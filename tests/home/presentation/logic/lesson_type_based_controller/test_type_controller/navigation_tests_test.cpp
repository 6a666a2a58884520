/*
 * Moves the cursor through given texts with three navigation controllers and checks where Enter
 * accepts it. The fixture below registers tasks, presses keys and extracts spoken texts; each test
 * then starts the lesson, lets the instructions run out and compares cursor, text, speech or
 * marks. Character and line navigation want the exact offset, word navigation allows one place
 * either side. The learner cannot change the text for good, since editing keys bring it back, yet
 * the cursor may still move. Marks and input flags are static, so loops that judge several cases
 * reset them between rounds.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_navigation_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_navigation_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_navigation_test_controller.h"

#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_lesson_fixture.h"

namespace {

// The navigation tests: a task's text to move through, the cursor judged on Enter.
template <typename Controller>
class NavigationTest : public TestLessonTest<Controller> {
protected:
    // Both members are ints in the order start, expected, so swapped values would still compile:
    // {1, 3} begins at offset 1 and wants the cursor at 3.
    struct SubTask {
        int start = 0;
        int expected = 0;
    };
    struct Task {
        QString preloadedText;
        std::vector<SubTask> subTasks;
    };
    // Also picks the sub-lesson, so a test can go straight on to start(). To have another
    // sub-lesson follow, the test fills Constants::subLessonList after this call.
    void addTasks(const char* subLessonId, const std::vector<Task>& tasks)
    {
        this->useSubLesson(subLessonId);
        int number = 0;
        for (const Task& task : tasks) {
            // Sub-lesson id and task number are joined as text, so the second task of "1613" gets
            // the id "16132".
            const QByteArray id = QByteArray(subLessonId) + QByteArray::number(++number);
            this->addTask(id.constData(), number, task.preloadedText);
            // The "x" only fills the place of the expected input. Marks here depend on the cursor,
            // and no test types an "x" to earn one.
            for (const SubTask& subTask : task.subTasks)
                this->addSubTask(id.constData(), QStringLiteral("x"), subTask.start, subTask.expected);
        }
    }
    // Gives the judgement and the success message 2700 ms. Afterwards the next sub-task or task is
    // already in place, which the field checks right behind this call rely on.
    void enter()
    {
        this->press(LogicalKeys::enter);
        this->advance(100 + 50 + 1000 + 400 + 50 + 1000 + 100);
    }
    // Each key, then its speech runs out.
    void keys(const std::vector<quint64>& keys)
    {
        // These keys go down without modifiers. A test that needs one calls press() itself, with
        // Shift as the second argument and Control as the third.
        for (const quint64 key : keys) {
            this->press(key);
            this->advance(1500);
        }
    }
    // Heard in the voice for characters.
    static QString heard(const QString& text)
    {
        return QStringLiteral("say en-US %1 \"%2\"").arg(text.size() < 4 ? QStringLiteral("0.3") : QStringLiteral("0.5"), text);
    }
    // The texts spoken in these events, whatever the voice.
    static QStringList textsOf(const QStringList& events)
    {
        // From an entry such as say en-US 0.3 "cd" the text after the first quotation mark is
        // taken, and chopped(1) removes the closing one, leaving cd. Entries that are not speech,
        // such as a beep, are skipped.
        QStringList texts;
        for (const QString& line : events)
            if (line.startsWith(QLatin1String("say")))
                texts << line.mid(line.indexOf(u'"') + 1).chopped(1);
        return texts;
    }
    // Taking the events uses them up, beeps included. A test that checks both a beep and the
    // speech calls events() once and passes the result to textsOf().
    QStringList said() { return textsOf(this->events()); }
};

using CharacterNavigationTestTest = NavigationTest<CharacterNavigationTestController>;
using LineNavigationTestTest = NavigationTest<LineNavigationTestController>;
using WordNavigationTestTest = NavigationTest<WordNavigationTestController>;

// ---------------------------------------------------------------- character navigation

TEST_F(CharacterNavigationTestTest, theCursorMustStandExactlyWhereTheSubTaskSays)
{
    struct Case {
        const char* name;
        std::vector<quint64> keys;
        bool right;
    };
    // From start 1, two steps reach the expected 3, while one step ends at 2 and three end at 4.
    // The last case goes from 1 to 4 and back to 3: only the final place counts, not the way
    // there.
    const Case cases[] = {
        {"two steps right", {LogicalKeys::arrowRight, LogicalKeys::arrowRight}, true},
        {"one step short", {LogicalKeys::arrowRight}, false},
        {"one step past", {LogicalKeys::arrowRight, LogicalKeys::arrowRight, LogicalKeys::arrowRight}, false},
        {"there and back", {LogicalKeys::arrowRight, LogicalKeys::arrowRight, LogicalKeys::arrowRight, LogicalKeys::arrowLeft}, true},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Constants::testMarksObtained = 0;
        // The temporary byte array lives until the end of this statement, so its pointer is good
        // for this call and must not be kept for later.
        addTasks(QByteArray::number(1600 + ++made).constData(), {{QStringLiteral("  abc def "), {{1, 3}}}});
        start();
        EXPECT_EQ(field().text(), QStringLiteral("abc def"));
        EXPECT_EQ(field().cursorOffset(), 1);
        runInstructions();
        keys(c.keys);
        enter();
        EXPECT_EQ(Constants::testMarksObtained, c.right ? 1 : 0);
        controller.reset();
        // The flags are static and would otherwise carry over from one case into the next.
        InputFlags::reset();
    }
}

TEST_F(CharacterNavigationTestTest, theTextIsSetBackAfterEveryKeyButEnterRightAndShiftLeft)
{
    addTasks("1611", {{QStringLiteral(" ab cd|"), {{3, 0}}}});
    start();
    runInstructions();
    // The stored form, with its outer blank and its bar. Once a key has set it back, the offsets
    // below count in this text of seven units.
    const QString stored = QStringLiteral(" ab cd|");
    // A typed letter changes nothing.
    type(u'q');
    EXPECT_EQ(field().text(), stored);
    EXPECT_EQ(field().cursorOffset(), 3);
    // Backspace: the text as stored, the cursor one place further left.
    press(LogicalKeys::backspace);
    EXPECT_EQ(field().text(), stored);
    EXPECT_EQ(field().cursorOffset(), 2);
    // Delete: the text as stored, the cursor where it was.
    press(LogicalKeys::deleteKey);
    EXPECT_EQ(field().text(), stored);
    EXPECT_EQ(field().cursorOffset(), 2);
    // Shift+Left keeps its selection; any other key then collapses it at its start.
    press(LogicalKeys::arrowLeft, true);
    // The pair gives where the selection began, 2, and where it has got to, 1. The extra
    // parentheses keep the macro from splitting its arguments at the comma between the braces.
    EXPECT_EQ(field().selection(), (AnswerFieldModel::Selection {2, 1}));
    press(LogicalKeys::tab);
    // The selection collapses to the place where it began, 2, and not to its lower offset, 1.
    EXPECT_EQ(field().selection(), AnswerFieldModel::Selection::collapsed(2));
    advance(500);
}

TEST_F(CharacterNavigationTestTest, leftSpeaksUntilTheStartAndBeepsThereAndControlRightReadsAWord)
{
    addTasks("1612", {{QStringLiteral("ab cd"), {{1, 0}}}});
    start();
    runInstructions();
    events();
    keys({LogicalKeys::arrowLeft});
    // The step from 1 to 0 speaks the "a" it passes. At 0 nothing is left to pass, and the next
    // Left yields a beep alone.
    EXPECT_EQ(events(), QStringList {heard(QStringLiteral("a"))});
    keys({LogicalKeys::arrowLeft});
    EXPECT_EQ(events(), QStringList {beep});
    // The cursor is at 0, in front of "ab", and Control+Right reads the word after that one. From
    // the end of the text no word follows, so only the beep comes.
    press(LogicalKeys::arrowRight, false, true);
    advance(1500);
    EXPECT_EQ(said(), QStringList {QStringLiteral("cd")});
    press(LogicalKeys::end);
    press(LogicalKeys::arrowRight, false, true);
    advance(1500);
    EXPECT_EQ(events(), QStringList {beep});
}

TEST_F(CharacterNavigationTestTest, aFurtherSubTaskKeepsTheTextWithItsOwnStartAndALaterTaskShowsItsLines)
{
    // The second sub-task starts at 3 and wants 2. The Backspace below makes exactly that step:
    // the text comes back, but the cursor has moved, and Enter earns the mark.
    addTasks("1613", {
        {QStringLiteral("abcd"), {{0, 1}, {3, 2}}},
        {QStringLiteral(" ab | cd "), {{4, 4}}},
    });
    Constants::subLessonList = {subLesson("1613"), subLesson("1614")};
    start();
    runInstructions();
    keys({LogicalKeys::arrowRight});
    enter();
    // The second sub-task: the same text, the cursor at its own start, the text still protected.
    EXPECT_FALSE(controller->viewState().task.has_value());
    EXPECT_EQ(field().text(), QStringLiteral("abcd"));
    EXPECT_EQ(field().cursorOffset(), 3);
    press(LogicalKeys::backspace);
    EXPECT_EQ(field().text(), QStringLiteral("abcd"));
    EXPECT_EQ(field().cursorOffset(), 2);
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 2);
    // The next task: its pieces trimmed, joined by "।" and a line break; a key sets it back as stored.
    EXPECT_EQ(field().text(), QStringLiteral("ab\u0964\ncd"));
    // In the shown text, offset 4 stands before "c": two letters, the "।" and the line break come
    // first.
    EXPECT_EQ(field().cursorOffset(), 4);
    press(LogicalKeys::tab);
    EXPECT_EQ(field().text(), QStringLiteral(" ab | cd "));
    // The number is kept, not the place: in the stored " ab | cd " offset 4 is in front of the
    // bar.
    EXPECT_EQ(field().cursorOffset(), 4);
    // The last sub-task: the field is emptied as the success message starts.
    press(LogicalKeys::enter);
    advance(100 + 50);
    EXPECT_EQ(field().text(), QString());
}

// ---------------------------------------------------------------- line navigation

TEST_F(LineNavigationTestTest, downAndUpSpeakThePiecesAsStoredWithoutABeep)
{
    addTasks("1621", {{QStringLiteral("one| two |three"), {{0, 0}}}});
    start();
    EXPECT_EQ(field().text(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(LineNavigationTestController::lineIndices().lastLineIndex, 2);
    runInstructions();
    events();
    // From index 0, Up has nowhere to go and repeats "one"; Down reaches 1 and 2, then repeats
    // "three"; Up returns to 1. The stored blanks count for the rate: " two " has five units and
    // takes 0.5, while "one" takes 0.3.
    const std::pair<quint64, QString> steps[] = {
        {LogicalKeys::arrowUp, QStringLiteral("one")},
        {LogicalKeys::arrowDown, QStringLiteral(" two ")},
        {LogicalKeys::arrowDown, QStringLiteral("three")},
        {LogicalKeys::arrowDown, QStringLiteral("three")},
        {LogicalKeys::arrowUp, QStringLiteral(" two ")},
    };
    for (const auto& [key, line] : steps) {
        keys({key});
        EXPECT_EQ(events(), QStringList {heard(line)});
    }
}

TEST_F(LineNavigationTestTest, anyOtherKeyButEnterGoesBackToTheSubTasksStart)
{
    struct Case {
        const char* name;
        quint64 key;
        bool shift;
    };
    // Shift+Down belongs here: with Shift held, Down is no longer a step to the next line. The
    // letter is passed to press() as its character code.
    const Case cases[] = {
        {"a letter", quint64('q'), false},
        {"Tab", LogicalKeys::tab, false},
        {"Left", LogicalKeys::arrowLeft, false},
        {"Shift+Down", LogicalKeys::arrowDown, true},
        {"Backspace", LogicalKeys::backspace, false},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addTasks(QByteArray::number(1630 + ++made).constData(), {{QStringLiteral("ab|cd|ef"), {{1, 0}}}});
        start();
        runInstructions();
        keys({LogicalKeys::arrowDown, LogicalKeys::arrowDown});
        // Down keeps the column: from offset 1, behind the "a", two steps lead to offset 7, behind
        // the "e" of the third line.
        EXPECT_EQ(field().cursorOffset(), 7);
        // The index began at 1, because it is taken from the start value and not from the cursor's
        // line. The first Down makes it 2, the last index, and the second leaves it there.
        EXPECT_EQ(LineNavigationTestController::lineIndices().currentLineIndex, 2);
        events();
        press(c.key, c.shift);
        advance(1500);
        EXPECT_EQ(field().text(), QStringLiteral("ab\ncd\nef"));
        EXPECT_EQ(field().cursorOffset(), 1);
        // The index goes back together with the cursor, again to the start value 1, although
        // offset 1 lies in the first line.
        EXPECT_EQ(LineNavigationTestController::lineIndices().currentLineIndex, 1);
        EXPECT_TRUE(events().isEmpty()) << "no beep, nothing said";
        controller.reset();
        InputFlags::reset();
    }
}

// F1 leaves for the help keys at once: the field stays as the learner left it.
TEST_F(LineNavigationTestTest, f1OpensTheHelpKeysAndLeavesTheCursorWhereItWas)
{
    addTasks("1641", {{QStringLiteral("ab|cd|ef"), {{1, 0}}}});
    start();
    runInstructions();
    keys({LogicalKeys::arrowDown, LogicalKeys::arrowDown});
    // Stops the test if the cursor has not left its start, because the later check that F1 does
    // not move it back would then prove nothing.
    ASSERT_EQ(field().cursorOffset(), 7);
    press(LogicalKeys::function(1));
    advance(100);
    EXPECT_TRUE(fake().dialogs.areHelpKeysOpen());
    EXPECT_EQ(field().cursorOffset(), 7);
    EXPECT_EQ(LineNavigationTestController::lineIndices().currentLineIndex, 2);
}

// Down from offset 0 lands on 3, the start of "cd" in the shown text. Expected positions of 4 and
// 2 are one place off and earn nothing, a distance that word navigation would accept.
TEST_F(LineNavigationTestTest, enterJudgesTheCursorExactly)
{
    struct Case {
        int expected;
        bool right;
    };
    int made = 0;
    for (const Case& c : {Case {3, true}, Case {4, false}, Case {2, false}}) {
        SCOPED_TRACE(c.expected);
        Constants::testMarksObtained = 0;
        addTasks(QByteArray::number(1640 + ++made).constData(), {{QStringLiteral("ab|cd"), {{0, c.expected}}}});
        start();
        runInstructions();
        keys({LogicalKeys::arrowDown});
        enter();
        EXPECT_EQ(Constants::testMarksObtained, c.right ? 1 : 0);
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(LineNavigationTestTest, aStartBeyondTheLinesPutsTheIndexOnTheLastLine)
{
    addTasks("1651", {{QStringLiteral("ab|cd"), {{4, 0}}}});
    start();
    EXPECT_EQ(field().cursorOffset(), 4);
    // The start value 4 is taken as a line index too and limited to 1, the last of the two lines.
    // Down then has no further line and repeats "cd".
    EXPECT_EQ(LineNavigationTestController::lineIndices().currentLineIndex, 1);
    runInstructions();
    events();
    keys({LogicalKeys::arrowDown});
    EXPECT_EQ(events(), QStringList {heard(QStringLiteral("cd"))});
}

TEST_F(LineNavigationTestTest, aFurtherSubTaskHasAnEmptyFieldAndTheNextTaskItsOwnLines)
{
    // The second sub-task expects 0, the one place a cursor can have in an empty field, so Enter
    // earns its mark without any movement.
    addTasks("1652", {
        {QStringLiteral("ab|cd"), {{0, 3}, {0, 0}}},
        {QStringLiteral("x|yz"), {{2, 2}}},
    });
    Constants::subLessonList = {subLesson("1652"), subLesson("1653")};
    start();
    runInstructions();
    keys({LogicalKeys::arrowDown});
    enter();
    EXPECT_EQ(field().text(), QString());
    EXPECT_EQ(field().cursorOffset(), 0);
    // Keys find no task to fill the field from; Down and Up still speak the task's lines.
    events();
    keys({quint64('q'), LogicalKeys::arrowDown});
    EXPECT_EQ(field().text(), QString());
    // The list holds the speech of Down alone, so the letter key before it has added no event.
    EXPECT_EQ(events(), QStringList {heard(QStringLiteral("cd"))});
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 2);
    EXPECT_EQ(field().text(), QStringLiteral("x\nyz"));
    EXPECT_EQ(field().cursorOffset(), 2);
    EXPECT_EQ(controller->lines(), QStringList({QStringLiteral("x"), QStringLiteral("yz")}));
}

// ---------------------------------------------------------------- word navigation

TEST_F(WordNavigationTestTest, theCursorCountsWithinOneOfTheExpectedPosition)
{
    int made = 0;
    // With 5 expected, 4 to 6 pass and 3 and 7 fail. Only the first element names std::pair; the
    // list's type is deduced from it, and the braces after it are converted to that type.
    for (const auto& [cursor, right] : {std::pair {4, true}, {5, true}, {6, true}, {3, false}, {7, false}}) {
        SCOPED_TRACE(cursor);
        Constants::testMarksObtained = 0;
        addTasks(QByteArray::number(1660 + ++made).constData(), {{QStringLiteral("one two three"), {{0, 5}}}});
        start();
        runInstructions();
        // The cursor is placed without a key, so the outcome depends on nothing but what Enter
        // makes of this offset.
        field().setSelection(AnswerFieldModel::Selection::collapsed(cursor));
        enter();
        EXPECT_EQ(Constants::testMarksObtained, right ? 1 : 0);
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(WordNavigationTestTest, wordsAreSpokenWhereTheyStartAndControlArrowsReadTheNeighbours)
{
    // Offsets for the steps below: "one" covers 0 to 2, the blank is 3, "two" covers 4 to 6, the
    // full stop is 7 and the end of the text is 8.
    addTasks("1671", {{QStringLiteral("one two."), {{0, 0}}}});
    start();
    runInstructions();
    events();
    // At the start any key speaks the first word.
    keys({LogicalKeys::tab});
    // Kept in a variable because the beep and the speech are checked one by one. The order between
    // the two is left open.
    const QStringList afterTab = events();
    EXPECT_TRUE(afterTab.contains(beep));
    EXPECT_EQ(textsOf(afterTab), QStringList {QStringLiteral("one")});
    // Right inside a word: the character after the cursor.
    keys({LogicalKeys::arrowRight});
    EXPECT_EQ(events(), QStringList {heard(QStringLiteral("n"))});
    // Control+Right: the next word, the cursor staying.
    controller->speakNextWord();
    EXPECT_EQ(field().cursorOffset(), 1);
    advance(1500);
    EXPECT_EQ(said(), QStringList {QStringLiteral("two.")});
    // Control+Left two characters into a word: those two, and the cursor to the word's start.
    field().setSelection(AnswerFieldModel::Selection::collapsed(6));
    controller->speakPreviousWord();
    EXPECT_EQ(field().cursorOffset(), 4);
    advance(1500);
    EXPECT_EQ(said(), QStringList {QStringLiteral("tw")});
    // Again after the blank: the whole word, the cursor staying.
    controller->speakPreviousWord();
    EXPECT_EQ(field().cursorOffset(), 4);
    advance(1500);
    // The full stop is left off when reading backwards, while reading forwards gives the same word
    // as "two.".
    EXPECT_EQ(said(), QStringList {QStringLiteral("two")});
    // After the full stop at the end, and Control+Right at the end: beeps.
    field().setSelection(AnswerFieldModel::Selection::collapsed(8));
    controller->speakPreviousWord();
    controller->speakNextWord();
    advance(1500);
    EXPECT_EQ(events(), QStringList({beep, beep}));
    // Right onto a word after a blank speaks that word.
    field().setSelection(AnswerFieldModel::Selection::collapsed(3));
    keys({LogicalKeys::arrowRight});
    EXPECT_EQ(said(), QStringList {QStringLiteral("two.")});
}

TEST_F(WordNavigationTestTest, keysSetTheStoredTextBackAndControlWinsOverShift)
{
    addTasks("1672", {{QStringLiteral(" ab cd |ef"), {{3, 0}}}});
    start();
    // The text of the first task is only trimmed at its outer ends. The bar and the blank before
    // it stay visible and no line break appears.
    EXPECT_EQ(field().text(), QStringLiteral("ab cd |ef"));
    runInstructions();
    type(u'q');
    EXPECT_EQ(field().text(), QStringLiteral(" ab cd |ef"));
    // The offset stays 3 while the restored leading blank shifts the text beneath it: the cursor
    // was in front of "c" and is now in front of the blank before it.
    EXPECT_EQ(field().cursorOffset(), 3);
    press(LogicalKeys::backspace);
    EXPECT_EQ(field().text(), QStringLiteral(" ab cd |ef"));
    EXPECT_EQ(field().cursorOffset(), 2);
    press(LogicalKeys::arrowLeft, true);
    EXPECT_EQ(field().selection(), (AnswerFieldModel::Selection {2, 1}));
    advance(1500);
    events();
    // Control+Shift+Right is Control+Right: the next word is read.
    field().setSelection(AnswerFieldModel::Selection::collapsed(1));
    // From offset 1, in front of "ab", the next word is "cd". Shift is set as well and must not
    // turn the key into a mere selection step.
    press(LogicalKeys::arrowRight, true, true);
    advance(1500);
    EXPECT_EQ(said(), QStringList {QStringLiteral("cd")});
}

TEST_F(WordNavigationTestTest, aFurtherSubTaskIsEmptyAndALaterTaskShowsItsLines)
{
    // The second sub-task expects 1 while the cursor in its empty field stands at 0. It still
    // earns the mark, because one place off is accepted.
    addTasks("1673", {
        {QStringLiteral("ab"), {{0, 0}, {0, 1}}},
        {QStringLiteral("x | y"), {{2, 2}}},
    });
    Constants::subLessonList = {subLesson("1673"), subLesson("1674")};
    start();
    runInstructions();
    enter();
    EXPECT_EQ(field().text(), QString());
    EXPECT_EQ(field().cursorOffset(), 0);
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 2);
    // Here the bar does become a line break: the pieces of "x | y" are trimmed and joined by "।"
    // and a break. Offset 2 then lies between those two joining characters.
    EXPECT_EQ(field().text(), QStringLiteral("x\u0964\ny"));
    EXPECT_EQ(field().cursorOffset(), 2);
}

} // namespace
