/*
 * Presses keys on a fake lesson and checks how three editing controllers change a prepared text,
 * what they speak and which marks they give. A test registers tasks with addTasks(), picks the
 * sub-lesson with useSubLesson(), then calls start() and runInstructions() before the keys it is
 * about. Delayed steps and speech are let run with advance(), and events() is read once beforehand
 * to drop older entries where only a key's own effect may count. Marks, input flags and line
 * indices are reached statically and not through the controller object, so a loop with a lesson
 * per case has to separate its rounds itself.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_editing_test_controller.h"

#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_lesson_fixture.h"

namespace {

// What the editing tests have beside the typing tests: a task's prepared text in the field.
template <typename Controller>
class EditingTest : public TestLessonTest<Controller> {
protected:
    // One sub-lesson: tasks of a preloaded text each, with sub-tasks (expected input, starting position).
    struct SubTask {
        // Which differences count depends on the controller: word editing accepts "the cat" for an
        // expected "thecat", while line editing refuses the lines cat, dog and rat for
        // "cat|dog|rat".
        QString expected;
        // Cursor offset in the shown text, not in the stored one. It may lie outside: in a text of
        // five units, 9 gives 5 and -3 gives 0. For the task shown by start(), line editing also
        // uses it as a line index; word editing puts the cursor at the end although its tests pass
        // 0.
        int start = 0;
    };
    struct Task {
        QString preloadedText;
        std::vector<SubTask> subTasks;
    };
    // Registers the tasks in list order, numbered from 1, each followed by its own sub-tasks. The
    // base class depends on the template parameter, so its members are found only through "this->"
    // here. The tests still call useSubLesson() themselves.
    void addTasks(const char* subLessonId, const std::vector<Task>& tasks)
    {
        // Set first, because the addTask() calls below are handed only the task's own id, number
        // and text.
        this->subLessonId = QString::fromLatin1(subLessonId);
        int number = 0;
        for (const Task& task : tasks) {
            // The task id is the sub-lesson id with the number appended: the second task of "1501"
            // becomes "15012". The named array keeps the bytes alive for the constData() pointers
            // below.
            const QByteArray id = QByteArray(subLessonId) + QByteArray::number(++number);
            this->addTask(id.constData(), number, task.preloadedText);
            for (const SubTask& subTask : task.subTasks)
                this->addSubTask(id.constData(), subTask.expected, subTask.start);
        }
    }
    // Enter on the field as it stands; the judgement and the success message run out.
    void enter()
    {
        this->press(LogicalKeys::enter);
        // 2700 ms in all. Tests that need a moment within this run press Enter themselves and
        // advance by less, such as 100 + 50 to reach the start of the success message.
        this->advance(100 + 50 + 1000 + 400 + 50 + 1000 + 100);
    }
    // Heard in the voice for characters.
    static QString heard(const QString& text)
    {
        // The speech rate is part of the expected entry: fewer than four UTF-16 units take 0.3, so
        // "b" is expected with 0.3 and "space" with 0.5. Both values go in with a single arg()
        // call, so a "%1" inside the text would stay untouched.
        return QStringLiteral("say en-US %1 \"%2\"").arg(text.size() < 4 ? QStringLiteral("0.3") : QStringLiteral("0.5"), text);
    }
};

using CharacterEditingTestTest = EditingTest<CharacterEditingTestController>;
using LineEditingTestTest = EditingTest<LineEditingTestController>;
using WordEditingTestTest = EditingTest<WordEditingTestController>;

// ---------------------------------------------------------------- character editing

TEST_F(CharacterEditingTestTest, eachTaskStartsWithItsTrimmedTextAndTheCursorWhereTheSubTaskSays)
{
    struct Case {
        const char* name;
        int start;
        int cursor;
        QString afterBackspace;
        // Empty means that Backspace must say nothing, as in the two cases whose cursor is at 0.
        QString heardOnBackspace;
    };
    // Offsets count in the trimmed "ab cd": 2 is just after "b", 3 just after the blank, and 9 and
    // -3 are pulled back to the ends, 5 and 0.
    const Case cases[] = {
        {"inside", 2, 2, QStringLiteral("a cd"), QStringLiteral("b")},
        {"after a blank", 3, 3, QStringLiteral("abcd"), QStringLiteral("space")},
        {"at the start", 0, 0, QStringLiteral("ab cd"), QString()},
        {"past the end", 9, 5, QStringLiteral("ab c"), QStringLiteral("d")},
        {"before the start", -3, 0, QStringLiteral("ab cd"), QString()},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids run from 1501 to 1505, so each round registers its task under a sub-lesson of its
        // own.
        const QByteArray id = QByteArray::number(1500 + ++made);
        this->useSubLesson(id.constData());
        addTasks(id.constData(), {{QStringLiteral("  ab cd "), {{QStringLiteral("x"), c.start}}}});
        start();
        EXPECT_EQ(field().text(), QStringLiteral("ab cd"));
        EXPECT_EQ(field().cursorOffset(), c.cursor);
        // The prepared text is held as typed characters as well, one entry for each of its five
        // units, although no key has been pressed yet.
        EXPECT_EQ(field().typedCharacters().size(), 5);
        runInstructions();
        // Drops what the start and the instructions recorded, so that "seen" below holds only what
        // Backspace brings about.
        events();
        // Backspace as the first key removes the unit before the starting position.
        press(LogicalKeys::backspace);
        advance(500);
        EXPECT_EQ(field().text(), c.afterBackspace);
        const QStringList seen = events();
        if (c.heardOnBackspace.isEmpty())
            EXPECT_TRUE(seen.filter(QStringLiteral("say")).isEmpty()) << seen.join(u'\n').toStdString();
        else
            EXPECT_TRUE(seen.contains(heard(c.heardOnBackspace))) << seen.join(u'\n').toStdString();
        controller.reset();
    }
}

// The comparison works as if blanks were dropped on both sides: "a b c" and " a b c " both match
// "abc". Letter case is kept, so "Ab" fails against "ab".
TEST_F(CharacterEditingTestTest, blanksDoNotCountButLetterCaseDoes)
{
    struct Case {
        QString preloaded;
        QString expected;
        bool right;
    };
    const Case cases[] = {
        {QStringLiteral("a b c"), QStringLiteral("abc"), true},
        {QStringLiteral("abc"), QStringLiteral(" a b c "), true},
        {QStringLiteral("  a   bc  "), QStringLiteral("ab c"), true},
        {QStringLiteral("Ab"), QStringLiteral("ab"), false},
        {QStringLiteral("abd"), QStringLiteral("abc"), false},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preloaded.toStdString() + " / " + c.expected.toStdString());
        const QByteArray id = QByteArray::number(1510 + ++made);
        this->useSubLesson(id.constData());
        addTasks(id.constData(), {{c.preloaded, {{c.expected, 0}}}});
        // The marks are static and would add up over the cases; the checks below count from zero.
        Constants::testMarksObtained = 0;
        Constants::testTotalMarks = 0;
        start();
        runInstructions();
        // Only entries made after this point may decide between Success and Failure.
        log.clear();
        enter();
        EXPECT_EQ(Constants::testMarksObtained, c.right ? 1 : 0);
        // The total rises by one for a wrong answer too; only the marks obtained tell the two
        // apart.
        EXPECT_EQ(Constants::testTotalMarks, 1);
        EXPECT_TRUE(log.contains(c.right ? QStringLiteral("Success") : QStringLiteral("Failure")));
        controller.reset();
        // The input flags do not belong to the controller, so dropping it does not clear them for
        // the next case.
        InputFlags::reset();
    }
}

TEST_F(CharacterEditingTestTest, aFurtherSubTaskStartsEmptyAndTheNextTaskPreparedAgain)
{
    addTasks("1501", {
        {QStringLiteral("ab"), {{QStringLiteral("ab"), 1}, {QStringLiteral("k"), 1}}},
        {QStringLiteral(" xyz "), {{QStringLiteral("xyz"), 2}}},
    });
    useSubLesson("1501");
    // Lists another sub-lesson after the one under test. It gets no tasks here, as the test ends
    // before reaching it.
    Constants::subLessonList = {subLesson("1501"), subLesson("1502")};
    start();
    runInstructions();
    enter();
    // The second sub-task of the task: an empty field, where Backspace removes nothing.
    EXPECT_EQ(field().text(), QString());
    EXPECT_EQ(field().cursorOffset(), 0);
    events();
    press(LogicalKeys::backspace);
    advance(500);
    EXPECT_TRUE(events().filter(QStringLiteral("say")).isEmpty());
    // A character typed while the success message plays is replaced by the next task's text.
    type(u'k');
    press(LogicalKeys::enter);
    // Lands inside the message: 100 + 50 ms lead up to it, and 300 ms of it have passed when "q"
    // is typed.
    advance(100 + 50 + 300);
    type(u'q');
    advance(5000);
    EXPECT_EQ(CharacterEditingTestController::typeCounters().taskIndex, 1);
    EXPECT_EQ(field().text(), QStringLiteral("xyz"));
    EXPECT_EQ(field().cursorOffset(), 2);
    EXPECT_EQ(Constants::testMarksObtained, 2);
    // The last sub-task: the field is emptied as the success message starts.
    press(LogicalKeys::enter);
    advance(100 + 50);
    EXPECT_EQ(field().text(), QString());
}

// ---------------------------------------------------------------- line editing

TEST_F(LineEditingTestTest, theTextShowsLineUnderLineWhileDownAndUpSpeakThePiecesAsStored)
{
    addTasks("1521", {{QStringLiteral("one two | three |four"), {{QStringLiteral("x"), 1}}}});
    useSubLesson("1521");
    start();
    // One stored string is used in two forms: the field shows the trimmed pieces joined by line
    // breaks, while lines() keeps the blanks around the bars, and these are what gets spoken.
    EXPECT_EQ(field().text(), QStringLiteral("one two\nthree\nfour"));
    EXPECT_EQ(field().cursorOffset(), 1);
    EXPECT_EQ(controller->lines(), QStringList({QStringLiteral("one two "), QStringLiteral(" three "), QStringLiteral("four")}));
    EXPECT_EQ(LineEditingTestController::lineIndices().lastLineIndex, 2);
    // The start value 1 serves twice: as the cursor offset, which is still inside "one", and
    // directly as the line index. The index is therefore not worked out from the line the cursor
    // stands in.
    EXPECT_EQ(LineEditingTestController::lineIndices().currentLineIndex, 1);
    runInstructions();
    events();
    // Starting from index 1, Down goes to 2 and then stays there; Up goes to 1, to 0, and stays
    // there. At either end the line is spoken once more.
    const std::pair<quint64, QString> steps[] = {
        {LogicalKeys::arrowDown, QStringLiteral("four")},
        {LogicalKeys::arrowDown, QStringLiteral("four")},
        {LogicalKeys::arrowUp, QStringLiteral(" three ")},
        {LogicalKeys::arrowUp, QStringLiteral("one two ")},
        {LogicalKeys::arrowUp, QStringLiteral("one two ")},
    };
    for (const auto& [key, line] : steps) {
        press(key);
        advance(1500);
        // The rate can be fixed at 0.5 because the shortest line spoken here, "four", already has
        // four units. Comparing the whole list also rules out a beep beside the speech.
        EXPECT_EQ(events(), QStringList {QStringLiteral("say en-US 0.5 \"%1\"").arg(line)});
    }
    // The keys are not judged and start no evaluation.
    EXPECT_EQ(Constants::testTotalMarks, 0);
}

TEST_F(LineEditingTestTest, aStartBeyondTheLinesPutsTheLineIndexOnTheLastLine)
{
    addTasks("1522", {{QStringLiteral("ab|cd"), {{QStringLiteral("x"), 9}}}});
    useSubLesson("1522");
    start();
    EXPECT_EQ(field().cursorOffset(), 5);
    EXPECT_EQ(LineEditingTestController::lineIndices().currentLineIndex, 1);
    runInstructions();
    events();
    press(LogicalKeys::arrowDown);
    advance(1500);
    EXPECT_EQ(events(), QStringList {heard(QStringLiteral("cd"))});
}

TEST_F(LineEditingTestTest, backspaceJoinsLinesAndADandaGoesSilently)
{
    // Offset 3 in the shown text is the place right after the line break: "a" is 0, "b" is 1 and
    // the break is 2. Backspace there removes the break itself.
    addTasks("1523", {{QStringLiteral("ab|cd\u0964"), {{QStringLiteral("x"), 3}}}});
    useSubLesson("1523");
    start();
    runInstructions();
    // Backspace at the start of the second line joins the two: one line left, while Down may still
    // reach the second index, which speaks nothing.
    press(LogicalKeys::backspace);
    advance(500);
    EXPECT_EQ(field().text(), QStringLiteral("abcd\u0964"));
    EXPECT_EQ(controller->lines(), QStringList {QStringLiteral("abcd\u0964")});
    // The last index stays as set from the two stored pieces although lines() has shrunk to one
    // entry, so an index up to lastLineIndex need not exist in lines().
    EXPECT_EQ(LineEditingTestController::lineIndices().lastLineIndex, 1);
    events();
    press(LogicalKeys::arrowDown);
    advance(1500);
    EXPECT_TRUE(events().filter(QStringLiteral("say")).isEmpty());
    // The danda at the end goes without a word.
    press(LogicalKeys::end);
    press(LogicalKeys::backspace);
    advance(500);
    EXPECT_EQ(field().text(), QStringLiteral("abcd"));
    EXPECT_TRUE(events().filter(QStringLiteral("say")).isEmpty());
    // A typed character makes the lines the field's.
    type(u'k');
    advance(500);
    EXPECT_EQ(controller->lines(), QStringList {QStringLiteral("abcdk")});
}

TEST_F(LineEditingTestTest, theAnswerIsTheLinesJoinedByBars)
{
    struct Case {
        QString field;
        QString expected;
        bool right;
    };
    // The cases fix the form of an answer: lines joined by exactly " | ", letter case kept, a
    // blank before a break spoiling the match, and an empty first or last line leaving no bar. A
    // "।" is dropped from the first of two lines but kept in the last.
    const Case cases[] = {
        {QStringLiteral("cat\ndog\nrat"), QStringLiteral("cat | dog | rat"), true},
        {QStringLiteral("cat\ndog\nrat"), QStringLiteral(" cat | dog | rat "), true},
        {QStringLiteral("cat\ndog\nrat"), QStringLiteral("cat|dog|rat"), false},
        {QStringLiteral("cat\ndog\nrat"), QStringLiteral("Cat | dog | rat"), false},
        {QStringLiteral("cat \ndog"), QStringLiteral("cat | dog"), false},
        {QStringLiteral("\ncat"), QStringLiteral("cat"), true},
        {QStringLiteral("cat\n"), QStringLiteral("cat"), true},
        {QStringLiteral("cat\u0964\ndog\u0964"), QStringLiteral("cat | dog\u0964"), true},
        {QStringLiteral("cat\u0964\ndog\u0964"), QStringLiteral("cat\u0964 | dog\u0964"), false},
        {QStringLiteral("cat\u0964\ndog\u0964"), QStringLiteral("cat | dog"), false},
        {QString(), QStringLiteral("  "), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString() + " / " + c.expected.toStdString());
        // answerOf() is static, so no lesson has to run for these cases. Comparing the outcome
        // with c.right lets matching and failing cases share one check.
        EXPECT_EQ(LineEditingTestController::answerOf(c.field) == c.expected.trimmed(), c.right);
    }
    // Through Enter: the unchanged field, its lines trimmed and "।" kept in the last line only.
    addTasks("1524", {{QStringLiteral(" cat\u0964 |dog\u0964"), {{QStringLiteral("cat | dog\u0964"), 0}}}});
    useSubLesson("1524");
    start();
    runInstructions();
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 1);
}

TEST_F(LineEditingTestTest, aFurtherSubTaskHidesTheTaskAndTheNextTaskBringsItsOwnLines)
{
    addTasks("1525", {
        {QStringLiteral("ab|cd"), {{QStringLiteral("ab | cd"), 0}, {QStringLiteral("k"), 0}}},
        {QStringLiteral(" x | y | z "), {{QStringLiteral("x | y | z"), 2}}},
    });
    useSubLesson("1525");
    Constants::subLessonList = {subLesson("1525"), subLesson("1526")};
    start();
    runInstructions();
    // Down speaks and moves between lines without touching the text, so the Enter after it still
    // judges "ab | cd" and gives the mark.
    press(LogicalKeys::arrowDown);
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 1);
    EXPECT_FALSE(controller->viewState().task.has_value());
    EXPECT_EQ(field().text(), QString());
    // Down still speaks the task's lines.
    events();
    press(LogicalKeys::arrowUp);
    advance(1500);
    EXPECT_EQ(events(), QStringList {heard(QStringLiteral("ab"))});
    type(u'k');
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 2);
    // The second task: its trimmed lines, its cursor, the line index at 0 whatever the start.
    EXPECT_EQ(field().text(), QStringLiteral("x\ny\nz"));
    EXPECT_EQ(field().cursorOffset(), 2);
    // Lines set on moving to a later task are trimmed, unlike those of the task shown by start(),
    // which keep their blanks: " y " is held as "y".
    EXPECT_EQ(controller->lines(), QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    EXPECT_EQ(LineEditingTestController::lineIndices().currentLineIndex, 0);
    EXPECT_EQ(LineEditingTestController::lineIndices().lastLineIndex, 2);
}

// ---------------------------------------------------------------- word editing

TEST_F(WordEditingTestTest, theTaskStartsWithTheCursorAtTheEndAndBackspaceWorksFromThere)
{
    addTasks("1531", {{QStringLiteral("  the cat  "), {{QStringLiteral("the ca"), 0}}}});
    useSubLesson("1531");
    start();
    EXPECT_EQ(field().text(), QStringLiteral("the cat"));
    // The sub-task's start of 0 has no effect; 7 is the length of the trimmed text.
    EXPECT_EQ(field().cursorOffset(), 7);
    runInstructions();
    events();
    press(LogicalKeys::backspace);
    advance(500);
    EXPECT_EQ(field().text(), QStringLiteral("the ca"));
    EXPECT_TRUE(events().contains(heard(QStringLiteral("t"))));
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 1);
}

TEST_F(WordEditingTestTest, aFurtherSubTaskEditsTheTextAsItWasLeftAndTheFieldGoesOnlyBeforeAnotherSubLesson)
{
    // The first mark is earned with nothing deleted: the field holds "the cat" and "thecat" is
    // expected, so the blank does not count.
    addTasks("1532", {
        {QStringLiteral("the cat"), {{QStringLiteral("thecat"), 0}, {QStringLiteral("the ca"), 0}}},
        {QStringLiteral(" sun "), {{QStringLiteral("sun"), 0}}},
    });
    useSubLesson("1532");
    Constants::subLessonList = {subLesson("1532"), subLesson("1533")};
    start();
    runInstructions();
    press(LogicalKeys::arrowLeft);
    advance(500);
    enter();
    // The text and cursor stay; the typed entries follow the text again.
    EXPECT_EQ(field().text(), QStringLiteral("the cat"));
    EXPECT_EQ(field().cursorOffset(), 6);
    EXPECT_EQ(field().typedCharacters().size(), 7);
    // Left moved the cursor from 7 to 6 before Enter, so Delete now takes the "t" behind it.
    press(LogicalKeys::deleteKey);
    advance(500);
    EXPECT_EQ(field().text(), QStringLiteral("the ca"));
    enter();
    EXPECT_EQ(Constants::testMarksObtained, 2);
    EXPECT_EQ(field().text(), QStringLiteral("sun"));
    EXPECT_EQ(field().cursorOffset(), 3);
    // The last sub-task of a sub-lesson that another follows: the field is emptied before the
    // next welcome screen.
    enter();
    advance(5000);
    EXPECT_EQ(field().text(), QString());
    EXPECT_EQ(Constants::currentSubLessonIndex, 1);
}

// The counterpart of the test before, which lists a following sub-lesson and finds the field
// emptied. Here the lesson goes on to the summary and "sun" has to stay.
TEST_F(WordEditingTestTest, theLastSubLessonLeavesTheFieldForTheSummary)
{
    addTasks("1534", {{QStringLiteral("sun"), {{QStringLiteral("sun"), 0}}}});
    useSubLesson("1534");
    start();
    runInstructions();
    // Discards the transcript up to here, so the entry looked for below can only come from what
    // follows this Enter.
    fake().transcript.take();
    enter();
    advance(5000);
    EXPECT_TRUE(fake().transcript.take().contains(QStringLiteral("replace ") + RouteNames::testSummary));
    EXPECT_EQ(field().text(), QStringLiteral("sun"));
}

} // namespace
