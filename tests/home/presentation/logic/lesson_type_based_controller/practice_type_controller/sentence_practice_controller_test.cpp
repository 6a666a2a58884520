/*
 * Checks how typed sentences are judged, when the answer field is emptied and which key events the
 * controller keeps for itself. A test stores a task with its steps, starts the lesson, waits out
 * the instructions, types, and reads the verdict as "right", "wrong" or "none". Time moves with
 * the fake scheduler: an answer is judged 100 ms after Enter and its dialog opens 1000 ms later.
 * events() hands out the lines since its last call, so a test that needs the whole sequence has to
 * collect them.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/sentence_practice_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_fixture.h"

namespace {

class SentencePracticeTest : public WordLessonTest<SentencePracticeController> {
protected:
    SentencePracticeTest() { useCourse(QStringLiteral("EN_MR")); }
};

// Trimming applies to the expected text alone, so a trailing blank does no harm in the lesson data
// but makes an answer wrong. For "Enter" the five letters have to be typed; an empty field is
// wrong.
TEST_F(SentencePracticeTest, onlyTheExactTextIsRightAndAKeyNameIsNotItsKey)
{
    struct Case {
        QString expected;
        QString typed;
        const char* judged;
    };
    const Case cases[] = {
        {QStringLiteral("the cat sat"), QStringLiteral("the cat sat"), "right"},
        // The expected input is trimmed, the field's text is not.
        {QStringLiteral("the cat sat "), QStringLiteral("the cat sat"), "right"},
        {QStringLiteral("the cat sat"), QStringLiteral("the cat sat "), "wrong"},
        {QStringLiteral("the cat sat"), QStringLiteral("The cat sat"), "wrong"},
        {QStringLiteral("the cat sat"), QStringLiteral("the  cat sat"), "wrong"},
        // Word practice would take the key or a blank for these; here only the letters of the name do.
        {QStringLiteral("Enter"), QString(), "wrong"},
        {QStringLiteral("Space"), QStringLiteral(" "), "wrong"},
        {QStringLiteral("Enter"), QStringLiteral("Enter"), "right"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.expected + QStringLiteral(" / ") + c.typed).toStdString());
        ++made;
        useSubLesson(QByteArray::number(1300 + made).constData());
        // Held in a variable because its raw pointer is used by two later calls; the temporary for
        // the sub-lesson id only has to outlive its own call.
        const QByteArray task = QByteArray::number(3900 + made);
        addTask(task.constData(), 1, QString());
        addStep(task.constData(), {.expected = c.expected});
        start();
        runInstructions();
        typeWord(c.typed);
        // The verdict says something about the rule only if the field holds the typed text
        // unchanged, blanks included.
        ASSERT_EQ(field().text(), c.typed);
        EXPECT_EQ(judgement(), QString::fromLatin1(c.judged));
        controller.reset();
        InputFlags::reset();
    }
}

// The wrong dialog opens 1100 ms after Enter and stays for the 1000 ms of its warning, so it
// closes at 2100. The checks at 2090 and 2110 pin the emptying to that moment.
TEST_F(SentencePracticeTest, theFieldIsEmptiedAsSoonAsTheDialogHasClosedRightOrWrong)
{
    addTask("3981", 1, QString());
    addStep("3981", {.expected = QStringLiteral("a cat")});
    addStep("3981", {.expected = QStringLiteral("a dog")});
    start();
    runInstructions();
    typeWord(QStringLiteral("a cot"));
    press(LogicalKeys::enter);
    // The spoken warning carries the lesson: it is said as its dialog opens, for 1 s.
    advance(100 + 1000 + 1000 - 10);
    EXPECT_EQ(field().text(), QStringLiteral("a cot")) << "the wrong answer stays while its dialog is up";
    advance(20);
    EXPECT_EQ(field().text(), QString());
    // The typed characters are a list beside the text and have to be emptied along with it.
    EXPECT_TRUE(field().typedCharacters().isEmpty());

    typeWord(QStringLiteral("a cat"));
    press(LogicalKeys::enter);
    advance(100 + 1000 + 1050 + 10);
    // The success message is under way with the field already empty.
    EXPECT_TRUE(controller->viewState().showSubTaskInfoSuccess);
    EXPECT_EQ(field().text(), QString());
    EXPECT_EQ(controller->savedCursorOffset(), 0);
}

TEST_F(SentencePracticeTest, oneEnterIsJudgedOnceWhateverIsPressedUntilTheNextSubTask)
{
    addTask("3981", 1, QString());
    addStep("3981", {.expected = QStringLiteral("a cat")});
    addStep("3981", {.expected = QStringLiteral("a dog")});
    start();
    runInstructions();
    typeWord(QStringLiteral("a cat"));
    events();
    // The marks are static and may already hold a value, so the test compares differences.
    const int marksBefore = Constants::practiceMarksObtained;
    const int totalBefore = Constants::practiceTotalMarks;
    press(LogicalKeys::enter);
    // Enter again while the answer is judged, and while the success message plays over the emptied
    // field: neither is an answer.
    advance(150);
    press(LogicalKeys::enter);
    QStringList seen;
    // Stops within 50 ms of the start of the success message. The limit of 5000 ms lets a missing
    // message end in a failed test and not in an endless loop.
    for (int waited = 0; waited < 5000 && !seen.contains(QStringLiteral("say hi-IN 0.5 \"Good 4991\"")); waited += 50) {
        advance(50);
        seen << events();
    }
    // These two checks place the next Enter after the dialog has closed and before the next
    // instruction, when the emptied field could be mistaken for an empty answer.
    ASSERT_TRUE(seen.contains(QStringLiteral("close dialog right"))) << seen.join(u'\n').toStdString();
    ASSERT_FALSE(seen.contains(QStringLiteral("say hi-IN 0.5 \"Press a dog\""))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(field().text(), QString());
    press(LogicalKeys::enter);
    advance(10'000);
    seen << events();
    EXPECT_EQ(seen.count(QStringLiteral("dialog right")), 1) << seen.join(u'\n').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("dialog wrong"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(SentencePracticeController::typeCounters().subTaskIndex, 1);
    EXPECT_EQ(Constants::practiceMarksObtained, marksBefore + 1);
    EXPECT_EQ(Constants::practiceTotalMarks, totalBefore + 1);
}

// A true result means that the lesson keeps the event, a false one that it goes on to the
// platform. What is passed on can still have an effect: Enter returns false in the English course
// and is judged nevertheless.
TEST_F(SentencePracticeTest, inTheEnglishCoursesTheKeysTheLessonDoesNotActOnGoOnToThePlatform)
{
    struct Case {
        const char* course;
        bool englishPassesOn;
    };
    for (const Case& c : {Case {"EN_MR", true}, Case {"MR", false}}) {
        SCOPED_TRACE(c.course);
        useCourse(QString::fromLatin1(c.course));
        addTask("3981", 1, QString());
        addStep("3981", {.expected = QStringLiteral("Enter")});
        start();
        runInstructions();
        // A key-down that types is the lesson's in every course.
        EXPECT_TRUE(controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, 97, 0, QStringLiteral("a"), false, false}));
        EXPECT_EQ(controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, 97, 0, QStringLiteral("a"), false, false}),
            !c.englishPassesOn);
        // So are F1 when it opens the help keys, and a word jump.
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, LogicalKeys::arrowRight, 0, {}, false, true});
        EXPECT_TRUE(controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, LogicalKeys::arrowRight, 0, {}, false, true}));
        // Enter is not the lesson's in the English courses, and is judged all the same.
        events();
        // Removes the "a" typed above, so that an empty answer is judged against the letters of
        // "Enter".
        field().setTyped({}, 0);
        EXPECT_TRUE(controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, LogicalKeys::enter, 0, {}, false, false})
            == !c.englishPassesOn);
        EXPECT_EQ(controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, LogicalKeys::enter, 0, {}, false, false}),
            !c.englishPassesOn);
        EXPECT_EQ(judgementAfter(100 + 1000 + 10), QStringLiteral("wrong"));
        // Waits out the wrong dialog, which blocks the keys, so that F1 can open the help keys.
        advance(5000);
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, LogicalKeys::function(1), 0, {}, false, false});
        EXPECT_TRUE(controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, LogicalKeys::function(1), 0, {}, false, false}));
        EXPECT_TRUE(fake().dialogs.areHelpKeysOpen());
        controller.reset();
        InputFlags::reset();
    }
}

// Enter comes about 950 ms into the message, so a judging 100 ms later would fall at about 1050,
// when the message is over. The block therefore has to count at the release; looked at only when
// judging, the keys could be free again.
TEST_F(SentencePracticeTest, anEnterReleasedWhileTheSuccessMessagePlaysIsNotJudgedAgainstTheNextSentence)
{
    addTask("3981", 1, QString());
    addStep("3981", {.expected = QStringLiteral("a cat")});
    addStep("3981", {.expected = QStringLiteral("a dog")});
    const QString success = writeFile(Constants::getInfoSuccessAudioFilePath(), QStringLiteral("good.mp3"));
    // Without a WHERE clause the recording goes to both steps.
    db().customStatement(QStringLiteral("UPDATE sub_task_table SET info_success_audio = ?"), {QStringLiteral("good.mp3")});
    start();
    runInstructions();
    typeWord(QStringLiteral("a cat"));
    ASSERT_EQ(judgement(), QStringLiteral("right"));
    // Steps of 10 ms find the start of the recording closely enough for the wait of 950 ms to land
    // within its last 100 ms.
    for (qint64 spent = 0; spent < 10'000 && !fake().transcript.lines().contains(QStringLiteral("play ") + success); spent += 10)
        advance(10);
    ASSERT_TRUE(fake().transcript.lines().contains(QStringLiteral("play ") + success));
    // In the last 100 ms of the one-second message, with the keys blocked.
    advance(950);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    press(LogicalKeys::enter);
    EXPECT_EQ(judgementAfter(5000), QStringLiteral("none"));
    EXPECT_EQ(SentencePracticeController::typeCounters().wrongAttemptCount, 0);
}

} // namespace
