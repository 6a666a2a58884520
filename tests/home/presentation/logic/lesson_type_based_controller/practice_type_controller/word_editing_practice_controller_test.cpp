/*
 * Checks the answer modes of word editing: which keys change the text, which are judged, and what
 * text and cursor an answer leaves behind. A step's type id is looked up in a static map of type
 * names, and the name together with the presence of a preloaded text selects the mode. The tests
 * store tasks and steps, start the lesson, wait out the instructions and send keys through keys()
 * or as raw events. They then compare the field, its cursor and its list of typed characters, and
 * read the verdict from the dialogs. Loops reset the controller and usually the static keyboard
 * flags before the next row.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_editing_practice_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_fixture.h"

#include <vector>

namespace {

// Ids that the fixture ties to type names; a step names its answer mode through one of them.
const QString exactType = QStringLiteral("511");
const QString cursorType = QStringLiteral("512");
const QString backSpaceType = QStringLiteral("513");
const QString deleteType = QStringLiteral("514");
const QString anyType = QStringLiteral("515");
// The right dialog 2 s after the judging and 1 s more: long enough for either dialog.
constexpr qint64 dialogAfterMs = 2000 + 1000 + 10;

class WordEditingPracticeTest : public WordLessonTest<WordEditingPracticeController> {
protected:
    // The map is static and shared with other tests, so it is filled here and cleared in the
    // destructor. The type names matter by the words they contain.
    WordEditingPracticeTest()
    {
        useCourse(QStringLiteral("EN_MR"));
        Constants::expectedInputTypeWithIdMap = {
            {exactType, QStringLiteral("LessonTypeName.EXACT")},
            {cursorType, QStringLiteral("LessonTypeName.CURSOR_POSITION")},
            {backSpaceType, QStringLiteral("LessonTypeName.WITH_BACK_SPACE")},
            {deleteType, QStringLiteral("LessonTypeName.WITH_DELETE")},
            {anyType, QStringLiteral("LessonTypeName.ANY_OF")},
        };
    }
    ~WordEditingPracticeTest() override { Constants::expectedInputTypeWithIdMap.clear(); }

    // Keys as text: a character types itself, <Name> presses a named key.
    void keys(const QString& text)
    {
        // A name that is not in the table yields key 0 from value(), so new names have to be added
        // here before a test uses them.
        static const QHash<QString, quint64> named {
            {QStringLiteral("Left"), LogicalKeys::arrowLeft}, {QStringLiteral("Right"), LogicalKeys::arrowRight},
            {QStringLiteral("Backspace"), LogicalKeys::backspace}, {QStringLiteral("Delete"), LogicalKeys::deleteKey},
            {QStringLiteral("Enter"), LogicalKeys::enter}, {QStringLiteral("Tab"), LogicalKeys::tab},
        };
        // For "<Left>" at index 0 the closing bracket is at 5, so mid(1, 4) gives "Left" and the
        // loop goes on behind the bracket. A '<' needs its '>' and cannot be typed as a character
        // itself.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'<') {
                const qsizetype end = text.indexOf(u'>', i);
                press(named.value(text.mid(i + 1, end - i - 1)));
                i = end;
            } else {
                type(text.at(i));
            }
            // Longer than the 100 ms before a key is judged, so one key is dealt with before the
            // next arrives, and the answer has taken effect on the field when keys() returns.
            advance(200);
        }
    }
};

// The field is compared after the judging but before the dialog, so text and cursor show what the
// answer itself did. A wrong answer to a preloaded text brings back both: in the last "any" row
// the cursor goes from 1 to 3, "y" makes "abcy", and the field returns to "abc" with the cursor at
// 1.
TEST_F(WordEditingPracticeTest, eachAnswerModeJudgesItsKeyAndLeavesOrPutsBackTheText)
{
    struct Case {
        const char* mode;
        QString preloaded;
        QString typeId;
        QString expected;
        // start is where the cursor stands at first, expectedCursor where Enter has to find it.
        // With "abcd", start 4 and expectedCursor 2, two Lefts and Enter are right, while one Left
        // leaves the cursor at 3 and is wrong.
        int start;
        int expectedCursor;
        QString keys;
        // "none" means that no dialog opened, as when keys only move the cursor or edit the text
        // and Enter is not pressed.
        const char* judged;
        QString text;
        int cursor;
    };
    const Case cases[] = {
        // Exact: the key is judged, and only a right one acts on the text.
        {"exact", QStringLiteral("abc"), exactType, QStringLiteral("d"), 3, 0, QStringLiteral("d"), "right", QStringLiteral("abcd"), 4},
        {"exact", QStringLiteral("abc"), exactType, QStringLiteral("d"), 3, 0, QStringLiteral("x"), "wrong", QStringLiteral("abc"), 3},
        {"exact", QStringLiteral("abc"), exactType, QStringLiteral("Backspace"), 3, 0, QStringLiteral("<Backspace>"), "right",
            QStringLiteral("ab"), 2},
        // Cursor: the keys move the cursor, Enter is judged on where it stands.
        {"cursor", QStringLiteral("abcd"), cursorType, QString(), 4, 2, QStringLiteral("<Left><Left>"), "none", QStringLiteral("abcd"), 2},
        {"cursor", QStringLiteral("abcd"), cursorType, QString(), 4, 2, QStringLiteral("<Left><Left><Enter>"), "right",
            QStringLiteral("abcd"), 2},
        {"cursor", QStringLiteral("abcd"), cursorType, QString(), 4, 2, QStringLiteral("<Left><Enter>"), "wrong", QStringLiteral("abcd"), 4},
        // Backspace: one Backspace that leaves the expected text; any other key is wrong.
        {"back space", QStringLiteral("abcd"), backSpaceType, QStringLiteral("abc"), 4, 0, QStringLiteral("<Backspace>"), "right",
            QStringLiteral("abc"), 3},
        {"back space", QStringLiteral("abcd"), backSpaceType, QStringLiteral("abc"), 4, 0, QStringLiteral("<Delete>"), "wrong",
            QStringLiteral("abcd"), 4},
        {"back space", QStringLiteral("abcd"), backSpaceType, QStringLiteral("abc"), 4, 0, QStringLiteral("x"), "wrong",
            QStringLiteral("abcd"), 4},
        // Delete: the same with Delete.
        {"delete", QStringLiteral("abcd"), deleteType, QStringLiteral("bcd"), 0, 0, QStringLiteral("<Delete>"), "right",
            QStringLiteral("bcd"), 0},
        {"delete", QStringLiteral("abcd"), deleteType, QStringLiteral("bcd"), 0, 0, QStringLiteral("<Backspace>"), "wrong",
            QStringLiteral("abcd"), 0},
        // Free editing: typing and, with "any", Backspace and Delete; Enter judges the text.
        {"any", QStringLiteral("abc"), anyType, QStringLiteral("abcx"), 3, 0, QStringLiteral("x"), "none", QStringLiteral("abcx"), 4},
        {"any", QStringLiteral("abc"), anyType, QStringLiteral("abcx"), 3, 0, QStringLiteral("x<Enter>"), "right", QStringLiteral("abcx"), 4},
        {"any", QStringLiteral("abcd"), anyType, QStringLiteral("abc"), 4, 0, QStringLiteral("<Backspace><Enter>"), "right",
            QStringLiteral("abc"), 3},
        {"any", QStringLiteral("abc"), anyType, QStringLiteral("abcx"), 1, 0, QStringLiteral("<Right><Right>y<Enter>"), "wrong",
            QStringLiteral("abc"), 1},
        // Without a preloaded text every key is judged as a key press.
        {"free key", QString(), cursorType, QStringLiteral("k"), 0, 0, QStringLiteral("k"), "right", QString(), 0},
        {"free key", QString(), cursorType, QStringLiteral("k"), 0, 0, QStringLiteral("l"), "wrong", QString(), 0},
        {"free key", QStringLiteral("null"), QStringLiteral("599"), QStringLiteral("k"), 0, 0, QStringLiteral("<Tab>"), "wrong",
            QStringLiteral("null"), 0},
        {"exact, free typing", QString(), exactType, QStringLiteral("k"), 0, 0, QStringLiteral("k"), "right", QStringLiteral("k"), 1},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.mode) + QStringLiteral(": ") + c.keys).toStdString());
        ++made;
        useSubLesson(QByteArray::number(1300 + made).constData());
        const QByteArray task = QByteArray::number(3900 + made);
        addTask(task.constData(), 1, c.preloaded);
        addStep(task.constData(), {.expected = c.expected, .typeId = c.typeId, .start = c.start, .expectedCursor = c.expectedCursor});
        start();
        runInstructions();
        events();
        keys(c.keys);
        // Judged 100 ms after the last key: the text as the answer left it.
        EXPECT_EQ(field().text(), c.text);
        EXPECT_EQ(field().cursorOffset(), c.cursor);
        // The list of typed characters is kept beside the text, and the two have to agree after an
        // edit as well as after a text has been put back.
        EXPECT_EQ(field().typedCharacters().join(QString()), c.text);
        EXPECT_EQ(judgementAfter(dialogAfterMs), QString::fromLatin1(c.judged));
        controller.reset();
        InputFlags::reset();
    }
}

// A sub-task answered with Backspace or Delete takes no letter into the text: a letter is only a
// wrong key, and nothing of it is written or heard.
TEST_F(WordEditingPracticeTest, aLetterTypesNothingWhereBackspaceOrDeleteIsAsked)
{
    struct Case {
        const char* mode;
        QString typeId;
        QString expected;
        int start;
    };
    const Case cases[] = {
        {"back space", backSpaceType, QStringLiteral("abc"), 4},
        {"delete", deleteType, QStringLiteral("bcd"), 0},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ++made;
        useSubLesson(QByteArray::number(1350 + made).constData());
        const QByteArray task = QByteArray::number(3950 + made);
        addTask(task.constData(), 1, QStringLiteral("abcd"));
        addStep(task.constData(), {.expected = c.expected, .typeId = c.typeId, .start = c.start});
        start();
        runInstructions();
        events();
        // Text and cursor are compared at once, before any time passes, so even a letter that was
        // written and then taken back at the judging would be caught.
        type(u'x');
        EXPECT_EQ(field().text(), QStringLiteral("abcd"));
        EXPECT_EQ(field().cursorOffset(), c.start);
        // Still short of the 100 ms to the judging, so the silence checked here belongs to the key
        // itself and not to the verdict.
        advance(90);
        EXPECT_FALSE(events().contains(sayCharacter(QStringLiteral("x"))));
        EXPECT_EQ(judgementAfter(dialogAfterMs), QStringLiteral("wrong"));
        EXPECT_EQ(field().text(), QStringLiteral("abcd"));
        controller.reset();
        InputFlags::reset();
    }
}

// The words are looked for in a fixed order, and their place in the name does not matter.
// "WITH_BACK_SPACE_TO_CURSOR" gives cursor although back space stands first; back space likewise
// goes before delete, and so does exact. "ANY_OF" contains none of these words and gives none.
// Without a preloaded text the delete type falls back to freeKey, while exact stays exact.
TEST_F(WordEditingPracticeTest, theModeIsTheFirstWordTheTypeNameContains)
{
    struct Case {
        const char* typeName;
        bool preloaded;
        WordEditingPracticeController::AnswerMode mode;
    };
    using Mode = WordEditingPracticeController::AnswerMode;
    const Case cases[] = {
        {"LessonTypeName.CURSOR_POSITION_WITH_DELETE", true, Mode::cursor},
        {"LessonTypeName.WITH_BACK_SPACE_TO_CURSOR", true, Mode::cursor},
        {"LessonTypeName.WITH_DELETE_OR_BACK_SPACE", true, Mode::backSpace},
        {"LessonTypeName.DELETE_EXACT", true, Mode::exact},
        {"LessonTypeName.WITH_BACK_SPACE", true, Mode::backSpace},
        {"LessonTypeName.ANY_OF", true, Mode::none},
        {"LessonTypeName.WITH_DELETE", false, Mode::freeKey},
        {"LessonTypeName.EXACT", false, Mode::exact},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        ++made;
        // The same id is given a new name in each row, so it has to be set before start() loads
        // the step that uses it.
        Constants::expectedInputTypeWithIdMap.insert(QStringLiteral("520"), QString::fromLatin1(c.typeName));
        useSubLesson(QByteArray::number(1300 + made).constData());
        const QByteArray task = QByteArray::number(3900 + made);
        addTask(task.constData(), 1, c.preloaded ? QStringLiteral("abc") : QString());
        addStep(task.constData(), {.expected = QStringLiteral("abc"), .typeId = QStringLiteral("520")});
        start();
        runInstructions();
        // The mode is chosen at a key-up.
        press(LogicalKeys::arrowDown);
        EXPECT_EQ(controller->answerMode(), c.mode);
        controller.reset();
        InputFlags::reset();
    }
}

// The stored text "null" counts as no text, yet the field shows its four letters. Whoever needs to
// know whether there is a text to edit has to ask hasNoPreloadedText() and not look at the field.
TEST_F(WordEditingPracticeTest, theFirstTaskDecidesWhetherTheSubLessonHasAText)
{
    for (const QString& preloaded : {QString(), QStringLiteral("null"), QStringLiteral("abc")}) {
        SCOPED_TRACE(preloaded.toStdString());
        useSubLesson(preloaded.isEmpty() ? "1301" : preloaded == QLatin1String("null") ? "1302" : "1303");
        const char* task = preloaded.isEmpty() ? "3901" : preloaded == QLatin1String("null") ? "3902" : "3903";
        addTask(task, 1, preloaded);
        // An empty text only allows a start of 0, because a starting cursor beyond the first text
        // makes the load fail.
        addStep(task, {.expected = QStringLiteral("k"), .typeId = anyType, .start = int(preloaded.size()) > 0 ? 1 : 0});
        start();
        EXPECT_EQ(controller->hasNoPreloadedText(), preloaded != QLatin1String("abc"));
        // The field shows the stored text as it stands, one typed entry per code unit.
        EXPECT_EQ(field().text(), preloaded);
        EXPECT_EQ(field().typedCharacters().size(), preloaded.size());
        EXPECT_EQ(field().cursorOffset(), preloaded.isEmpty() ? 0 : 1);
        EXPECT_EQ(controller->savedCursorOffset(), field().cursorOffset());
        controller.reset();
    }
}

// The cursor may stand at 0 to 3 in "abc", so 4 is out of range. The failed load still sets
// isInitialised, which means that isSuccess has to be read as well. The time of the instructions
// then passes with nothing spoken.
TEST_F(WordEditingPracticeTest, aStartingCursorBeyondTheFirstTextIsAFailedLoad)
{
    addTask("3981", 1, QStringLiteral("abc"));
    addStep("3981", {.expected = QStringLiteral("abc"), .typeId = anyType, .start = 4});
    start();
    EXPECT_TRUE(controller->viewState().isInitialised);
    EXPECT_FALSE(controller->viewState().isSuccess);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Exception accur in fetchTaskAndSubTaskData ")));
    runInstructions();
    EXPECT_TRUE(said().isEmpty());
}

// Only the first text is checked strictly: its start of 2 is just allowed for "ab". The second
// task asks for 9 in "xyz" and gets 3, both when the text is loaded and when a wrong answer puts
// it back.
TEST_F(WordEditingPracticeTest, aStartingCursorBeyondALaterTextIsTakenToItsEnd)
{
    addTask("3981", 1, QStringLiteral("ab"));
    addStep("3981", {.expected = QStringLiteral("abc"), .typeId = anyType, .start = 2});
    addTask("3982", 2, QStringLiteral("xyz"));
    addStep("3982", {.expected = QStringLiteral("xy"), .typeId = backSpaceType, .start = 9});
    start();
    runInstructions();
    keys(QStringLiteral("c<Enter>"));
    EXPECT_EQ(judgementAfter(dialogAfterMs), QStringLiteral("right"));
    // Lets the success message and the next task's instructions finish, so the following keys are
    // an answer to the new sub-task.
    advance(10'000);
    // The next task's text, the cursor at its end.
    ASSERT_EQ(controller->viewState().subTask->expectedInput, QStringLiteral("xy"));
    EXPECT_TRUE(controller->viewState().isSuccess);
    EXPECT_EQ(field().text(), QStringLiteral("xyz"));
    EXPECT_EQ(field().cursorOffset(), 3);
    EXPECT_EQ(controller->savedCursorOffset(), 3);
    // A wrong answer puts the text back with the cursor at its end again.
    keys(QStringLiteral("<Delete>"));
    EXPECT_EQ(judgementAfter(dialogAfterMs), QStringLiteral("wrong"));
    EXPECT_EQ(field().text(), QStringLiteral("xyz"));
    EXPECT_EQ(field().cursorOffset(), 3);
    // The wrong dialog blocks the keys until it closes; a Backspace sent earlier would not be
    // taken as an answer.
    advance(5000);
    keys(QStringLiteral("<Backspace>"));
    EXPECT_EQ(judgementAfter(dialogAfterMs), QStringLiteral("right"));
    EXPECT_EQ(field().text(), QStringLiteral("xy"));
}

// The second sub-task has a start of 1, but on moving to it the field keeps "abc" and cursor 3
// from the answer before. The start is used only when the wrong key brings back the task's own
// "abcd", which puts the cursor at 1. After that the expected "ab" is two Backspaces away from the
// end instead of one.
TEST_F(WordEditingPracticeTest, aWrongAnswerPutsBackTheTasksTextNotWhatTheSubTasksBeforeMadeOfIt)
{
    addTask("3981", 1, QStringLiteral("abcd"));
    addStep("3981", {.expected = QStringLiteral("abc"), .typeId = backSpaceType, .start = 4});
    addStep("3981", {.expected = QStringLiteral("ab"), .typeId = backSpaceType, .start = 1});
    start();
    runInstructions();
    keys(QStringLiteral("<Backspace>"));
    EXPECT_EQ(judgementAfter(dialogAfterMs), QStringLiteral("right"));
    advance(10'000);
    // The next sub-task goes on from the text and cursor the last one left.
    ASSERT_EQ(controller->viewState().subTask->expectedInput, QStringLiteral("ab"));
    EXPECT_EQ(field().text(), QStringLiteral("abc"));
    EXPECT_EQ(field().cursorOffset(), 3);
    keys(QStringLiteral("<Delete>"));
    EXPECT_EQ(judgementAfter(dialogAfterMs), QStringLiteral("wrong"));
    EXPECT_EQ(field().text(), QStringLiteral("abcd"));
    EXPECT_EQ(field().cursorOffset(), 1);
    EXPECT_EQ(field().typedCharacters(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

// Both runs turn "ab" into "abc", once by an exact key that is judged directly and once by typing
// and Enter. After the exact key the next task starts with the old text and cursor 3, and its own
// "xyz" with start 1 is not loaded.
TEST_F(WordEditingPracticeTest, theNextTaskBringsItsTextUnlessTheLastAnswerWasAnExactKey)
{
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        useSubLesson(exact ? "1302" : "1301");
        const char* first = exact ? "3903" : "3901";
        const char* second = exact ? "3904" : "3902";
        addTask(first, 1, QStringLiteral("ab"));
        addStep(first, {.expected = exact ? QStringLiteral("c") : QStringLiteral("abc"), .typeId = exact ? exactType : anyType, .start = 2});
        addTask(second, 2, QStringLiteral("xyz"));
        addStep(second, {.expected = QStringLiteral("xyz"), .typeId = anyType, .start = 1});
        start();
        runInstructions();
        keys(exact ? QStringLiteral("c") : QStringLiteral("c<Enter>"));
        EXPECT_EQ(judgementAfter(dialogAfterMs), QStringLiteral("right"));
        advance(10'000);
        // Confirms that the second task has been reached; otherwise an unchanged "abc" could just
        // mean that the lesson had not moved on.
        ASSERT_EQ(controller->viewState().subTask->expectedInput, QStringLiteral("xyz"));
        EXPECT_EQ(field().text(), exact ? QStringLiteral("abc") : QStringLiteral("xyz"));
        EXPECT_EQ(field().cursorOffset(), exact ? 3 : 1);
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(WordEditingPracticeTest, theReleaseOfShiftAfterAShiftedKeyIsNoKeyOfItsOwn)
{
    // The last two values are the Shift and Control states at the time of the event. The release
    // of Shift carries false, because the key is no longer held by then.
    const KeyEvent shiftDown {KeyEvent::Type::Down, LogicalKeys::shiftLeft, 0, {}, true, false};
    const KeyEvent shiftUp {KeyEvent::Type::Up, LogicalKeys::shiftLeft, 0, {}, false, false};
    const KeyEvent letterDown {KeyEvent::Type::Down, 107, 0, QStringLiteral("K"), true, false};
    struct Case {
        const char* order;
        // The releases are sent in this order, 50 ms apart; the key-downs are the same in both
        // cases.
        std::vector<KeyEvent> releases;
        const char* judged;
        // The code that the log has to show for the judged key. S107 is key 107 with Shift held,
        // the same as the code of the expected "K".
        const char* userCode;
    };
    const Case cases[] = {
        // Shift released after the letter: the letter is Shift+k, and Shift's release is dropped.
        {"letter first", {KeyEvent {KeyEvent::Type::Up, 107, 0, QStringLiteral("K"), true, false}, shiftUp}, "right", "S107"},
        // Shift released first: keys rolled are judged in their order, so Shift is the answer, and
        // the letter released during its judgement is not judged.
        {"shift first", {shiftUp, KeyEvent {KeyEvent::Type::Up, 107, 0, QStringLiteral("k"), false, false}}, "wrong",
            "8589934850"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ++made;
        useSubLesson(QByteArray::number(1300 + made).constData());
        const QByteArray task = QByteArray::number(3900 + made);
        // Key practice: every key is judged.
        addTask(task.constData(), 1, QString());
        addStep(task.constData(), {.expected = QStringLiteral("K")});
        start();
        runInstructions();
        events();
        log.clear();
        controller->onKeyPressedByUser(shiftDown);
        controller->onKeyPressedByUser(letterDown);
        controller->onKeyPressedByUser(c.releases.at(0));
        // Less than the 100 ms before a judging, so the second release arrives while the first is
        // still waiting to be judged. That is where it could replace the first key or be judged as
        // well.
        advance(50);
        controller->onKeyPressedByUser(c.releases.at(1));
        // Judged 100 ms after the last release that counts.
        EXPECT_EQ(judgementAfter(100 + dialogAfterMs), QString::fromLatin1(c.judged));
        EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is S107 and keycode of user input is ")
            + QString::fromLatin1(c.userCode)))
            << log.lines().join(u'\n').toStdString();
        // The verdict alone would not reveal a second judging, so the comparison lines in the log
        // are counted.
        EXPECT_EQ(log.lines().filter(QStringLiteral("keycode of expected input is S107")).size(), 1)
            << "one key judged, once";
        controller.reset();
        InputFlags::reset();
    }
}

// Has two parts. In the first, keys that only move about are sent with the keyboard free, and no
// judging may follow. In the second, a wrong Enter blocks the keyboard and a Backspace is sent
// during the block: the field shortens "ab cd" by itself, and the release restores it from the
// typed text.
TEST_F(WordEditingPracticeTest, keysUpWhileBlockedUndoTheFieldsOwnEditsAndWordJumpsAreNeverJudged)
{
    addTask("3981", 1, QStringLiteral("ab cd"));
    addStep("3981", {.expected = QStringLiteral("ab cdx"), .typeId = anyType, .start = 0});
    start();
    runInstructions();
    events();
    log.clear();
    // Control+Right jumps over "ab " and speaks the word there, and is not judged; Tab does not beep.
    pressWithControl(LogicalKeys::arrowRight);
    press(LogicalKeys::tab);
    advance(2000);
    const QStringList heard = events();
    EXPECT_TRUE(heard.contains(QStringLiteral("say en-US 0.5 \"cd\""))) << heard.join(u'\n').toStdString();
    EXPECT_FALSE(heard.contains(beep));
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    // A wrong answer blocks the keys until its dialog has closed: Backspace in that time deletes in
    // the field, and its release writes the typed text back.
    keys(QStringLiteral("<Enter>"));
    // The undo is tied to the block. keys() has already waited 200 ms, so the wrong answer has
    // been judged and the dialog is on its way.
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    // Puts the cursor at the end of "ab cd", so that Backspace has a character to delete; at 0 the
    // text would stay the same with or without the undo.
    field().setSelection(AnswerFieldModel::Selection::collapsed(5));
    press(LogicalKeys::backspace);
    EXPECT_EQ(field().text(), QStringLiteral("ab cd"));
    EXPECT_TRUE(log.contains(QStringLiteral("639 ab cd")));
}

} // namespace
