/*
 * Exercises the welcome screen that stands before a sub-lesson, first through its controller alone
 * and later through the routed page with real Qt focus and key events. A fixture fills the shared
 * course constants from a seeded database and writes the recordings. The tests then move a fake
 * clock by exact milliseconds and read a transcript that collects sounds, speech and navigation in
 * order. The shared time line is: tune from 0 to 1000 ms, a 300 ms pause, instruction from 1300
 * ms, then either a prompt for Enter or an automatic move after 500 ms. Taking or clearing the
 * transcript between steps matters, because the following expectation compares just what was added
 * since.
 */
#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/qt_key_adapter.h"
#include "core/resource/audios.h"
#include "core/util/input_flags.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/enter_presses_buttons.h"
#include "home/presentation/view/route_generator.h"
#include "support/qt_printers.h"
#include "support/seeded_course.h"

#include <QApplication>
#include <QTest>

namespace {

// Holds what the tests share: the course data behind the static Constants, the paths of three
// recordings and helpers for keys and database rows. Since Constants outlives a test, the
// constructor fills it and the destructor empties what a test may have left there.
class WelcomeControllerTest : public SeededCourseTest {
protected:
    // Leaves sub-lesson 0 of lesson 105 current, with tune, instruction and prompt all present as
    // files, so the plain sequence plays without speech. Tests that need speech or the automatic
    // move select another lesson or mark paths unplayable.
    WelcomeControllerTest()
    {
        const auto repository = std::make_shared<HomeRepository>(db());
        // The result is dropped; the call is made for what it does on the way, before the
        // sub-lessons are fetched.
        FetchListOfLessonTypeObjectUsecase(repository).call(QStringLiteral("MR"));
        Constants::subLessonList = FetchSubLessonListUsecase(repository).call(QStringLiteral("MR"), QStringLiteral("105"));
        Constants::currentSubLessonIndex = 0;
        Constants::subLessonStartSound = QStringLiteral("start.mp3");
        tune = writeFile(Constants::getSideAudioFilePath(), QStringLiteral("start.mp3"));
        // The file must carry the name stored in the sub-lesson, so the list has to be fetched
        // before this line.
        instruction = writeFile(Constants::getSublessonInstructionsFilePath(),
            Constants::subLessonList.at(0).instructionAudio);
        promptPath = usePressEnterPrompt();
        // Builds the route stack a learner would have, with the lesson list beneath the welcome
        // screen, so that going back has a target. The transcript is cleared afterwards, otherwise
        // these two navigations would show up in the first expectation of a test.
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().navigator.push(QStringLiteral("WelcomeToSubLEssonScreen"), nullptr, {});
        fake().transcript.clear();
    }
    // Empties the static lists so that hints or sub-lessons set by one test do not reach the next.
    // The current index is not reset here, as the constructor sets it to 0 again.
    ~WelcomeControllerTest() override
    {
        Constants::dubiousKeyDeleteInstructionText.clear();
        Constants::dubiousKeyDeleteInstructionAudio.clear();
        Constants::dubiousKeyBackslashInstructionText.clear();
        Constants::dubiousKeyBackslashInstructionAudio.clear();
        Constants::otherMasterCharactersTableData.clear();
        Constants::subLessonList.clear();
        Constants::subLessonStartSound.clear();
    }

    // Sends a full press, Down and then Up, with no fake time between them. Tests that need a lone
    // Down or a lone Up dispatch the events themselves through the keyboard hub.
    static void press(WelcomeToSublessonScreenController& controller, quint64 id, bool shift = false)
    {
        controller.onKeyPressedByUser(keyEvent(id, KeyEvent::Type::Down, shift));
        controller.onKeyPressedByUser(keyEvent(id, KeyEvent::Type::Up, shift));
    }
    // Fetches the list anew, which also discards a title that a test has overwritten in the
    // previous list. Call it before the controller's init(), and write any instruction file after
    // it.
    void openSubLesson(const char* lessonId, int index)
    {
        Constants::subLessonList
            = FetchSubLessonListUsecase(HomeRepository(db())).call(QStringLiteral("MR"), QString::fromLatin1(lessonId));
        Constants::currentSubLessonIndex = index;
    }
    // Keyboard callbacks that write to the transcript.
    void listen(WelcomeToSublessonScreenController& controller)
    {
        // The lambdas capture the fixture, which outlives the controllers because those are locals
        // of the test bodies. Call listen() before the key under test, otherwise the transcript
        // lacks the keyboard lines.
        controller.startKeyboardListener = [this] { fake().transcript.add(QStringLiteral("keyboard on")); };
        controller.stopKeyboardListener = [this] { fake().transcript.add(QStringLiteral("keyboard off")); };
    }

