/*
 * Checks character practice on an answer field that can be edited, where a key both changes the
 * text or cursor and is judged as an answer. Tests store a task with its expected keys in order,
 * start the lesson and then press keys through the shared fixture. The field reacts when the key
 * goes down and the judging follows later, so a wrong or blocked key has to be undone. The text
 * lives on across sub-tasks and tasks, which makes later expectations depend on the keys before
 * them.
 */
#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_editing_practice_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_fixture.h"

namespace {

// The Devanagari sign that removes a consonant's vowel and can join it to the next consonant.
const QString virama = QStringLiteral("\u094D");

// Binds the shared field fixture to this controller; it needs nothing of its own.
class CharacterEditingPracticeTest : public FieldPracticeTest<CharacterEditingPracticeController> {};

// Cursor positions count UTF-16 units, while arrows move by whole syllables. With a consonant and
// a vowel sign the cursor goes from 2 straight to 0.
TEST_F(CharacterEditingPracticeTest, typedKeysGoToTheEndAndArrowsSpeakTheSyllableOrBeepAtTheStart)
{
    addTask("3991", 1, QString());
    for (const QString& expected : {ka, signI, QStringLiteral("LeftArrow"), QStringLiteral("LeftArrow"), ssa})
        addSubTask("3991", expected);
    start();
    EXPECT_EQ(field().text(), QString());
    runInstructions();
    events();

    rightKey(keyFor(ka));
    rightKey(keyFor(signI));
    EXPECT_EQ(field().text(), ka + signI);
    EXPECT_EQ(field().selection(), Selection::collapsed(2));
    events();

    // The first Left lands before the consonant: consonant and vowel sign are one syllable.
    rightKey(LogicalKeys::arrowLeft);
    EXPECT_EQ(field().selection(), Selection::collapsed(0));
    QStringList seen = events();
    ASSERT_FALSE(seen.isEmpty());
    // The syllable has to be the first thing heard, ahead of the right dialog's praise.
    EXPECT_EQ(seen.first(), say(ka + signI));
    EXPECT_FALSE(seen.contains(beep));
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog right")));

    // The second finds the cursor at the start already: a beep and nothing spoken, still right.
    rightKey(LogicalKeys::arrowLeft);
    seen = events();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), beep);
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog right")));
    // The count is 2 although only the second Left began at the start; the first one ended there.
    EXPECT_EQ(controller->leftArrowAtStartCount(), 2);

    // A typed character goes to the end although the cursor stands at the start.
    rightKey(keyFor(ssa));
    EXPECT_EQ(field().text(), ka + signI + ssa);
    EXPECT_EQ(field().selection(), Selection::collapsed(3));
    // Typing a character sets the count back to zero.
    EXPECT_EQ(controller->leftArrowAtStartCount(), 0);
    // The saved answer is reached without a controller, and it has to match the field once the
    // last key is judged.
    EXPECT_EQ(CharacterEditingPracticeController::savedAnswerText(), ka + signI + ssa);
    EXPECT_TRUE(controller->viewState().showSubLessonInfoSuccess);
}

// Movement and speech use different units here. Left crosses three characters, from 3 to 0, but
// only the first two are read aloud.
TEST_F(CharacterEditingPracticeTest, aConsonantWithViramaIsReadWithoutTheConsonantAfterIt)
{
    addTask("3991", 1, QString());
    for (const QString& expected : {ka, virama, ssa, QStringLiteral("LeftArrow"), QStringLiteral("LeftArrow")})
        addSubTask("3991", expected);
    start();
    runInstructions();
    rightKey(keyFor(ka));
    rightKey(keyFor(virama));
    rightKey(keyFor(ssa));
    events();
    // The conjunct is one step for the cursor; what is read is the consonant with its virama.
    rightKey(LogicalKeys::arrowLeft);
    EXPECT_EQ(field().selection(), Selection::collapsed(0));
    // value(0) gives an empty string when nothing was logged, so the check then fails without an
    // out-of-range access.
    EXPECT_EQ(events().value(0), say(ka + virama));
    rightKey(LogicalKeys::arrowLeft);
    EXPECT_EQ(events().value(0), beep);
}

