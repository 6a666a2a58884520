/*
 * Drives a word lesson through a fake clock: characters go into the answer field and are spoken,
 * Enter has the field judged, and a dialog with spoken messages follows before the field empties.
 * Tasks are added before start(), and where a test needs free keys it has the instructions heard
 * next. Tests then advance the clock and read events(), which also empties what was recorded, so
 * each check sees only what happened since the last read. The log line "work executed" marks a
 * judging. InputFlags, Constants and the counters are static, so they are shared beyond one
 * controller.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_fixture.h"

namespace {

// The Devanagari sign that strips a consonant of its vowel and joins it to the next one; typed as
// an entry of its own below.
const QString virama = QStringLiteral("\u094D");

// Word practice over sub-lesson 1199 in the English course taught in Marathi: instructions in
// Hindi voice, typed characters in the English voice.
class WordPracticeTest : public WordLessonTest<WordPracticeController> {
protected:
    // A test that needs another course calls useCourse again before it starts the lesson.
    WordPracticeTest() { useCourse(QStringLiteral("EN_MR")); }

    // The lesson screen's keyboard callbacks write to the transcript.
    void startWithKeyboard()
    {
        // The callbacks are set after start(), so only the handler changes from then on reach the
        // transcript.
        start();
        controller->startKeyboardListener = [this] { fake().transcript.add(QStringLiteral("keyboard handler added")); };
        controller->stopKeyboardListener = [this] { fake().transcript.add(QStringLiteral("keyboard handler removed")); };
    }

    // One task of one word, its instructions heard.
    void startOnTheWord(const QString& word)
    {
        // The task has no text of its own; the word is given to the sub-task as its expected
        // input.
        addTask("3981", 1, QString());
        addSubTask("3981", word);
        start();
        // What was spoken here stays recorded, so a test that compares events() exactly reads and
        // drops it first.
        runInstructions();
    }
};

// Follows one whole sub-lesson of two words, so the delays of echo, judging, dialog and speech are
// checked as they add up, and the end of the lesson is reached by answers alone.
TEST_F(WordPracticeTest, typingCatAndEnterIsHeardJudgedAndTheLessonMovesOnToItsEnd)
{
    addTask("3981", 1, QString());
    addSubTask("3981", QStringLiteral("cat"));
    addSubTask("3981", QStringLiteral("dog"));
    // A second entry gives the finished sub-lesson somewhere to go: the index starts at 0 and must
    // be 1 at the end.
    Constants::subLessonList = {subLesson("1199"), subLesson("1198")};
    Constants::currentSubLessonIndex = 0;
    start();
    runInstructions();
    EXPECT_EQ(events(), QStringList({say(QStringLiteral("Task 3981")), say(QStringLiteral("Press cat"))}));

    // Each character is spoken 30 ms after its key went down (then the speech settles 50 ms).
    type(u'c');
    EXPECT_EQ(field().text(), QStringLiteral("c"));
    // 79 ms after the key, one short of the 30 + 50 at which the character is heard.
    advance(30 + 49);
    EXPECT_TRUE(events().isEmpty());
    advance(1);
    EXPECT_EQ(events(), QStringList({sayCharacter(QStringLiteral("c"))}));
    advance(120);
    // Typed faster than they are said, the next character waits for the one before it to be heard
    // to its end (1 s of speech, 100 ms after one character), then follows at once.
    typeWord(QStringLiteral("at"));
    EXPECT_TRUE(events().isEmpty());
    // The first character starts at 80 ms and holds the voice for 1100 ms, so the next is due 1180
    // ms after the first key went down, less what the clock has already run.
    advance(80 + 1100 - 600);
    EXPECT_EQ(events(), QStringList({sayCharacter(QStringLiteral("a"))}));
    advance(1100);
    EXPECT_EQ(events(), QStringList({sayCharacter(QStringLiteral("t"))}));
    EXPECT_EQ(field().text(), QStringLiteral("cat"));
    // One entry is kept per typed character, next to the joined text, and the two must agree.
    EXPECT_EQ(field().typedCharacters(), QStringList({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("t")}));

    // Only Enter is judged, 100 ms after its release; no character sound on a right answer.
    log.clear();
    // With the log emptied just before, a "work executed" found below can only come from this
    // Enter and not from the letters.
    press(LogicalKeys::enter);
    advance(99);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    advance(1);
    EXPECT_TRUE(log.contains(QStringLiteral("work executed")));
    // The sum follows the expected transcript: 1000 ms to the dialog, then three speeches of 50 +
    // 1000 each (the praise, the success message, the next instruction) and 100 more, after which
    // the keys must be free.
    advance(1000 + 50 + 1000 + 50 + 1000 + 50 + 1000 + 100);
    EXPECT_EQ(events(), QStringList({QStringLiteral("dialog right"), say(QStringLiteral("Well done")),
                            QStringLiteral("close dialog right"), say(QStringLiteral("Good 4991")),
                            say(QStringLiteral("Press dog"))}));
    EXPECT_EQ(field().text(), QString()) << "the next sub-task starts with an empty field";
    EXPECT_TRUE(field().typedCharacters().isEmpty());
    // The index counts from 0, so 1 is the sub-task asking for "dog".
    EXPECT_EQ(WordPracticeController::typeCounters().subTaskIndex, 1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());

    typeWord(QStringLiteral("dog"));
    press(LogicalKeys::enter);
    // The last answer of the sub-lesson: the field empties as soon as the dialog has closed.
    advance(100 + 1000 + 50 + 1000 + 10);
    EXPECT_EQ(field().text(), QString());
    advance(20'000);
    const QStringList end = fake().transcript.take();
    EXPECT_TRUE(end.contains(say(QStringLiteral("Sub-lesson 1199 done"))));
    EXPECT_TRUE(end.contains(QStringLiteral("replace WelcomeToSubLEssonScreen")));
    // Comparing the whole list also fixes the number of rows: two answers leave a single row for
    // sub-lesson 1199.
    QList<int> saved;
    for (const auto& row : db().getProgressOfCurrentUser())
        if (row.sublesson_id == QStringLiteral("1199"))
            saved << row.lesson_completed;
    EXPECT_EQ(saved, QList<int> {0});
    EXPECT_EQ(Constants::currentSubLessonIndex, 1);
}

// Each case is a lesson of its own with one expected input and one content of the field, judged by
// a real Enter.
TEST_F(WordPracticeTest, theWordRuleComparesTheTrimmedExpectedInputWithTheFieldOrTheKey)
{
    struct Case {
        const char* course;
        QString expected;
        QString field;
        const char* judged;
    };
    // Only the expected side is trimmed: "cat " accepts "cat", while a field holding "cat " is
    // wrong for "cat". Case counts. A key name can stand for the character it types, as "Space"
    // does for a blank and "Shift & +" for a plus. "Enter" is met by the key itself, but only with
    // an empty field: an "x" left there makes it wrong.
    const Case cases[] = {
        {"EN_MR", QStringLiteral("cat"), QStringLiteral("cat"), "right"},
        {"EN_MR", QStringLiteral("cat"), QStringLiteral("Cat"), "wrong"},
        {"EN_MR", QStringLiteral("cat"), QStringLiteral("cat "), "wrong"},
        {"EN_MR", QStringLiteral("cat "), QStringLiteral("cat"), "right"},
        {"EN_MR", QStringLiteral("cat"), QString(), "wrong"},
        {"EN_MR", QStringLiteral("Enter"), QString(), "right"},
        {"EN_MR", QStringLiteral("Enter"), QStringLiteral("x"), "wrong"},
        {"EN_MR", QStringLiteral("Space"), QStringLiteral(" "), "right"},
        {"EN_MR", QStringLiteral("Shift & +"), QStringLiteral("+"), "right"},
        {"EN_MR", QStringLiteral("k"), QStringLiteral("k"), "right"},
        {"DE", QStringLiteral("Space"), QStringLiteral(" "), "right"},
        {"DE", QStringLiteral("ö"), QStringLiteral("ö"), "right"},
        {"DE", QStringLiteral("ö"), QStringLiteral("o"), "wrong"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course + (u' ' + c.expected + QStringLiteral(" / ") + c.field).toStdString());
        useCourse(QString::fromLatin1(c.course));
        // The count goes up here, before the sub-lesson id is made from it, so both ids belong to
        // the same case: the first gets task 3901 in sub-lesson 1301, the thirteenth 3913 in 1313.
        const QByteArray task = QByteArray::number(3900 + ++made);
        useSubLesson(QByteArray::number(1300 + made).constData());
        addTask(task.constData(), 1, QString());
        addSubTask(task.constData(), c.expected);
        start();
        runInstructions();
        events();
        // The text is put in without key events, cursor at its end, so no character echo is
        // pending when Enter comes. An empty case gives an empty list, not a list holding an empty
        // string.
        field().setTyped(c.field.isEmpty() ? QStringList() : QStringList {c.field}, int(c.field.size()));
        EXPECT_EQ(judgement(), QString::fromLatin1(c.judged));
        controller.reset();
        // The case stops 10 ms after its dialog is due, with the answer still running. The flags
        // are static and outlive the controller, so without this the next case could start with
        // its keys blocked.
        InputFlags::reset();
    }
}

// A sub-lesson with no tasks has nothing to compare with: Enter must open no dialog, count no
// wrong attempt and leave neither flag set.
TEST_F(WordPracticeTest, withoutASubTaskEnterJudgesNothingAndTheKeysStayFree)
{
    useSubLesson("1196");
    start();
    EXPECT_FALSE(controller->viewState().isSuccess);
    EXPECT_EQ(judgement(), QStringLiteral("none"));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_FALSE(InputFlags::isEvaluationRunning());
    EXPECT_EQ(WordPracticeController::typeCounters().wrongAttemptCount, 0);
}

TEST_F(WordPracticeTest, aWrongWordEmptiesTheFieldOnceTheDialogHasClosed)
{
    startOnTheWord(QStringLiteral("cat"));
    typeWord(QStringLiteral("cot"));
    press(LogicalKeys::enter);
    // 2150 ms after Enter: judged at 100, the dialog at 1100, the warning spoken from 1150 to
    // 2150, and the dialog closes with its end.
    advance(100 + 1000 + 50 + 1000);
    EXPECT_TRUE(events().contains(QStringLiteral("close dialog wrong")));
    EXPECT_EQ(field().text(), QString());
    EXPECT_TRUE(field().typedCharacters().isEmpty());
    EXPECT_EQ(WordPracticeController::typeCounters().wrongAttemptCount, 1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());

    // A key while the warning is spoken types into the field without a sound and leaves the
    // warning heard to its end; it goes with the wrong answer when the dialog closes.
    typeWord(QStringLiteral("cot"));
    press(LogicalKeys::enter);
    // 1450 ms after Enter is 300 ms into the spoken warning.
    advance(100 + 1000 + 50 + 300);
    ASSERT_EQ(fake().dialogs.feedbackPicture(), QStringLiteral("wrong"));
    events();
    type(u'x');
    // Longer than the 80 ms after which a character is normally heard, so an echo would have had
    // its time to cut the warning short.
    advance(100);
    EXPECT_EQ(fake().dialogs.feedbackPicture(), QStringLiteral("wrong"));
    advance(1000);
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("close dialog wrong"))) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen.filter(QStringLiteral("\"x\"")).isEmpty()) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(fake().dialogs.feedbackPicture().isEmpty());
    EXPECT_EQ(field().text(), QString());
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    // Wrong attempts add up over the same sub-task; emptying the field does not start the count
    // again.
    EXPECT_EQ(WordPracticeController::typeCounters().wrongAttemptCount, 2);
}

TEST_F(WordPracticeTest, theArrowsSpeakTheSyllableAtTheCursorAndBeepAtTheStart)
{
    useCourse(QStringLiteral("MR"));
    struct Case {
        QStringList typed;
        QString spoken;
    };
    const Case cases[] = {
        // A consonant and its vowel sign are one syllable.
        {{ka, signI}, ka + signI},
        // A virama ends the syllable before the consonant after it.
        {{ka, virama, ssa}, ka + virama},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken.toStdString());
        startOnTheWord(ka);
        // The cursor goes to the end of the text, so the first Left has something to cross.
        field().setTyped(c.typed, int(c.typed.join(QString()).size()));
        events();
        press(LogicalKeys::arrowLeft);
        advance(500);
        // In the virama case too, one press carries the cursor over the whole cluster to 0, yet
        // what is spoken is only the first syllable counted from there, not everything crossed.
        EXPECT_EQ(field().cursorOffset(), 0);
        EXPECT_EQ(events(), QStringList({say(c.spoken)}));
        // Left again at the start: a beep, and so on.
        press(LogicalKeys::arrowLeft);
        advance(500);
        // The exact list shows that the syllable is not said again when the cursor cannot move.
        EXPECT_EQ(events(), QStringList({beep}));
        press(LogicalKeys::arrowLeft);
        advance(500);
        EXPECT_EQ(events(), QStringList({beep}));
        // Right at the end of the text beeps too.
        field().setSelection(Selection::collapsed(int(field().text().size())));
        press(LogicalKeys::arrowRight);
        advance(500);
        EXPECT_EQ(events(), QStringList({beep}));
        controller.reset();
    }
}

// Backspace speaks what it removes: a blank by its name, a letter as itself. The text, the cursor
// and the list of typed characters must shrink together.
TEST_F(WordPracticeTest, backspaceAfterABlankRemovesItAndSaysSpace)
{
    startOnTheWord(QStringLiteral("ab"));
    typeWord(QStringLiteral("ab "));
    EXPECT_EQ(field().typedCharacters(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" ")}));
    events();
    press(LogicalKeys::backspace);
    advance(500);
    EXPECT_EQ(field().text(), QStringLiteral("ab"));
    EXPECT_EQ(field().cursorOffset(), 2);
    EXPECT_EQ(field().typedCharacters(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(events().contains(QStringLiteral("say en-US 0.5 \"space\"")));
    // The next Backspace works from the cursor saved after the last one: b goes.
    press(LogicalKeys::backspace);
    advance(500);
    EXPECT_EQ(field().text(), QStringLiteral("a"));
    EXPECT_TRUE(events().contains(QStringLiteral("say en-US 0.3 \"b\"")));
}

TEST_F(WordPracticeTest, controlArrowsSpeakTheWordFromTheCursorAndBeepAtTheEnd)
{
    struct Case {
        int cursor;
        QString heard;
    };
    // In "ab cd" offset 3 is the start of "cd". Offset 2 is the blank before it, which is skipped,
    // so the same word is heard. Offset 5 is the end, where there is no word left and the beep
    // takes its place.
    for (const Case& c : {Case {3, QStringLiteral("say en-US 0.5 \"cd\"")}, Case {2, QStringLiteral("say en-US 0.5 \"cd\"")},
             Case {5, beep}}) {
        SCOPED_TRACE(c.cursor);
        startOnTheWord(QStringLiteral("ab cd"));
        field().setTyped({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" "), QStringLiteral("c"), QStringLiteral("d")},
            c.cursor);
        events();
        log.clear();
        // The last flag is Control. The events go to the controller alone, without applyKeyDown on
        // the field, so the word is counted from the cursor the case has set.
        const KeyEvent down {KeyEvent::Type::Down, LogicalKeys::arrowRight, 0, {}, false, true};
        controller->onKeyPressedByUser(down);
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, LogicalKeys::arrowRight, 0, {}, false, true});
        advance(500);
        EXPECT_EQ(events(), QStringList({c.heard}));
        // A word jump is neither judged nor saved as the cursor.
        EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
        controller.reset();
    }
    // Blanks at the start position are skipped, and the word ends at the first blank after it,
    // however many follow.
    EXPECT_EQ(WordPracticeController::wordFrom(QStringLiteral("ab cd"), 2), QStringLiteral("cd"));
    EXPECT_EQ(WordPracticeController::wordFrom(QStringLiteral("ab  cd"), 0), QStringLiteral("ab"));
}

TEST_F(WordPracticeTest, afterTheHelpKeysTheInstructionComesBackAtOneSecondAndTheKeysAtTwo)
{
    addTask("3981", 1, QString());
    addSubTask("3981", QStringLiteral("cat"));
    // This start is needed because the return of the keys is seen only through the handler lines
    // in the transcript.
    startWithKeyboard();
    runInstructions();
    events();
    press(LogicalKeys::function(1));
    ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
    fake().transcript.clear();
    // The clock of this test starts here: 999 ms is still silent, and at 1050 the instruction is
    // heard, the second plus the 50 ms the speech takes to settle.
    fake().dialogs.returnFromHelpKeys();
    advance(999);
    EXPECT_TRUE(events().filter(QStringLiteral("say")).isEmpty());
    advance(1 + 50);
    EXPECT_EQ(events(), QStringList({say(QStringLiteral("Press cat"))}));
    fake().transcript.clear();
    // Brings the clock to 1999 ms after the return (999 + 51 + 949), so the single millisecond
    // that follows is the one that brings the keys back.
    advance(2000 - 1000 - 50 - 1);
    EXPECT_FALSE(fake().transcript.lines().contains(QStringLiteral("keyboard handler added")));
    advance(1);
    EXPECT_TRUE(fake().transcript.lines().contains(QStringLiteral("keyboard handler added")));
}

// The lesson moves on when the success message ends, so a key that cut the message off would leave
// the keys blocked and the next word never asked for.
TEST_F(WordPracticeTest, aKeyDuringTheSuccessMessageNeitherBlocksTheLessonNorStaysInTheField)
{
    addTask("3981", 1, QString());
    addSubTask("3981", QStringLiteral("cat"));
    addSubTask("3981", QStringLiteral("dog"));
    start();
    runInstructions();
    typeWord(QStringLiteral("cat"));
    press(LogicalKeys::enter);
    // Into the spoken success message, which moves the lesson on.
    advance(100 + 1000 + 50 + 1000 + 50 + 300);
    // 2500 ms after Enter: the dialog closed at 2150 and the message began at 2200, so the key
    // below lands 300 ms into it.
    events();
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    type(u'x');
    advance(5000);
    EXPECT_EQ(WordPracticeController::typeCounters().subTaskIndex, 1);
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(say(QStringLiteral("Press dog")))) << seen.join(u'\n').toStdString();
    EXPECT_FALSE(seen.contains(sayCharacter(QStringLiteral("x")))) << "x went with the answer it came after";
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_EQ(field().text(), QString());
}

// The spelling says the whole word first and its letters after it, so it is stopped once the word
// has been heard.
TEST_F(WordPracticeTest, f7SpellsTheExpectedWordAndAnyKeyEndsTheSpelling)
{
    startOnTheWord(QStringLiteral("cat"));
    events();
    log.clear();
    press(LogicalKeys::function(7));
    advance(1500);
    const QStringList first = events().filter(QStringLiteral("say"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.first().endsWith(QStringLiteral("\"cat\"")));
    press(LogicalKeys::arrowLeft);
    // Long enough for all the letters to be spoken if the spelling were still running.
    advance(20'000);
    const QStringList rest = events().filter(QStringLiteral("say"));
    // The spelling stopped: nothing of c, a, t follows (Left at the empty field's start only beeps).
    EXPECT_TRUE(rest.filter(QStringLiteral("\"c\"")).isEmpty()) << rest.join(u'\n').toStdString();
    // Neither F7 nor the arrow counts as an answer.
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
}

// Differs from a quick key press in that the release comes after the echo's delay has run out, so
// a character must stay unheard whichever of the two comes first.
TEST_F(WordPracticeTest, aLetterHeldDownDuringTheSpokenWarningGoesWithTheWrongAnswerUnheard)
{
    startOnTheWord(QStringLiteral("cat"));
    typeWord(QStringLiteral("cot"));
    press(LogicalKeys::enter);
    advance(100 + 1000 + 50 + 300);
    ASSERT_EQ(fake().dialogs.feedbackPicture(), QStringLiteral("wrong"));
    events();
    // Held longer than the echo's delay, then let go.
    const KeyEvent down {KeyEvent::Type::Down, quint64('x'), 0, QStringLiteral("x"), false, false};
    // The controller sees the key before the field takes the character. Release comes 1650 ms
    // after Enter, still before the warning ends at 2150.
    controller->onKeyPressedByUser(down);
    field().applyKeyDown(down);
    advance(200);
    controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, quint64('x'), 0, QStringLiteral("x"), false, false});
    advance(2000);
    EXPECT_TRUE(fake().dialogs.feedbackPicture().isEmpty());
    EXPECT_EQ(field().text(), QString());
    const QStringList seen = events();
    EXPECT_FALSE(seen.contains(sayCharacter(QStringLiteral("x")))) << seen.join(u'\n').toStdString();
}

} // namespace

// Judging comes 100 ms after a release, so an Enter let go just before the keys return would be
// due just after it. What counts is whether the keys were blocked at the release.
TEST_F(WordPracticeTest, anEnterReleasedWhileTheKeysAreBlockedIsNotJudgedWhenTheyComeBack)
{
    startOnTheWord(QStringLiteral("cat"));
    // Gives one wrong answer fewer than the number that calls for help, so that the next one
    // reaches it.
    for (int attempt = 1; attempt < Constants::humanHelpCount; ++attempt) {
        typeWord(QStringLiteral("cot"));
        ASSERT_EQ(judgement(), QStringLiteral("wrong"));
        // Lets the warning end and the dialog close, so the next word is typed into an empty
        // field.
        advance(2000);
    }
    // The last wrong answer calls for help.
    typeWord(QStringLiteral("cot"));
    press(LogicalKeys::enter);
    // On this answer the help notice is already open at the moment of judging, without the second
    // that a dialog takes.
    advance(100);
    ASSERT_TRUE(fake().dialogs.isHumanHelpNoticeOpen());
    advance(2000);
    fake().dialogs.closeHumanHelpNotice(true);
    // The keys come back a second after the notice; this Enter comes 50 ms before them (and long
    // after the last, so it is no double press).
    advance(950);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    log.clear();
    // Released 950 ms after the notice closed, its judging would fall at 1050, when the keys are
    // back since 1000; a check made only then would let it through.
    press(LogicalKeys::enter);
    EXPECT_EQ(judgementAfter(100 + 1000 + 10), QStringLiteral("none"));
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());}