    // Counts the current user's progress rows for one sub-lesson with the status in_progress.
    // Returning a count instead of a yes or no lets a test notice a start that was recorded twice.
    int inProgressRows(const QString& sublessonId)
    {
        int count = 0;
        for (const auto& row : db().getProgressOfCurrentUser())
            count += row.sublesson_id == sublessonId && row.status == QLatin1String("in_progress") ? 1 : 0;
        return count;
    }

    // Full paths as returned when the files were written; the transcript prints the same paths
    // after "play ", so they serve directly as expected values.
    QString tune;
    QString instruction;
    QString promptPath;
};

// Walks the whole time line on both sides of its limits. The instruction is absent at 1299 ms and
// present at 1300 ms, the prompt follows 1000 ms later, and the lesson opens 500 ms after Enter,
// not at 499 ms.
TEST_F(WelcomeControllerTest, TuneThenInstructionThenPromptThenEnterOpensTheLessonScreenOnce)
{
    WelcomeToSublessonScreenController controller(true, local.useCases());
    controller.init();
    EXPECT_EQ(inProgressRows(QStringLiteral("1051")), 1) << "the start is recorded";
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("play ") + tune});

    press(controller, LogicalKeys::enter); // ignored while the tune plays
    fake().scheduler.advance(1000 + 299);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("play")).isEmpty());
    fake().scheduler.advance(1);
    // 0 % done: nothing is spoken, the instruction follows the tune after 300 ms.
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("play ") + instruction});
    EXPECT_EQ(controller.state().completionPercentage, 0);
    EXPECT_FALSE(controller.state().showStartButton);
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});
    EXPECT_TRUE(controller.state().showStartButton);

    press(controller, LogicalKeys::enter);
    press(controller, LogicalKeys::enter); // the move is pending: ignored
    fake().scheduler.advance(499);
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("replace")).isEmpty());
    fake().scheduler.advance(1);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("replace")),
        QStringList {QStringLiteral("replace LessonTypeName.WORD_PRACTICE")});
    // Waits far beyond the 500 ms delay, so a second move queued by the repeated Enter would
    // appear here.
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("replace")).isEmpty());
}

// No recording is written for this instruction, so the controller has to say its text. At 1300 ms
// the transcript holds one line, the percentage in English; the instruction text comes within the
// following 1100 ms.
TEST_F(WelcomeControllerTest, AMissingInstructionRecordingIsSpokenAndThePercentageIsSpokenFirst)
{
    // Lesson 101, second sub-lesson: the first counts as done.
    Constants::subLessonList = FetchSubLessonListUsecase(HomeRepository(db())).call(QStringLiteral("MR"), QStringLiteral("101"));
    Constants::currentSubLessonIndex = 1;
    WelcomeToSublessonScreenController controller(false, local.useCases());
    controller.init();
    // Drops the line of the tune, which starts inside init(); the size check below counts on that.
    fake().transcript.clear();
    fake().scheduler.advance(1300);
    const QStringList lines = fake().transcript.take();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("say en-US")));
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("percent completed\"")));
    EXPECT_GT(controller.state().completionPercentage, 0);
    fake().scheduler.advance(1000 + 100);
    const QStringList after = fake().transcript.take();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_TRUE(after.last().contains(Constants::subLessonList.at(1).instruction)) << after.last().toStdString();
}