// A wrong key must not cost the learner any text. The field is put back to its state before the
// key, cursor included, so that the same sub-task can be answered.
TEST_F(CharacterEditingPracticeTest, aWrongBackspaceGetsTextAndCursorBack)
{
    addTask("3991", 1, QString());
    for (const QString& expected : {ka, ssa, QStringLiteral("LeftArrow"), QStringLiteral("RightArrow")})
        addSubTask("3991", expected);
    start();
    runInstructions();
    rightKey(keyFor(ka));
    rightKey(keyFor(ssa));
    rightKey(LogicalKeys::arrowLeft);
    // Left moved from 2 to 1, so Backspace will remove the first consonant and leave the second.
    ASSERT_EQ(field().selection(), Selection::collapsed(1));
    events();

    press(LogicalKeys::backspace);
    // The field deleted when the key went down; the judging puts everything back.
    EXPECT_EQ(field().text(), ssa);
    fake().scheduler.advance(wrongKeyRunMs);
    EXPECT_EQ(field().text(), ka + ssa);
    EXPECT_EQ(field().selection(), Selection::collapsed(1));
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog wrong")));
    EXPECT_FALSE(seen.contains(QStringLiteral("dialog right")));
    EXPECT_EQ(CharacterEditingPracticeController::typeCounters().wrongAttemptCount, 1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());

    // The same sub-task is asked again and can be answered.
    rightKey(LogicalKeys::arrowRight);
    EXPECT_EQ(field().selection(), Selection::collapsed(2));
    // Right goes from 1 to 2, the end of the text, and a beep is heard there.
    EXPECT_TRUE(events().contains(beep));
}

// Backspace removes the character before the cursor and Delete the one after it. In a text of
// three characters, Backspace at 3 takes the last, Backspace at 2 takes the blank, and Delete at 0
// takes the first.
TEST_F(CharacterEditingPracticeTest, backspaceAndDeleteSpeakWhatTheyRemoved)
{
    struct Case {
        const char* subLesson;
        const char* name;
        QString expected;
        quint64 key;
        int cursorBefore;
        QString textAfter;
        QString spoken;
    };
    const Case cases[] = {
        {"1201", "backspace", QStringLiteral("Backspace"), LogicalKeys::backspace, 3, ka + QStringLiteral(" "), say(ssa)},
        {"1202", "backspace of the blank", QStringLiteral("Backspace"), LogicalKeys::backspace, 2, ka + ssa, say(QStringLiteral("space"))},
        {"1203", "delete", QStringLiteral("Delete"), LogicalKeys::deleteKey, 0, QStringLiteral(" ") + ssa, say(ka)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sub-lesson of its own keeps the tasks of the cases apart.
        useSubLesson(c.subLesson);
        addTask(c.subLesson, 1, QString());
        for (const QString& expected : {ka, QStringLiteral(" "), ssa, c.expected})
            addSubTask(c.subLesson, expected);
        start();
        runInstructions();
        rightKey(keyFor(ka));
        rightKey(keyFor(QStringLiteral(" ")));
        rightKey(keyFor(ssa));
        ASSERT_EQ(field().text(), ka + QStringLiteral(" ") + ssa);
        // The cursor is set directly, since reaching the place with arrows would be judged as
        // answers.
        field().setSelection(Selection::collapsed(c.cursorBefore));
        events();
        press(c.key);
        fake().scheduler.advance(rightKeyRunMs);
        EXPECT_EQ(field().text(), c.textAfter) << field().text().toStdString();
        const QStringList seen = events();
        EXPECT_EQ(seen.value(0), c.spoken) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("dialog right")));
        controller.reset();
    }
}

