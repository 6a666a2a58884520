/*
 * Runs the word, character and sentence test controllers on the fake scheduler's clock and checks
 * what is heard, marked, stored and opened. A typical test adds its sub-lesson rows, calls
 * start(), lets the instructions run out, puts text in the field, presses Enter and advances the
 * clock to the moment it checks. The transcript gives sounds and navigation in order, and the log
 * line "work executed" counts judgements. Marks, the sub-lesson index, the typing counters and the
 * input flags are static and outlive a controller, so tests with several cases reset the
 * controller, and where needed the flags, between them.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/sentence_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_test_controller.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_lesson_fixture.h"

namespace {

using WordTestTest = TestLessonTest<WordTestController>;

// Three sub-lessons of two words give 1, 2 and 0 right answers, so accuracies of 50, 100 and 0.
// The marks live in Constants and must add up over three separate controllers, while a
// controller's means cover its own sub-lesson alone.
TEST_F(WordTestTest, marksAndMeansCarryAcrossTheSubLessonsAndTheLastOneOpensTheSummary)
{
    addSubLesson("1401", {QStringLiteral("cat"), QStringLiteral("dog")});
    addSubLesson("1402", {QStringLiteral("sun"), QStringLiteral("sea")});
    addSubLesson("1403", {QStringLiteral("red"), QStringLiteral("tan")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402"), subLesson("1403")};
    // Row by row the answers to the words above. dot, rod and ten miss by one letter and earn
    // nothing: a word is right or wrong as a whole.
    const QStringList answers[] = {
        {QStringLiteral("cat"), QStringLiteral("dot")},
        {QStringLiteral("sun"), QStringLiteral("sea")},
        {QStringLiteral("rod"), QStringLiteral("ten")},
    };
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // The controller moves this index on too, as checked below. Setting it here keeps a round
        // on its own sub-lesson even when the round before failed that check.
        Constants::currentSubLessonIndex = index;
        start();
        this->runInstructions();
        fake().transcript.clear();
        for (const QString& text : answers[index])
            answer(text);
        // answer() has already run 2700 ms past its Enter; the extra 5 s leave time for the next
        // screen to open before the transcript is read.
        advance(5000);
        // Each sub-lesson's screen goes: the welcome screen of the next, or the summary.
        const QStringList seen = fake().transcript.take();
        EXPECT_TRUE(seen.contains(index < 2 ? QStringLiteral("replace WelcomeToSubLEssonScreen")
                                            : QStringLiteral("replace ") + RouteNames::testSummary))
            << seen.join(u'\n').toStdString();
        if (index < 2)
            EXPECT_EQ(Constants::currentSubLessonIndex, index + 1);
        else
            EXPECT_EQ(controller->calculateAccuracy(), 0.0) << "the summary gets the last sub-lesson's means";
        // The subtask results go with the controller, the static marks stay for the next round.
        controller.reset();
    }
    // 1 + 2 + 0 marks out of 2 + 2 + 2.
    EXPECT_EQ(Constants::testMarksObtained, 3);
    EXPECT_EQ(Constants::testTotalMarks, 6);
    EXPECT_TRUE(log.contains(QStringLiteral("Marks obtained is 3 out of 6")));
    // Rows for the first two sub-lessons only, with their means; none for the last.
    const QStringList rows = progressRows();
    ASSERT_EQ(rows.size(), 2);
    // progressRows() sorts its lines, so 1401 comes first. The trailing space closes the accuracy,
    // so 50 cannot match 500, and the speed after it is left open.
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("1401 50 ")));
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("1402 100 ")));
}

// One wrong answer ends its sub-task: subTaskIndex goes from 0 to 1, wrongAttemptCount stays 0 and
// the result is kept with accuracy 0. The list of exactly two sounds leaves no room for an error
// sound between them.
TEST_F(WordTestTest, aWrongAnswerHearsTheSuccessMessageAndMovesOnWithoutADialog)
{
    addSubLesson("1401", {QStringLiteral("cat"), QStringLiteral("dog")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    start();
    this->runInstructions();
    // Drops the instructions heard so far, so that seen holds just what follows the answer.
    this->events();
    answer(QStringLiteral("cot"));
    const QStringList seen = this->events();
    EXPECT_EQ(seen, QStringList({this->say(QStringLiteral("Good 4991")), this->say(QStringLiteral("Press dog"))}));
    EXPECT_EQ(WordTestController::typeCounters().subTaskIndex, 1);
    EXPECT_EQ(WordTestController::typeCounters().wrongAttemptCount, 0);
    EXPECT_EQ(controller->subtaskStatusList().size(), 1);
    EXPECT_EQ(controller->subtaskStatusList().first().accuracy, 0.0);
    // The field must be empty and both flags down before the next word, or dog would be typed
    // after cot or refused altogether.
    EXPECT_EQ(field().text(), QString());
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_FALSE(InputFlags::isEvaluationRunning());
}

// Both recordings exist on disk and fail only when played, so the change to spoken text has to
// come from the playback error and not from a missing file.
TEST_F(WordTestTest, instructionRecordingsThatCannotBeDecodedAreSpokenInTheirPlace)
{
    writeFile(Constants::getTaskInstructionsFilePath(), QStringLiteral("task.mp3"));
    writeFile(Constants::getSubTaskInstructionsFilePath(), QStringLiteral("press.mp3"));
    fake().audio.unplayable = {QStringLiteral("task.mp3"), QStringLiteral("press.mp3")};
    subLessonId = QStringLiteral("1401");
    insertTask({.id = QStringLiteral("14010"), .subLessonId = subLessonId, .instructionAudio = QStringLiteral("task.mp3")});
    insertSubTask({.id = QStringLiteral("4991"), .taskId = QStringLiteral("14010"), .expected = QStringLiteral("cat"),
        .keystrokesCount = QStringLiteral("1"), .instruction = QStringLiteral("Press cat"),
        .instructionAudio = QStringLiteral("press.mp3")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    // The clock then has to cover 300 ms before the first sound, two rounds of 20 + 50 + 1000 ms
    // and 100 ms to spare, 2540 ms in all.
    start();
    // Each recording fails 20 ms after it starts; its text is spoken 50 ms later, for 1 s.
    advance(300 + 20 + 1050 + 20 + 1050 + 100);
    // Paths are cut to the file name and lines other than play and say are left out, so the list
    // shows the order alone: a failed recording, then its own text.
    QStringList heard;
    for (const QString& line : fake().transcript.take()) {
        if (line.startsWith(QLatin1String("play ")))
            heard << QStringLiteral("play ") + line.mid(line.lastIndexOf(u'/') + 1);
        else if (line.startsWith(QLatin1String("say ")))
            heard << line;
    }
    EXPECT_EQ(heard, (QStringList {QStringLiteral("play task.mp3"), say(QStringLiteral("Task 14010")),
                         QStringLiteral("play press.mp3"), say(QStringLiteral("Press cat"))}));
    // The failed recordings must not leave the keys blocked: an answer given after them is still
    // judged and marked.
    answer(QStringLiteral("cat"));
    EXPECT_EQ(Constants::testMarksObtained, 1);
}

// However the Enters fall, one sub-task gets one judgement. A second one would add a log line and
// a second result, and would carry subTaskIndex on to 2.
TEST_F(WordTestTest, eachEnterIsJudgedOnce)
{
    struct Case {
        const char* name;
        std::vector<quint64> keys; // 50 ms apart; 0 presses nothing
    };
    // An entry's position times 50 ms is the moment of its key: in the second case Enter is entry
    // 0 and entry 6, so 300 ms apart. The third case lists one key because its second Enter is
    // pressed after the loop.
    const Case cases[] = {
        {"a letter then Enter within 100 ms", {quint64('x'), LogicalKeys::enter}},
        {"Enter twice 300 ms apart", {LogicalKeys::enter, 0, 0, 0, 0, 0, LogicalKeys::enter}},
        {"Enter, then Enter again during the success message", {LogicalKeys::enter}},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, 1411 to 1413, keeps the rows of one case out of the next.
        const QByteArray id = QByteArray::number(1410 + ++made);
        this->useSubLesson(id.constData());
        addSubLesson(id.constData(), {QStringLiteral("cat"), QStringLiteral("dog")});
        start();
        this->runInstructions();
        log.clear();
        field().setTyped({QStringLiteral("cat")}, 3);
        for (const quint64 key : c.keys) {
            if (key)
                this->press(key);
            advance(50);
        }
        // One listed key marks the third case. The loop's 50 ms and these 600 ms put the second
        // Enter 650 ms after the first.
        if (c.keys.size() == 1) {
            advance(600);
            this->press(LogicalKeys::enter);
        }
        advance(10'000);
        EXPECT_EQ(log.lines().count(QStringLiteral("work executed")), 1);
        EXPECT_EQ(controller->subtaskStatusList().size(), 1);
        EXPECT_EQ(WordTestController::typeCounters().subTaskIndex, 1);
        controller.reset();
        // The flags are static, so a block left by one case would silence the keys of the next.
        InputFlags::reset();
    }
}

TEST_F(WordTestTest, wordsPerMinuteCountFiveCharactersAWordOverWholeSeconds)
{
    struct Case {
        qsizetype length;
        qint64 elapsedMs;
        int wpm;
    };
    // 20 characters are 4 words, in 30 s a rate of 8. 7 characters are 1.4 words, and 61,900 ms
    // count as 61 s: about 1.38, so 1. 999 ms hold no whole second, and the answer is then 0
    // instead of a division by zero.
    for (const Case& c : {Case {20, 30'000, 8}, Case {7, 61'900, 1}, Case {20, 999, 0}, Case {0, 5000, 0}, Case {5, 60'000, 1}}) {
        SCOPED_TRACE(c.elapsedMs);
        EXPECT_EQ(TestRunner::wordsPerMinute(c.length, c.elapsedMs), c.wpm);
    }
    // Within the first second of the test: speed 0, and the test goes on.
    addSubLesson("1401", {QStringLiteral("cat")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    start();
    // The instructions are not awaited: Enter comes at 0 ms and is judged within 100 ms, so the
    // elapsed time has no whole second in it.
    field().setTyped({QStringLiteral("cat")}, 3);
    this->press(LogicalKeys::enter);
    advance(100);
    ASSERT_EQ(controller->subtaskStatusList().size(), 1);
    EXPECT_EQ(controller->subtaskStatusList().first().wordsPerMinute, 0);
    EXPECT_EQ(controller->calculateWPM(), 0.0);
}

TEST_F(WordTestTest, theMeansOfTheResultsAndOfNoResults)
{
    addSubLesson("1401", {QStringLiteral("cat"), QStringLiteral("dog")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    start();
    // Without results both means are 0.0, not the 0 / 0 of an empty sum.
    EXPECT_EQ(controller->calculateAccuracy(), 0.0);
    EXPECT_EQ(controller->calculateWPM(), 0.0);
    this->runInstructions();
    // A 20-character answer 30 s after the start: 8 words a minute.
    advance(30'000 - (300 + 1050 + 1050 + 100) - 100);
    // The wait above leaves out the 2500 ms of the instructions and the 100 ms between Enter and
    // its judgement, so the judgement falls at 30,000 ms. The text does not match cat and scores
    // 0.
    answer(QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(controller->subtaskStatusList().value(0).wordsPerMinute, 8);
    // The next answer is timed from the one before: 3 characters 11 s after it, 3 words a minute.
    advance(11'000 + 400 - 2700);
    // 2600 ms of the last answer() came after its judgement; with the 8700 ms above and 100 ms
    // here that makes 11,400 ms, counted as 11 s. 0.6 words in 11 s are about 3.27 a minute, kept
    // as 3.
    answer(QStringLiteral("dog"));
    EXPECT_EQ(controller->subtaskStatusList().value(1).wordsPerMinute, 3);
    // The means are (0 + 100) / 2 and, below, (8 + 3) / 2.
    EXPECT_EQ(controller->calculateAccuracy(), 50.0);
    EXPECT_EQ(controller->calculateWPM(), 5.5) << "the mean keeps its fraction";
}

TEST_F(WordTestTest, shiftF2SkipsNothingAndNoSubTaskLeavesTheKeysFree)
{
    addSubLesson("1401", {QStringLiteral("cat")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    start();
    this->runInstructions();
    fake().transcript.clear();
    this->press(LogicalKeys::function(2), true);
    advance(3000);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("replace")).isEmpty());
    EXPECT_EQ(Constants::currentSubLessonIndex, 0);
    controller.reset();

    // 1499 has no rows, so Enter finds no sub-task to judge. The flags must still come down and
    // the total must stay 0, or the learner would sit before dead keys with a mark counted.
    this->useSubLesson("1499");
    start();
    this->press(LogicalKeys::enter);
    advance(200);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_FALSE(InputFlags::isEvaluationRunning());
    EXPECT_EQ(Constants::testTotalMarks, 0);
}

TEST_F(WordTestTest, retryStartsTheTestAgainFromItsFirstSubLesson)
{
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    // Starting from 1 makes the reset visible; from 0 the check below would pass without one.
    Constants::currentSubLessonIndex = 1;
    TestRunner::retry();
    EXPECT_EQ(Constants::currentSubLessonIndex, 0);
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("replace WelcomeToSubLEssonScreen")});
}

// ---------------------------------------------------------------- the three tests' differences

using CharacterTestTest = TestLessonTest<CharacterTestController>;
using SentenceTestTest = TestLessonTest<SentenceTestController>;

// The 30 ms wait and 50 ms before speech make 80 ms: silence at 79, the character at 80.
TEST_F(CharacterTestTest, aTypedCharacterIsHeardThirtyMillisecondsAfterItsKeyWentDown)
{
    addSubLesson("1401", {QStringLiteral("k")});
    start();
    this->runInstructions();
    this->events();
    this->type(u'k');
    advance(30 + 49);
    EXPECT_TRUE(this->events().isEmpty());
    advance(1);
    EXPECT_EQ(this->events(), QStringList {QStringLiteral("say en-US 0.3 \"k\"")});
}

// The same check as for the character test with a wait of 300 ms: silence at 349 ms, the character
// at 350.
TEST_F(WordTestTest, aTypedCharacterIsHeardThreeHundredMillisecondsAfterItsKeyWentDown)
{
    addSubLesson("1401", {QStringLiteral("k")});
    start();
    this->runInstructions();
    this->events();
    this->type(u'k');
    advance(300 + 49);
    EXPECT_TRUE(this->events().isEmpty());
    advance(1);
    EXPECT_EQ(this->events(), QStringList {QStringLiteral("say en-US 0.3 \"k\"")});
}

// The flag and the judging are separate rules here: the keyboard is free 450 ms after Enter, so
// that F3 works, yet a second Enter at that moment adds no judgement.
TEST_F(SentenceTestTest, theKeysAreFreeWhileTheSuccessMessagePlaysButNoAnswerIsTakenThen)
{
    addSubLesson("1401", {QStringLiteral("the sun"), QStringLiteral("the sea")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    start();
    this->runInstructions();
    field().setTyped({QStringLiteral("the sun")}, 7);
    log.clear();
    this->press(LogicalKeys::enter);
    advance(100 + 50 + 300);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked()) << "free right after the judgement";
    // Enter during the success message is not an answer.
    this->press(LogicalKeys::enter);
    advance(150);
    EXPECT_EQ(log.lines().count(QStringLiteral("work executed")), 1);
    // F3 works then: the instructions again, after the success message was cut.
    this->events();
    this->press(LogicalKeys::function(3));
    advance(5000);
    // F3 cuts the message whose end would have led to the next sub-task. The test must move on all
    // the same, and just once.
    EXPECT_EQ(SentenceTestController::typeCounters().subTaskIndex, 1);
    EXPECT_EQ(controller->subtaskStatusList().size(), 1);
    EXPECT_TRUE(this->events().contains(this->say(QStringLiteral("Press the sea"))));
}

TEST_F(SentenceTestTest, f1DuringTheSuccessMessageMovesOnButTheNextInstructionWaitsForTheReturn)
{
    addSubLesson("1401", {QStringLiteral("the sun"), QStringLiteral("the sea")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    start();
    this->runInstructions();
    field().setTyped({QStringLiteral("the sun")}, 7);
    this->press(LogicalKeys::enter);
    advance(100 + 50 + 300);
    this->press(LogicalKeys::function(1));
    ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
    this->events();
    // Far longer than the message and the next instruction need, so silence here means held back,
    // not late.
    advance(20'000);
    // The key that stopped the success message moved the test on; the next instruction is not
    // heard behind the help keys.
    EXPECT_TRUE(this->events().filter(QStringLiteral("say")).isEmpty()) << "nothing behind the help keys";
    EXPECT_EQ(SentenceTestController::typeCounters().subTaskIndex, 1);
    fake().dialogs.returnFromHelpKeys();
    advance(5000);
    // Still 1: the return reads the waiting instruction and does not move on a second time.
    EXPECT_EQ(SentenceTestController::typeCounters().subTaskIndex, 1);
    EXPECT_TRUE(this->events().contains(this->say(QStringLiteral("Press the sea"))));
}

// The Enter goes down while the keys are blocked and comes up close to the change of sub-task.
// Judged there, it would mark the empty field as the answer to dog and raise the total to 2.
TEST_F(WordTestTest, anEnterReleasedWhileTheSuccessMessagePlaysIsNotJudgedOnceTheNextSubTaskIsShown)
{
    addSubLesson("1401", {QStringLiteral("cat"), QStringLiteral("dog")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    const QString success = writeFile(Constants::getInfoSuccessAudioFilePath(), QStringLiteral("good.mp3"));
    // Has no WHERE, so it covers the sub-tasks that exist by now: it must follow addSubLesson().
    db().customStatement(QStringLiteral("UPDATE sub_task_table SET info_success_audio = ?"), {QStringLiteral("good.mp3")});
    // Long enough for a second Enter that is no double press.
    fake().audio.playDurationMs = 3000;
    start();
    this->runInstructions();
    field().setTyped({QStringLiteral("cat")}, 3);
    this->press(LogicalKeys::enter);
    advance(100);
    ASSERT_TRUE(fake().transcript.lines().contains(QStringLiteral("play ") + success));
    // In the last 100 ms of the three-second message, with the keys blocked.
    advance(2950);
    ASSERT_TRUE(InputFlags::isKeyboardBlocked());
    this->press(LogicalKeys::enter);
    advance(5000);
    EXPECT_EQ(Constants::testTotalMarks, 1);
    EXPECT_EQ(controller->subtaskStatusList().size(), 1);
    EXPECT_EQ(WordTestController::typeCounters().subTaskIndex, 1);
    EXPECT_TRUE(this->events().contains(this->say(QStringLiteral("Press dog"))));
}

TEST_F(WordTestTest, anAnswerGivenDuringTheTaskInstructionIsFollowedByTheNextSubTaskInstructionOnce)
{
    // The answer comes 850 ms in, while the task instruction (350 to 1350 ms) still sounds. Both
    // the interrupted instructions and the move to the next sub-task could read "Press dog"; a
    // count of 1 shows that only one of them does.
    addSubLesson("1401", {QStringLiteral("cat"), QStringLiteral("dog")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    start();
    // Into the spoken task instruction.
    advance(300 + 50 + 500);
    field().setTyped({QStringLiteral("cat")}, 3);
    this->press(LogicalKeys::enter);
    advance(20'000);
    const QStringList seen = this->events();
    EXPECT_EQ(seen.count(this->say(QStringLiteral("Press dog"))), 1) << seen.join(u'\n').toStdString();
}

TEST_F(WordTestTest, aSpellingIsCutByTheSuccessRecordingOfTheAnswerAfterIt)
{
    addSubLesson("1401", {QStringLiteral("cat"), QStringLiteral("dog")});
    Constants::subLessonList = {subLesson("1401"), subLesson("1402")};
    const QString success = writeFile(Constants::getInfoSuccessAudioFilePath(), QStringLiteral("good.mp3"));
    db().customStatement(QStringLiteral("UPDATE sub_task_table SET info_success_audio = ?"), {QStringLiteral("good.mp3")});
    start();
    this->runInstructions();
    field().setTyped({QStringLiteral("cat")}, 3);
    this->press(LogicalKeys::function(7));
    advance(100);
    ASSERT_TRUE(fake().speech.isSpeaking()) << "the spelling is under way";
    this->press(LogicalKeys::enter);
    // One voice at a time, from the judging to the next instruction.
    for (int step = 0; step < 60; ++step) {
        advance(50);
        // The streamed text is evaluated only when the assertion fails, so events() does not empty
        // the transcript that is read after the loop.
        ASSERT_FALSE(fake().speech.isSpeaking() && !fake().audio.playingSources().isEmpty())
            << "two sounds at once at " << 100 + 50 * step << " ms: " << this->events().join(u'\n').toStdString();
    }
    const QStringList seen = fake().transcript.take();
    // The list is searched from this point on, for letters in quotes: "c" matches a spelled letter
    // but not the c inside "Press cat".
    const qsizetype played = seen.indexOf(QStringLiteral("play ") + success);
    ASSERT_GE(played, 0) << seen.join(u'\n').toStdString();
    // The spelling's letters are not heard after the answer's recording began.
    for (const QString& letter : {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("t")})
        EXPECT_TRUE(seen.mid(played).filter(u'"' + letter + u'"').isEmpty()) << seen.join(u'\n').toStdString();
}

// A key pressed while the test is back on show after the help keys, its keys not back yet, is the
// learner's: its release once they are back is judged. One held from before the help keys is not.
TEST_F(CharacterTestTest, anEnterPressedAfterTheReturnFromTheHelpKeysIsJudgedAtItsRelease)
{
    struct Case {
        const char* name;
        bool pressedBeforeTheHelpKeys;
        int judged;
    };
    KeyboardHub& keyboard = *Platform::current().keyboard;
    QObject keysOwner;
    int made = 0;
    for (const Case& c : {Case {"pressed after the return", false, 1}, Case {"held from before the help keys", true, 0}}) {
        SCOPED_TRACE(c.name);
        const QByteArray id = QByteArray::number(1420 + ++made);
        this->useSubLesson(id.constData());
        addSubLesson(id.constData(), {QStringLiteral("k"), QStringLiteral("l")});
        start();
        // Removing before adding keeps a single handler for keysOwner when the controller starts
        // the keyboard again.
        controller->startKeyboardListener = [&] {
            keyboard.removeHandler(&keysOwner);
            keyboard.addHandler(&keysOwner, [&](const KeyEvent& event) { return controller->onKeyPressedByUser(event); });
        };
        controller->stopKeyboardListener = [&] { keyboard.removeHandler(&keysOwner); };
        controller->startKeyboardListener();
        this->runInstructions();
        field().setTyped({QStringLiteral("k")}, 1);
        log.clear();
        // Goes through the hub, not to the controller, so a key pressed while no handler is
        // registered does not reach the controller. That is the difference between the two cases.
        const auto key = [&](KeyEvent::Type type, quint64 logical) { keyboard.dispatch(KeyEvent {type, logical, 0, {}, false, false}); };
        if (c.pressedBeforeTheHelpKeys)
            key(KeyEvent::Type::Down, LogicalKeys::enter);
        key(KeyEvent::Type::Down, LogicalKeys::function(1));
        key(KeyEvent::Type::Up, LogicalKeys::function(1));
        ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
        advance(1000);
        fake().dialogs.returnFromHelpKeys();
        // The instruction again at 1 s, the keys back at 2 s.
        advance(1500);
        // 1.5 s after the return, before the keys come back at 2 s. In the first case Enter goes
        // down in this gap, and the 600 ms that follow carry the clock to 2.1 s.
        ASSERT_FALSE(keyboard.hasHandler(&keysOwner)) << "the keys are not back yet";
        if (!c.pressedBeforeTheHelpKeys)
            key(KeyEvent::Type::Down, LogicalKeys::enter);
        advance(600);
        ASSERT_TRUE(keyboard.hasHandler(&keysOwner)) << "the keys are back";
        key(KeyEvent::Type::Up, LogicalKeys::enter);
        advance(5000);
        EXPECT_EQ(log.lines().count(QStringLiteral("work executed")), c.judged) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(controller->subtaskStatusList().size(), c.judged);
        controller.reset();
        // The handler calls through controller, which is null after the reset; left in the hub,
        // the next key would go through that null pointer.
        keyboard.removeHandler(&keysOwner);
        InputFlags::reset();
    }
}

// The three tests share the typed text: Tab beeps, Left at the start speaks then beeps, Backspace
// removes the entry before the cursor of the last key-up, Delete the one the field removed.
template <typename Controller>
class TypedTextTest : public TestLessonTest<Controller> { };
using TheThreeTests = ::testing::Types<WordTestController, CharacterTestController, SentenceTestController>;
// Each TYPED_TEST below runs once per controller. The fixture's base depends on the type, which is
// why its members are reached through this->.
TYPED_TEST_SUITE(TypedTextTest, TheThreeTests);

TYPED_TEST(TypedTextTest, editingKeysAreHeardAndTheTypedEntriesFollowTheField)
{
    const QString beep = TestLessonTest<TypeParam>::beep;
    this->addSubLesson("1401", {QStringLiteral("abc")});
    this->start();
    this->runInstructions();
    this->typeWord(QStringLiteral("abc"));
    // Each character heard in turn, to its end.
    this->advance(4000);
    EXPECT_EQ(this->field().typedCharacters(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    this->events();

    this->press(LogicalKeys::tab);
    this->advance(500);
    EXPECT_EQ(this->events(), QStringList {beep});

    this->press(LogicalKeys::backspace);
    this->advance(500);
    EXPECT_EQ(this->field().text(), QStringLiteral("ab"));
    // A removed character is heard in the voice of the characters, not of the instructions.
    EXPECT_TRUE(this->events().contains(QStringLiteral("say en-US 0.3 \"c\"")));

    // The cursor stands at 2 after "ab", so two presses bring it to 0. The one that arrives there
    // counts as the first Left at the start, and the next one beeps.
    this->press(LogicalKeys::arrowLeft);
    this->press(LogicalKeys::arrowLeft);
    this->advance(500);
    EXPECT_EQ(this->field().cursorOffset(), 0);
    this->events();
    this->press(LogicalKeys::arrowLeft);
    this->advance(500);
    EXPECT_EQ(this->events(), QStringList {beep}) << "a second Left at the start";
    // Any other key in between starts that count again: after Tab, Left at the start reads.
    this->press(LogicalKeys::tab);
    this->press(LogicalKeys::arrowLeft);
    this->advance(500);
    // Tab was pressed first but its beep waits 300 ms, so the letter read by Left comes before it.
    // A beep from Left itself would make a third entry.
    const QStringList afterTab = this->events();
    EXPECT_EQ(afterTab, (QStringList {QStringLiteral("say en-US 0.3 \"a\""), beep})) << "Tab's beep comes 300 ms late";

    // With the cursor at 0, Delete takes the a in front of it: field and entries must both be left
    // with b.
    this->press(LogicalKeys::deleteKey);
    this->advance(500);
    EXPECT_EQ(this->field().text(), QStringLiteral("b"));
    EXPECT_EQ(this->field().typedCharacters(), QStringList {QStringLiteral("b")});
    EXPECT_TRUE(this->events().contains(QStringLiteral("say en-US 0.3 \"a\"")));
}

} // namespace