// Covers files that exist but fail while playing, unlike a recording that is absent. The first
// part follows the sequence up to the prompt, the second the hint and the automatic move.
TEST_F(WelcomeControllerTest, RecordingsThatCannotBeDecodedAreSpokenOrPassedAndTheScreenGoesOn)
{
    fake().audio.unplayable = {tune, instruction, promptPath};
    // The language picks the spoken prompt text, so it is set to the course's own and put back
    // afterwards. The checks in between are EXPECTs, which do not leave the function, so the
    // restoring line is reached even when one fails.
    const QString previousLanguage = std::exchange(Audios::courseLanguage, QStringLiteral("MR"));
    {
        WelcomeToSublessonScreenController controller(false, local.useCases());
        controller.init();
        // Each recording fails 20 ms after it starts: the tune is passed, the others are spoken.
        fake().scheduler.advance(20 + 300 + 20 + 50 + 1000 + 20 + 50 + 1000);
        QStringList heard;
        // Keeps sounds and speech only. A "say" line is cut down to start at its first quotation
        // mark, which removes the language in front, so the comparison covers the text alone.
        for (const QString& line : fake().transcript.take())
            if (line.startsWith(QLatin1String("play ")) || line.startsWith(QLatin1String("say ")))
                heard << (line.startsWith(QLatin1String("say ")) ? line.mid(line.indexOf(u'"')) : line);
        EXPECT_EQ(heard,
            (QStringList {QStringLiteral("play ") + tune, QStringLiteral("play ") + instruction,
                u'"' + Constants::subLessonList.at(0).instruction + u'"', QStringLiteral("play ") + promptPath,
                u'"' + Constants::pressEnterTextMap.value(QStringLiteral("MR")) + u'"'}))
            << heard.join(u'\n').toStdString();
        EXPECT_TRUE(controller.state().showStartButton);
    }
    Audios::courseLanguage = previousLanguage;

    // The hint of a key acquaintance sub-lesson, then the move on.
    Constants::dubiousKeyDeleteInstructionText = {QStringLiteral("Delete is here")};
    Constants::dubiousKeyDeleteInstructionAudio = {QStringLiteral("del1.mp3")};
    Platform::current().preferences->setInt(LocalSfStorage::deleteKeyRowPositionKey, 3);
    openSubLesson("101", 0);
    Constants::subLessonList[0].title = QStringLiteral("Keys of row 3");
    writeFile(Constants::getSublessonInstructionsFilePath(), Constants::subLessonList.at(0).instructionAudio);
    const QString hint = writeFile(Constants::getDubiousInsAudioFilePath(), QStringLiteral("del1.mp3"));
    // Here the instruction plays and just the tune and the hint fail. The steps are 20 for the
    // tune, 300 pause, 1000 for the instruction, 20 for the failing hint, 50 + 1000 for its speech
    // and 500 for the move, 2890 ms in all.
    fake().audio.unplayable = {tune, hint};
    fake().audio.playDurationMs = 1000;
    WelcomeToSublessonScreenController controller(true, local.useCases());
    controller.init();
    fake().scheduler.advance(20 + 300 + 1000 + 20 + 50 + 1000 + 500);
    const QStringList lines = fake().transcript.take();
    EXPECT_FALSE(lines.filter(QStringLiteral("\"Delete is here\"")).isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("replace")), QStringList {QStringLiteral("replace LessonTypeName.KEY_ACQUAINTANCE")});
}

// Relies on lesson 105 having at most seven sub-lessons, so that index 7 lies outside. The
// controller must leave during init() and start neither the tune nor a timer that would write
// something later.
TEST_F(WelcomeControllerTest, AnIndexOutsideTheListGoesBackToTheLessonList)
{
    Constants::currentSubLessonIndex = 7;
    WelcomeToSublessonScreenController controller(true, local.useCases());
    controller.init();
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("popUntil ") + RouteNames::lessonList});
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.lines().isEmpty());
}

// The inner block ends the controller's life while the tune is still playing. The count of live
// players falls from 4 to 0, and the silent 5000 ms afterwards show that no pending step still
// runs for the destroyed controller.
TEST_F(WelcomeControllerTest, LeavingReleasesEveryPlayerIncludingTheTune)
{
    {
        WelcomeToSublessonScreenController controller(true, local.useCases());
        controller.init();
        EXPECT_EQ(fake().audio.livePlayers(), 4);
    }
    EXPECT_EQ(fake().audio.livePlayers(), 0);
    fake().transcript.clear();
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.lines().isEmpty());
}

// The first constructor argument tells a new lesson from a following sub-lesson. The marks are set
// to 3 and 4 again in each round, since a value of 0 beforehand could not show whether init() had
// reset it.
TEST_F(WelcomeControllerTest, AStartingLessonResetsTheScoresAndANextSubLessonKeepsThem)
{
    for (const bool startsNewLesson : {false, true}) {
        Constants::testMarksObtained = 3;
        Constants::practiceTotalMarks = 4;
        WelcomeToSublessonScreenController controller(startsNewLesson, local.useCases());
        controller.init();
        EXPECT_EQ(Constants::testMarksObtained, startsNewLesson ? 0 : 3);
        EXPECT_EQ(Constants::practiceTotalMarks, startsNewLesson ? 0 : 4);
    }
}

// The first sub-lesson of lesson 101 shows no prompt. Its instruction ends at 2300 ms and the move
// comes at 2800 ms. Enter and F6 are pressed at the start of that wait and must neither hasten it
// nor replay anything.
TEST_F(WelcomeControllerTest, AKeyAcquaintanceSubLessonMovesOnByItselfAndIgnoresTheKeys)
{
    Constants::subLessonList = FetchSubLessonListUsecase(HomeRepository(db())).call(QStringLiteral("MR"), QStringLiteral("101"));
    Constants::currentSubLessonIndex = 0;
    // The constructor wrote the instruction for lesson 105; without a file for this one the
    // instruction would be spoken and no "play" line would match.
    const QString keyInstruction = writeFile(Constants::getSublessonInstructionsFilePath(),
        Constants::subLessonList.at(0).instructionAudio);
    WelcomeToSublessonScreenController controller(true, local.useCases());
    controller.init();
    EXPECT_TRUE(controller.autoAdvance());
    EXPECT_TRUE(controller.doublePressDisabled());
    fake().scheduler.advance(1300);
    EXPECT_EQ(fake().transcript.take(), (QStringList {QStringLiteral("play ") + tune, QStringLiteral("play ") + keyInstruction}));
    fake().scheduler.advance(1000);
    press(controller, LogicalKeys::enter);
    press(controller, LogicalKeys::f1 + 5); // F6
    fake().scheduler.advance(499);
    EXPECT_TRUE(fake().transcript.lines().isEmpty()) << "no prompt, and the keys do nothing";
    fake().scheduler.advance(1);
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("replace LessonTypeName.KEY_ACQUAINTANCE")});
}