TEST_F(CharacterEditingPracticeTest, keysWhileBlockedSnapBackAndTabBeepsAndIsJudged)
{
    addTask("3991", 1, QString());
    // The third expected key is never given, so a sub-task stays open for the wrong keys further
    // down.
    for (const QString& expected : {ka, ssa, ssa})
        addSubTask("3991", expected);
    start();
    runInstructions();
    rightKey(keyFor(ka));
    press(keyFor(ssa));
    fake().scheduler.advance(100);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    // An arrow and a Backspace during the two seconds: the field is put back at the key-up.
    press(LogicalKeys::arrowLeft);
    press(LogicalKeys::backspace);
    EXPECT_EQ(field().text(), ka + ssa);
    EXPECT_EQ(field().selection(), Selection::collapsed(2));
    // Lets the right answer finish, so that Tab meets a free keyboard.
    fake().scheduler.advance(rightKeyRunMs);
    events();

    // Tab: a beep 300 ms after the key-up, the field asks for the focus, and the key is wrong here.
    QSignalSpy focus(&field(), &AnswerFieldModel::focusRequested);
    press(LogicalKeys::tab);
    // The focus is asked for at once, while the beep waits for its 300 ms.
    EXPECT_EQ(focus.count(), 1);
    fake().scheduler.advance(299);
    EXPECT_FALSE(events().contains(beep));
    fake().scheduler.advance(1);
    EXPECT_TRUE(events().contains(beep));
    fake().scheduler.advance(wrongKeyRunMs);
    EXPECT_TRUE(events().contains(QStringLiteral("dialog wrong")));

    // Shift+Tab neither beeps nor asks for the focus; Control and Shift together give "S".
    press(LogicalKeys::tab, true);
    EXPECT_EQ(controller->pressedKeyCode(), QStringLiteral("S4294967305"));
    EXPECT_EQ(focus.count(), 1);
    fake().scheduler.advance(wrongKeyRunMs);
    EXPECT_FALSE(events().contains(beep));
    press(LogicalKeys::arrowRight, true, true);
    EXPECT_EQ(controller->pressedKeyCode(), QStringLiteral("S4294968067"));
    // With Control alone the same key number gets the prefix "C", so a code tells the modifier and
    // the key apart.
    press(LogicalKeys::arrowRight, false, true);
    EXPECT_EQ(controller->pressedKeyCode(), QStringLiteral("C4294968067"));
}

// Space and Enter each add one blank, which gives the two blanks between the consonants. Tab is a
// right answer here but leaves the text as it is.
TEST_F(CharacterEditingPracticeTest, spaceAndEnterPutABlankAndTabTypesNothing)
{
    addTask("3991", 1, QString());
    for (const QString& expected : {ka, QStringLiteral(" "), QStringLiteral("Enter"), QStringLiteral("TAB"), ssa})
        addSubTask("3991", expected);
    start();
    runInstructions();
    rightKey(keyFor(ka));
    rightKey(keyFor(QStringLiteral(" ")));
    rightKey(LogicalKeys::enter);
    rightKey(LogicalKeys::tab);
    rightKey(keyFor(ssa));
    EXPECT_EQ(field().text(), ka + QStringLiteral("  ") + ssa);
    EXPECT_TRUE(controller->viewState().showSubLessonInfoSuccess);
}

// The tasks allow reinforcement, yet this kind of practice goes on to the next task without a
// round.
TEST_F(CharacterEditingPracticeTest, aNewScreenStartsEmptyAndNoReinforcementRoundIsGiven)
{
    addTask("3991", 1, QString(), true);
    addSubTask("3991", ka);
    addTask("3992", 2, QString(), true);
    addSubTask("3992", ssa);
    // Put in place before start() to show that text from an earlier screen is not carried over.
    CharacterEditingPracticeController::savedAnswerText() = QStringLiteral("left over");
    start();
    runInstructions();
    EXPECT_EQ(field().text(), QString());
    rightKey(keyFor(ka));
    // Straight to the next task, the text kept.
    EXPECT_EQ(controller->viewState().task->serverId, QStringLiteral("3992"));
    EXPECT_FALSE(controller->viewState().showReinforcementText);
    EXPECT_EQ(field().text(), ka);
    // Waits for the new task's instructions: 300 ms of lead, then two utterances of 50 ms waiting
    // and 1,000 ms speech.
    fake().scheduler.advance(300 + 1050 + 1050);
    press(keyFor(ka));
    fake().scheduler.advance(wrongKeyRunMs);
    // The second task expects another key, so the added character is taken away again while the
    // text from the first task stays.
    EXPECT_EQ(field().text(), ka);
}

} // namespace