// Starts once tune, instruction and prompt have ended, at 3300 ms. F6 begins the instruction at
// once, and the prompt follows at its end just as it did the first time.
TEST_F(WelcomeControllerTest, F6PlaysTheInstructionAgainAndItsPromptFollows)
{
    WelcomeToSublessonScreenController controller(true, local.useCases());
    controller.init();
    fake().scheduler.advance(1300 + 1000 + 1000);
    fake().transcript.clear();
    press(controller, LogicalKeys::f1 + 5);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + instruction});
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});
}

// Any stray key of the sample brings the prompt back, so a learner who lost the thread hears what
// to press. The list mixes modifiers, a letter, an arrow and a function key without a use here.
TEST_F(WelcomeControllerTest, AKeyWithNoMeaningHereOnceAllIsSaidPlaysThePromptAgain)
{
    for (const quint64 key : {LogicalKeys::controlLeft, LogicalKeys::shiftLeft, quint64('k'), LogicalKeys::arrowDown,
             LogicalKeys::function(12)}) {
        SCOPED_TRACE(key);
        WelcomeToSublessonScreenController controller(true, local.useCases());
        controller.init();
        // One second more than the sequence takes, so the prompt has surely ended and is not
        // merely still playing.
        fake().scheduler.advance(1300 + 1000 + 1000 + 1000);
        ASSERT_TRUE(controller.state().showStartButton);
        fake().transcript.clear();
        press(controller, key);
        // One line for a Down and an Up shows that the release does not start the prompt a second
        // time.
        EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});
        // While the prompt is heard, a key changes nothing of it.
        press(controller, key == LogicalKeys::controlLeft ? LogicalKeys::shiftLeft : LogicalKeys::controlLeft);
        EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("play")).isEmpty());
        fake().scheduler.advance(2000);
        fake().transcript.clear();
    }
}

// The window excludes its end. With the first F4 at 0, the second at 1500 ms is too late, but it
// opens a new window, so the third at 2999 ms is 1499 ms after it and leaves the screen.
TEST_F(WelcomeControllerTest, ADoubleF4InsideTheWindowLeavesForTheLessonList)
{
    WelcomeToSublessonScreenController controller(true, local.useCases());
    controller.init();
    fake().scheduler.advance(1300 + 1000 + 1000);
    fake().transcript.clear();
    press(controller, LogicalKeys::f1 + 3);
    fake().scheduler.advance(1500);
    press(controller, LogicalKeys::f1 + 3); // 1500 ms later: no double press
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("popUntil")).isEmpty());
    fake().scheduler.advance(1499);
    press(controller, LogicalKeys::f1 + 3);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("popUntil")),
        QStringList {QStringLiteral("popUntil ") + RouteNames::lessonList});
}

// Uses the routed screen, because registering with the keyboard hub is the screen's part and not
// the controller's. The handler is absent until 200 ms, goes away while the contact request is
// open and returns when that closes.
TEST_F(WelcomeControllerTest, TheScreenListensAfter200MsAndOpensTheContactRequestOnce)
{
    EXPECT_EQ(WelcomeToSublessonScreenController::contactScreenName, RouteNames::contactDolmet);
    // The form's keys come back to the welcome screen whatever the form's result.
    for (const QVariant& result : {QVariant(), QVariant(true)}) {
        SCOPED_TRACE(result.isValid() ? "sent" : "left");
        const auto page = RouteGenerator(local.services()).generateRoute(Routes::welcomeToSubLesson(true));
        // A borrowed pointer: the page owns the screen, so page has to stay alive as long as
        // screen is used.
        auto* screen = qobject_cast<WelcomeToSubLEssonScreen*>(page.get());
        ASSERT_TRUE(screen);
        KeyboardHub& keyboard = *Platform::current().keyboard;
        EXPECT_FALSE(keyboard.hasHandler(screen));
        fake().scheduler.advance(200);
        EXPECT_TRUE(keyboard.hasHandler(screen));
        fake().transcript.clear();

        EXPECT_TRUE(keyboard.dispatch(keyEvent(4294969349ULL, KeyEvent::Type::Down)));
        EXPECT_FALSE(keyboard.hasHandler(screen)) << "the contact screen has the keys";
        EXPECT_EQ(fake().navigator.routeStack().last(), RouteNames::contactDolmet);
        // Closes the form with an empty result in the first round and with true in the second; the
        // handler must come back in both.
        fake().navigator.pop(result);
        EXPECT_TRUE(keyboard.hasHandler(screen));
        keyboard.dispatch(keyEvent(4294969349ULL, KeyEvent::Type::Up));
        keyboard.dispatch(keyEvent(4294969349ULL, KeyEvent::Type::Down));
        // Two Downs were sent since the transcript was cleared, one before and one after the form.
        // A single push shows that the later one opens no second form on this screen.
        EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("push")),
            QStringList {QStringLiteral("push ") + RouteNames::contactDolmet});
        EXPECT_TRUE(keyboard.hasHandler(screen));
    }
}

// A release on its own must not count as Enter: its Down went to another screen. The test then
// sends a complete press to show that the screen was ready all along and that the silence before
// was not due to its state.
TEST_F(WelcomeControllerTest, TheEnterThatClosedTheContactFormDoesNotStartTheLesson)
{
    const auto page = RouteGenerator(local.services()).generateRoute(Routes::welcomeToSubLesson(true));
    auto* screen = qobject_cast<WelcomeToSubLEssonScreen*>(page.get());
    ASSERT_TRUE(screen);
    KeyboardHub& keyboard = *Platform::current().keyboard;
    fake().scheduler.advance(10000); // spoken to the end: Enter would start the lesson
    keyboard.dispatch(keyEvent(4294969349ULL, KeyEvent::Type::Down));
    keyboard.dispatch(keyEvent(4294969349ULL, KeyEvent::Type::Up));
    // Enter goes down on the form's confirmation, which closes the form; its release comes here.
    fake().navigator.pop(QVariant(true));
    keyboard.dispatch(keyEvent(LogicalKeys::enter, KeyEvent::Type::Up));
    fake().scheduler.advance(1000);
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("replace")).isEmpty());
    // The learner's own Enter does.
    keyboard.dispatch(keyEvent(LogicalKeys::enter, KeyEvent::Type::Down));
    keyboard.dispatch(keyEvent(LogicalKeys::enter, KeyEvent::Type::Up));
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("replace")).size(), 1);
}

// Enter leaves a move waiting for 500 ms, and the contact key comes within that time. If it were
// obeyed, the form would open and the lesson would then replace the top of the stack.
TEST_F(WelcomeControllerTest, F5AfterEnterOpensNoFormOverTheLessonThatIsOpening)
{
    const auto page = RouteGenerator(local.services()).generateRoute(Routes::welcomeToSubLesson(true));
    auto* screen = qobject_cast<WelcomeToSubLEssonScreen*>(page.get());
    ASSERT_TRUE(screen);
    KeyboardHub& keyboard = *Platform::current().keyboard;
    fake().scheduler.advance(10000);
    keyboard.dispatch(keyEvent(LogicalKeys::enter, KeyEvent::Type::Down));
    keyboard.dispatch(keyEvent(LogicalKeys::enter, KeyEvent::Type::Up));
    keyboard.dispatch(keyEvent(4294969349ULL, KeyEvent::Type::Down));
    fake().scheduler.advance(1000);
    // Counts pushes and replacements together. One line in total, and none of them for the contact
    // request, leaves the opening of the lesson as the one navigation.
    EXPECT_EQ(fake().transcript.lines().filter(QRegularExpression(QStringLiteral("^(push|replace) "))).size(), 1)
        << fake().transcript.lines().join(u'\n').toStdString();
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("push ") + RouteNames::contactDolmet).isEmpty());
}

// Checks the order as well as the effect: the speech has to stop before the form is pushed, or it
// would talk over the form. The sequence then has to rest until the form closes and go on
// afterwards.
TEST_F(WelcomeControllerTest, F5StopsTheScreensSpeechBeforeTheContactRequestOpens)
{
    // Lesson 101's second sub-lesson speaks how much of the lesson is done.
    openSubLesson("101", 1);
    fake().speech.speechDurationMs = -1;
    const auto page = RouteGenerator(local.services()).generateRoute(Routes::welcomeToSubLesson(false));
    auto* screen = qobject_cast<WelcomeToSubLEssonScreen*>(page.get());
    ASSERT_TRUE(screen);
    // Looks for speech in steps of 100 ms instead of relying on an exact time. The limit of 10000
    // ms turns a silent screen into a failed assertion rather than an endless loop.
    for (int waited = 0; waited < 10000 && !fake().speech.isSpeaking(); waited += 100)
        fake().scheduler.advance(100);
    ASSERT_TRUE(fake().speech.isSpeaking()) << "the screen speaks at some point";
    fake().transcript.clear();
    Platform::current().keyboard->dispatch(keyEvent(4294969349ULL, KeyEvent::Type::Down));
    EXPECT_FALSE(fake().speech.isSpeaking());
    const QStringList lines = fake().transcript.lines();
    const qsizetype stop = lines.indexOf(QStringLiteral("stop speech"));
    // indexOf gives -1 for an absent line, and -1 would be less than the position of the push, so
    // the comparison below would pass without any stop. This assertion rules that out.
    ASSERT_GE(stop, 0);
    EXPECT_LT(stop, lines.indexOf(QStringLiteral("push ") + RouteNames::contactDolmet));

    // Nothing of the welcome sequence sounds over the form; it goes on once the form has closed.
    fake().speech.speechDurationMs = 100;
    fake().transcript.clear();
    fake().scheduler.advance(20000);
    const QStringList underTheForm = fake().transcript.take();
    EXPECT_TRUE(underTheForm.filter(QRegularExpression(QStringLiteral("^(say|play) "))).isEmpty()) << underTheForm.join(u'\n').toStdString();
    fake().navigator.pop(QVariant());
    fake().scheduler.advance(5000);
    EXPECT_FALSE(fake().transcript.lines().filter(QRegularExpression(QStringLiteral("^(say|play) "))).isEmpty());
}

// A hint is chosen when the row named in the title equals the stored row of the key. With 1 stored
// for Delete, 3 for Backslash and row 3 in the title, Backslash is chosen; with 3 for both, Delete
// goes first. The titles vary in upper and lower case because the match must not depend on it.
TEST_F(WelcomeControllerTest, TheRowHintOfAKeyAcquaintanceFollowsTheStoredRowsAndTheTitle)
{
    Constants::dubiousKeyDeleteInstructionText = {QStringLiteral("Delete is here")};
    Constants::dubiousKeyDeleteInstructionAudio = {QStringLiteral("del1.mp3")};
    Constants::dubiousKeyBackslashInstructionText = {QStringLiteral("Backslash is here")};
    Constants::dubiousKeyBackslashInstructionAudio = {QStringLiteral("bs1.mp3")};
    const struct {
        const char* name;
        std::optional<int> deleteRow;
        std::optional<int> backslashRow;
        const char* title;
        bool emptyBackslashList;
        const char* hint; // empty: none
    } cases[] = {
        {"both rows match: Delete wins", 3, 3, "Keys of Row 3", false, "Delete is here"},
        {"only the Backslash row matches", 1, 3, "Keys of row 3", false, "Backslash is here"},
        {"the title names another row", 3, 3, "Keys of row 4", false, ""},
        {"Backslash matches but its list is empty", std::nullopt, 2, "keys of row 2", true, ""},
    };
    Preferences& preferences = *Platform::current().preferences;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openSubLesson("101", 0);
        Constants::subLessonList[0].title = QString::fromLatin1(c.title);
        // Clears the Delete row left by the case before, so that a case with nullopt really runs
        // without one. The Backslash row needs no such step, as all four cases store a value.
        preferences.remove(LocalSfStorage::deleteKeyRowPositionKey);
        if (c.deleteRow)
            preferences.setInt(LocalSfStorage::deleteKeyRowPositionKey, *c.deleteRow);
        if (c.backslashRow)
            preferences.setInt(LocalSfStorage::backslashKeyRowPositionKey, *c.backslashRow);
        // Keeps the list so that a case which empties it can put it back at the end of the round.
        const QStringList backslash = Constants::dubiousKeyBackslashInstructionText;
        if (c.emptyBackslashList)
            Constants::dubiousKeyBackslashInstructionText.clear();
        WelcomeToSublessonScreenController controller(true, local.useCases());
        controller.init();
        const QString instruction = Constants::subLessonList.at(0).instruction;
        const QString hint = QString::fromLatin1(c.hint);
        // With a hint the text is the instruction, a line break, a space and the hint; without one
        // it is the plain instruction.
        EXPECT_EQ(controller.state().instructionText, hint.isEmpty() ? instruction : instruction + QStringLiteral("\n ") + hint);
        // The two flags are static and survive a controller. The first case leaves the Delete flag
        // true and the second expects false, so init() has to set them anew each time.
        EXPECT_EQ(WelcomeToSublessonScreenController::showDeleteKeyHint, hint == QLatin1String("Delete is here"));
        EXPECT_EQ(WelcomeToSublessonScreenController::showBackslashKeyHint, hint == QLatin1String("Backslash is here"));
        Constants::dubiousKeyBackslashInstructionText = backslash;
    }
}

// The hint adds one step to the time line: instruction at 1300 ms, hint at 2300 ms, its end at
// 3300 ms. The 500 ms before the move count from the end of the hint, not of the instruction.
TEST_F(WelcomeControllerTest, AChosenHintPlaysAfterTheInstructionAndBeforeTheAutomaticAdvance)
{
    Constants::dubiousKeyDeleteInstructionText = {QStringLiteral("Delete is here")};
    Constants::dubiousKeyDeleteInstructionAudio = {QStringLiteral("del1.mp3")};
    Platform::current().preferences->setInt(LocalSfStorage::deleteKeyRowPositionKey, 3);
    openSubLesson("101", 0);
    Constants::subLessonList[0].title = QStringLiteral("Keys of row 3");
    const QString keyInstruction
        = writeFile(Constants::getSublessonInstructionsFilePath(), Constants::subLessonList.at(0).instructionAudio);
    const QString hint = writeFile(Constants::getDubiousInsAudioFilePath(), QStringLiteral("del1.mp3"));
    WelcomeToSublessonScreenController controller(true, local.useCases());
    controller.init();
    fake().scheduler.advance(1300 + 1000 + 1000);
    EXPECT_EQ(fake().transcript.take(),
        (QStringList {QStringLiteral("play ") + tune, QStringLiteral("play ") + keyInstruction, QStringLiteral("play ") + hint}));
    fake().scheduler.advance(499);
    EXPECT_TRUE(fake().transcript.lines().isEmpty());
    fake().scheduler.advance(1);
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("replace LessonTypeName.KEY_ACQUAINTANCE")});
}

// The exact list fixes the order: sound off, keyboard released, then the help screen pushed, so
// that two screens never handle the keys together. A stopped recording must not be taken for a
// finished one, or the prompt would start under the help.
TEST_F(WelcomeControllerTest, F1OpensTheHelpKeysWithoutTheKeyboardAndTheInstructionStops)
{
    WelcomeToSublessonScreenController controller(true, local.useCases());
    listen(controller);
    controller.init();
    fake().scheduler.advance(1300 + 500); // the instruction is playing
    fake().transcript.clear();
    press(controller, LogicalKeys::f1);
    EXPECT_EQ(fake().transcript.take(), (QStringList {QStringLiteral("stop audio"), QStringLiteral("keyboard off"),
                                             QStringLiteral("push KeyStrokesScreen")}));
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("play")).isEmpty())
        << "the stopped instruction leads to no prompt";
}

// A skip puts a new welcome screen in place of this one and raises the index by one, here from 1
// to 2. For the test lesson both the route and the index stay as they were.
TEST_F(WelcomeControllerTest, ShiftF2SkipsAPracticeSubLessonButNotATest)
{
    const struct {
        const char* lessonId;
        int index;
        bool skips;
    } cases[] = {{"101", 1, true}, {"102", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lessonId);
        openSubLesson(c.lessonId, c.index);
        WelcomeToSublessonScreenController controller(true, local.useCases());
        controller.init();
        fake().scheduler.advance(1300);
        fake().transcript.clear();
        press(controller, LogicalKeys::function(2), true);
        const QStringList replaced = fake().transcript.take().filter(QStringLiteral("replace"));
        EXPECT_EQ(replaced, c.skips ? QStringList {QStringLiteral("replace WelcomeToSubLEssonScreen")} : QStringList {});
        EXPECT_EQ(Constants::currentSubLessonIndex, c.skips ? c.index + 1 : c.index);
    }
}

// By 3300 ms nothing is playing, so the list begins with the keyboard and has no "stop audio"
// line.
TEST_F(WelcomeControllerTest, F10OpensTheGamesListAndItsReturnPlaysTheInstructionAgain)
{
    WelcomeToSublessonScreenController controller(true, local.useCases());
    listen(controller);
    controller.init();
    fake().scheduler.advance(1300 + 1000 + 1000);
    fake().transcript.clear();
    press(controller, LogicalKeys::function(10));
    EXPECT_EQ(fake().transcript.take(),
        (QStringList {QStringLiteral("keyboard off"), QStringLiteral("push GameAndTestTypeLessonListScreen")}));
    fake().navigator.pop(QStringLiteral("exitfromgtlist"));
    // Clearing after the return drops what pop() writes at once. The keyboard and the instruction
    // are therefore expected from later steps of the clock, in that order.
    fake().transcript.clear();
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take(), (QStringList {QStringLiteral("keyboard on"), QStringLiteral("play ") + instruction}));
}

// Presses the shortcuts that act on other sub-lessons and expects an empty transcript, which also
// rules out a keyboard line or a stop of the sound.
TEST_F(WelcomeControllerTest, DuringTheAutomaticAdvanceNoShortcutActs)
{
    openSubLesson("101", 0);
    WelcomeToSublessonScreenController controller(true, local.useCases());
    listen(controller);
    controller.init();
    fake().scheduler.advance(1300);
    fake().transcript.clear();
    for (const quint64 id : {LogicalKeys::f1, LogicalKeys::function(10), LogicalKeys::enter})
        press(controller, id);
    press(controller, LogicalKeys::function(2), true);
    EXPECT_TRUE(fake().transcript.lines().isEmpty()) << fake().transcript.lines().join(QLatin1Char('|')).toStdString();
}

// Needs a shown and active window, since Qt gives keyboard focus to a widget only there. The
// button is reachable by Tab but kept out of the accessibility tree, because a screen reader would
// otherwise talk over the screen's own speech.
TEST_F(WelcomeControllerTest, TheStartButtonIsARealButtonAndReachingItByTabPlaysThePrompt)
{
    const auto page = RouteGenerator(local.services()).generateRoute(Routes::welcomeToSubLesson(true));
    auto* screen = qobject_cast<WelcomeToSubLEssonScreen*>(page.get());
    ASSERT_NE(screen, nullptr);
    screen->resize(800, 600);
    screen->show();
    QApplication::setActiveWindow(screen);
    ColorChangingButton& start = screen->startButton();
    EXPECT_EQ(start.accessibleName(), QStringLiteral("START"));
    EXPECT_TRUE(start.focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(isKeptOutOfAccessibilityTree(screen)) << "the screen speaks for itself";
    EXPECT_TRUE(isKeptOutOfAccessibilityTree(&start));

    fake().scheduler.advance(1300 + 500); // the instruction is playing
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")).size(), 2)
        << "the tune and the instruction: a focus the learner did not move plays nothing";
    // Setting focus on a widget that already has it sends no focus event, so the focus is removed
    // first. The Tab reason is what marks the move as the learner's.
    start.clearFocus();
    start.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(start.isFocused());
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});
    start.click();
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("replace")).isEmpty()) << "pressing START does nothing";
    EXPECT_FALSE(start.isReady());
    // The picture is for looking at; the result of save() is not checked, so a failed write does
    // not fail the test.
    screen->grab().save(QStringLiteral("/tmp/welcome_start_focused.png"));
}


// Return as Qt delivers it in the running program: to the focused widget, through the hub's key
// filter and the filter by which Enter presses a focused button (asked first, as main installs it).
TEST_F(WelcomeControllerTest, EnterOnTheStartButtonReachedByTabStartsTheSubLessonAsEnterElsewhereDoes)
{
    QtKeyEventFilter keyFilter(*Platform::current().keyboard);
    qApp->installEventFilter(&keyFilter);
    EnterPressesButtons enterPressesButtons;
    // Qt asks the filter installed last first, so swapping the two installations would change
    // which one sees Return before the other.
    qApp->installEventFilter(&enterPressesButtons);
    QStringList heardAfterReturn[2];
    for (const bool byTab : {false, true}) {
        SCOPED_TRACE(byTab ? "START reached by Tab" : "no control focused");
        const auto page = RouteGenerator(local.services()).generateRoute(Routes::welcomeToSubLesson(true));
        auto* screen = qobject_cast<WelcomeToSubLEssonScreen*>(page.get());
        ASSERT_NE(screen, nullptr);
        screen->resize(800, 600);
        screen->show();
        QApplication::setActiveWindow(screen);
        ColorChangingButton& start = screen->startButton();
        fake().scheduler.advance(10'000); // all is said; the screen waits for Enter
        ASSERT_TRUE(start.isReady());
        start.clearFocus();
        if (byTab) {
            QTest::keyClick(screen, Qt::Key_Tab);
            ASSERT_TRUE(start.hasFocus());
        }
        // Reaching the button by Tab starts the prompt. This wait lets it end before the
        // transcript is cleared, so both rounds begin in silence and can be compared line by line.
        fake().scheduler.advance(5000);
        fake().transcript.clear();
        log.clear();

        // QTest delivers the key to the widget it is given, so the receiver has to be chosen by
        // hand to match the real focus.
        QWidget* focused = byTab ? static_cast<QWidget*>(&start) : screen;
        QTest::keyClick(focused, Qt::Key_Return);
        fake().scheduler.advance(1000);
        QTest::keyClick(focused, Qt::Key_Return); // the move is under way: nothing more
        fake().scheduler.advance(5000);
        heardAfterReturn[byTab ? 1 : 0] = fake().transcript.lines();
        EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("replace")),
            QStringList {QStringLiteral("replace LessonTypeName.WORD_PRACTICE")})
            << fake().transcript.lines().join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("LessonTypeName.WORD_PRACTICE"))) << log.lines().join(u'\n').toStdString();
        // The lesson has replaced the welcome route and the presses may have left input flags set.
        // Both are put back so that the second round starts from the same state as the first.
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().navigator.push(QStringLiteral("WelcomeToSubLEssonScreen"), nullptr, {});
        InputFlags::reset();
    }
    EXPECT_EQ(heardAfterReturn[1], heardAfterReturn[0]);
}

} // namespace
