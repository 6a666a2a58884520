// Keys inside a lesson: the help keys and their return, the shortcut keys, the character rows
// behind the character sound and the position guidance, the German keyboard, a refused reload.

#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/character_practice_fixture.h"

#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/presentation/view/base_screens/key_strokes_screen.h"
#include "support/real_screens.h"

#include <QVariant>

#include <functional>
#include <vector>

namespace {

// Drives a running lesson with key releases on a fake clock and compares what it did, as lines of
// a transcript and of a log, with what is expected. Each case puts the shared Constants in place
// first, then calls start() and runInstructions(), sends its keys and moves the clock to just
// before and onto the moment that matters. Reading the events empties the transcript, so every
// check sees what happened since the previous read. Tests that loop over a table drop the
// controller, close the help notice and reset the input flags after each case, because these would
// carry over into the next one.
constexpr quint64 keyA = 97;
// The log prints key codes as decimal text, so the F4 code is kept as a string to be appended to
// the expected message.
const QString f4Code = QStringLiteral("4294969348");

quint64 functionKey(int n)
{
    return LogicalKeys::function(n);
}

class LessonKeysTest : public CharacterPracticeTest {
protected:
    // Lines of the transcript that begin with one of the prefixes.
    static QStringList only(const QStringList& lines, const QStringList& prefixes)
    {
        // The lines keep their transcript order, and equal lines stay separate entries, so
        // comparing with an exact list also proves how often something happened. The break keeps a
        // line from being added twice when two prefixes match it.
        QStringList kept;
        for (const QString& line : lines)
            for (const QString& prefix : prefixes)
                if (line.startsWith(prefix)) {
                    kept << line;
                    break;
                }
        return kept;
    }
    static QStringList navigation(const QStringList& lines)
    {
        // A plain pop is not among these prefixes, so going back by one route does not show up in
        // the navigation compared by the tests.
        return only(lines, {QStringLiteral("push"), QStringLiteral("replace"), QStringLiteral("popUntil")});
    }
    // Loading replaces the rows in Constants instead of adding to them: the sound test finds
    // exactly three rows in every round. That is also what undoes the changes a case made to a
    // row.
    void loadCharacterRows() { FetchCharactersObjectsFromDatabaseUsecase(HomeRepository(db())).call(QStringLiteral("MR")); }
    // A wrong key with its whole wrong dialog: the dialog has closed when this returns.
    void wrongKeyAndDialog(quint64 key)
    {
        // The three waits add up to 2100 ms from the release to the closed dialog. Callers measure
        // their own delays from that moment, so a change here shifts the guidance times they
        // check.
        release(key);
        // The spoken warning carries the lesson: it begins at the end of its turn.
        fake().scheduler.advance(100 + 1000 + 1000);
        // take() empties the transcript, so the caller starts with a clean one. A failed ASSERT
        // leaves just this helper, and the calling test runs on.
        ASSERT_TRUE(fake().transcript.take().contains(QStringLiteral("close dialog wrong")));
    }
};

// ---------------------------------------------------------------- shortcut keys

TEST_F(LessonKeysTest, shortcutKeysReachTheDispatcherFromInsideTheLessonOnlyWhenTheyMay)
{
    struct Release {
        quint64 key;
        bool shift = false;
    };
    struct Case {
        const char* name;
        std::vector<Release> releases; // 100 ms apart
        // The two flags are separate because the shortcuts treat them differently: Shift+F2 and
        // double F4 go through a blocked keyboard but wait for a running judgement, while F1 waits
        // for both.
        bool keyboardBlocked;
        bool evaluationRunning;
        bool lastSubLesson;
        // Navigation expected before the block or judgement ends. Empty means that the keys must
        // not have led anywhere yet.
        QStringList navigation;
        std::function<void()> alsoCheck;
        // What the keys do once the block or the judgement has ended: they are never thrown away.
        QStringList afterTheBlock {};
    };
    const QString welcome = QStringLiteral("replace WelcomeToSubLEssonScreen");
    const QString lessonList = QStringLiteral("popUntil ") + RouteNames::lessonList;
    const QString gamesOrTests = QStringLiteral("push ") + ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName;
    const QString helpKeys = QStringLiteral("push ") + KeyStrokesScreen::screenName;
    const Release f2Shifted {functionKey(2), true};
    const Release f4 {functionKey(4)};
    // A waiting shortcut has an empty navigation and its target in afterTheBlock, as F1 with a
    // blocked keyboard has {} and then helpKeys. A shortcut that went through at once leaves
    // afterTheBlock empty, which checks that it does not navigate a second time when the block
    // ends.
    const std::vector<Case> cases {
        {"Shift+F2 skips to the next sub-lesson", {f2Shifted}, false, false, false, {welcome}, [] {
             // The case starts at index 0 of two sub-lessons, so 1 is the step to the next one.
             EXPECT_EQ(Constants::currentSubLessonIndex, 1);
         }},
        {"Shift+F2 on the last sub-lesson goes on to the next lesson", {f2Shifted}, false, false, true, {lessonList}, {}},
        {"Shift+F2 skips while the keyboard is blocked", {f2Shifted}, true, false, false, {welcome}, [] {
             // This runs before elsewhere.release(), so it is the skip itself that must have
             // lifted the block.
             EXPECT_FALSE(InputFlags::isKeyboardBlocked());
         }},
        {"Shift+F2 waits while a judgement's dialog is open", {f2Shifted}, false, true, false, {}, {}, {welcome}},
        {"F1 opens the help keys", {{functionKey(1)}}, false, false, false, {helpKeys}, {}},
        {"F1 waits while the keyboard is blocked", {{functionKey(1)}}, true, false, false, {}, {}, {helpKeys}},
        {"F1 waits while a judgement's dialog is open", {{functionKey(1)}}, false, true, false, {}, {}, {helpKeys}},
        {"F10 opens the games list", {{functionKey(10)}}, false, false, false, {gamesOrTests}, [] {
             EXPECT_EQ(Constants::navigationState, NavigationState::pressed_f10_f11);
         }},
        {"F10 waits while the keyboard is blocked", {{functionKey(10)}}, true, false, false, {}, {}, {gamesOrTests}},
        {"double F4 leaves for the lesson list", {f4, f4}, false, false, false, {lessonList}, {}},
        {"double F4 leaves while the keyboard is blocked", {f4, f4}, true, false, false, {lessonList}, {}},
        {"double F4 waits while a judgement's dialog is open", {f4, f4}, false, true, false, {}, {}, {lessonList}},
        {"double F8 opens the help lesson", {{functionKey(8)}, {functionKey(8)}}, false, false, false, {welcome}, [] {
             EXPECT_EQ(Constants::currentLessonTitle, ShortcutKeyImplementation::helpLessonTitle);
             // The lesson began with two sub-lessons, and the help list set up below has one, so a
             // size of 1 shows that the list was exchanged.
             EXPECT_EQ(Constants::subLessonList.size(), 1);
         }},
        {"double F9 restarts the lesson", {{functionKey(9)}, {functionKey(9)}}, false, false, true, {welcome}, [] {
             // This case starts on the last sub-lesson, index 1; from index 0 the check would pass
             // without any restart.
             EXPECT_EQ(Constants::currentSubLessonIndex, 0);
         }},
        {"double F11 opens the tests list", {{functionKey(11)}, {functionKey(11)}}, false, false, false, {gamesOrTests}, {}},
        {"double F11 waits while the keyboard is blocked", {{functionKey(11)}, {functionKey(11)}}, true, false, false,
            {}, {}, {gamesOrTests}},
        {"double F12 is no shortcut and is not judged", {{functionKey(12)}, {functionKey(12)}}, false, false, false, {},
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both orders make 1099 the current sub-lesson: it stands at index 1 when the last one is
        // wanted and at index 0 otherwise. The cases therefore differ in what follows the lesson,
        // not in the lesson being run.
        Constants::subLessonList
            = c.lastSubLesson ? QList {subLesson("1098"), subLesson("1099")} : QList {subLesson("1099"), subLesson("1098")};
        Constants::currentSubLessonIndex = c.lastSubLesson ? 1 : 0;
        Constants::listOfAllSublessonOfHelpLesson = {subLesson("1041")};
        // Title and navigation state are set back for every case, so that a value left by an
        // earlier shortcut cannot satisfy a later check.
        Constants::currentLessonTitle = QStringLiteral("1. Keys");
        Constants::navigationState = NavigationState::before_f10_f11;
        start();
        runInstructions();
        events();
        // The instructions are over by now; clearing the log ties every later "work executed" to
        // the keys of this case.
        log.clear();
        if (c.keyboardBlocked)
            elsewhere.blockKeyboard();
        // The block and the judgement are set after the instructions have run, so the lesson is
        // already waiting for a key when they begin.
        if (c.evaluationRunning)
            elsewhere.startEvaluation();
        for (const Release& r : c.releases) {
            release(r.key, r.shift);
            // The clock also moves after the last key. In a double press the second release comes
            // 100 ms after the first, well inside the two seconds after which a lone press is
            // judged.
            fake().scheduler.advance(100);
        }
        // Past every evaluation timer the releases started.
        fake().scheduler.advance(2100);
        // Kept in a variable because two checks need the same lines, and a second call to events()
        // would return just what came later.
        const QStringList seen = events();
        EXPECT_EQ(navigation(seen), c.navigation) << seen.join(u'\n').toStdString();
        // A shortcut must not also count as an answer, and this holds for a shortcut that is still
        // waiting too.
        EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
        if (!c.navigation.isEmpty()) {
            // The lesson let go of the keyboard and says nothing more.
            EXPECT_TRUE(seen.contains(QStringLiteral("keyboard handler removed")));
            // The idle prompt comes after 15 s, so a timer left running would have had four
            // chances to speak in this minute.
            fake().scheduler.advance(60'000);
            EXPECT_TRUE(only(events(), {QStringLiteral("say"), QStringLiteral("play")}).isEmpty());
        }
        // Cases without an extra check carry an empty function, and calling an empty std::function
        // throws.
        if (c.alsoCheck)
            c.alsoCheck();
        if (c.keyboardBlocked || c.evaluationRunning) {
            // Ends the block or the judgement, whichever this case began; a waiting shortcut has
            // 200 ms to act on it.
            elsewhere.release();
            fake().scheduler.advance(200);
            const QStringList after = events();
            EXPECT_EQ(navigation(after), c.afterTheBlock) << after.join(u'\n').toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
        }
        // The flags are static and outlive the controller, so a block left standing would change
        // the outcome of the next case.
        controller.reset();
        fake().dialogs.closeHumanHelpNotice(true);
        InputFlags::reset();
    }
}

// F4 acts as a shortcut when pressed twice, so one release has to wait for a possible second. When
// none comes it is judged as an ordinary wrong key: nothing at 1999 ms, the judgement at 2000 ms,
// with 107 (k) expected.
TEST_F(LessonKeysTest, aSingleDoublePressKeyIsJudgedTwoSecondsAfterItsRelease)
{
    start();
    runInstructions();
    log.clear();
    release(functionKey(4));
    fake().scheduler.advance(1999);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
    fake().scheduler.advance(1);
    EXPECT_TRUE(log.contains(QStringLiteral("work executed")));
    EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is 107 and keycode of user input is ") + f4Code));
}

// Follows one waiting key in finer steps than the table above: a second without any push, then the
// push within 100 ms of the unblocking, then two more seconds without a judgement.
TEST_F(LessonKeysTest, f10WhileBlockedOpensTheGamesListOnceTheBlockHasEndedAndIsNeverJudged)
{
    start();
    runInstructions();
    log.clear();
    elsewhere.blockKeyboard();
    release(functionKey(10));
    fake().scheduler.advance(1000);
    EXPECT_TRUE(events().filter(QStringLiteral("push")).isEmpty());
    // Lifts the flag directly, without elsewhere.release(), so the waiting key has to notice the
    // flag itself.
    InputFlags::unblockKeyboard();
    fake().scheduler.advance(100);
    // Comparing the whole list also rules out a second push for the same key.
    EXPECT_EQ(events().filter(QStringLiteral("push")),
        QStringList {QStringLiteral("push ") + ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName});
    fake().scheduler.advance(2000);
    EXPECT_FALSE(log.contains(QStringLiteral("work executed")));
}

TEST_F(LessonKeysTest, theGamesListReturningGivesTheKeyboardBackAfterASecondAndRepeatsTheLastInstruction)
{
    subTaskInstructionAudio = QStringLiteral("st.mp3");
    const QString instruction = writeFile(Constants::getSubTaskInstructionsFilePath(), QStringLiteral("st.mp3"));
    useSingleSubTask(QStringLiteral("k"));
    start();
    // After these 2350 ms the recorded instruction has been started. The assertion below matters
    // because the repeat checked later is a repeat of this very recording.
    fake().scheduler.advance(300 + 50 + 1000 + 1000);
    ASSERT_TRUE(events().contains(QStringLiteral("play ") + instruction));
    release(functionKey(10));
    EXPECT_TRUE(events().contains(QStringLiteral("keyboard handler removed")));
    // No idle prompt behind the list.
    fake().scheduler.advance(60'000);
    EXPECT_TRUE(only(events(), {QStringLiteral("say"), QStringLiteral("play")}).isEmpty());

    // The list closes with the result a real list gives back, and this return starts the
    // one-second wait.
    fake().navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
    fake().scheduler.advance(999);
    EXPECT_TRUE(only(events(), {QStringLiteral("keyboard"), QStringLiteral("play")}).isEmpty());
    fake().scheduler.advance(1);
    // Keyboard and instruction come back in the same millisecond, and the list fixes their order:
    // the handler is added before the sound starts. The return from the help keys differs, with a
    // second between the two.
    EXPECT_EQ(only(events(), {QStringLiteral("keyboard"), QStringLiteral("play")}),
        QStringList({QStringLiteral("keyboard handler added"), QStringLiteral("play ") + instruction}));
    // The idle timer runs again: the prompt comes one interval after the repeat has ended.
    fake().scheduler.advance(1000 + 15'000);
    EXPECT_EQ(events().filter(QStringLiteral("\"Press a key\"")).size(), 1);
}

// ---------------------------------------------------------------- help keys

TEST_F(LessonKeysTest, helpKeysTakeTheKeyboardAndTheReturnGivesItBackAtOneSecondAndRepeatsAtTwo)
{
    // Puts real screens in place of the fake navigator, because the help keys must handle their
    // own F4 and close themselves for the lesson to see a genuine return.
    RealScreens screens(fake().platform, local.services());
    // The lesson screen itself is not needed here: an empty page stands under the help keys.
    screens.navigator().pushScreen(QStringLiteral("lesson"), [] { return std::make_unique<QWidget>(); }, nullptr, {});
    subTaskInstructionAudio = QStringLiteral("st.mp3");
    const QString instruction = writeFile(Constants::getSubTaskInstructionsFilePath(), QStringLiteral("st.mp3"));
    useSingleSubTask(QStringLiteral("k"));
    start();
    fake().scheduler.advance(300 + 50 + 1000 + 1000);
    // Throws away the first playing of the instruction, so that the checks below cannot mistake it
    // for a repeat.
    events();

    release(functionKey(1));
    EXPECT_EQ(screens.navigator().routeStack(), QStringList({QStringLiteral("lesson"), KeyStrokesScreen::screenName}));
    EXPECT_TRUE(events().contains(QStringLiteral("keyboard handler removed")));
    // Nothing of the lesson is heard behind the help keys: no idle prompt, no instruction.
    fake().scheduler.advance(40'000);
    // The 40 s cover more than two idle intervals of 15 s. The lines are kept because both checks
    // need them.
    QStringList behind = events();
    EXPECT_TRUE(behind.filter(QStringLiteral("\"Press a key\"")).isEmpty());
    EXPECT_FALSE(behind.contains(QStringLiteral("play ") + instruction));

    // Double F4 on the help keys returns to the lesson.
    KeyboardHub& hub = *Platform::current().keyboard;
    // Real key events go through the hub, so they reach whichever screen holds the keyboard, now
    // the help keys. The clock moves just between the two presses; the 999 ms and 1 ms steps below
    // therefore count exactly from the return.
    for (int i = 0; i < 2; ++i) {
        hub.dispatch(KeyEvent {KeyEvent::Type::Down, functionKey(4), 0, {}, false, false});
        hub.dispatch(KeyEvent {KeyEvent::Type::Up, functionKey(4), 0, {}, false, false});
        if (i == 0)
            fake().scheduler.advance(100);
    }
    EXPECT_EQ(screens.navigator().routeStack(), QStringList({QStringLiteral("lesson")}));
    events();
    fake().scheduler.advance(999);
    EXPECT_TRUE(only(events(), {QStringLiteral("keyboard"), QStringLiteral("play")}).isEmpty());
    fake().scheduler.advance(1);
    // The filter lets "play" through as well, so the exact list also shows that the instruction
    // has not started with the keyboard.
    EXPECT_EQ(only(events(), {QStringLiteral("keyboard"), QStringLiteral("play")}),
        QStringList({QStringLiteral("keyboard handler added")}));
    fake().scheduler.advance(999);
    EXPECT_TRUE(only(events(), {QStringLiteral("play")}).isEmpty());
    // Completes 2000 ms since the return, one second after the keyboard came back.
    fake().scheduler.advance(1);
    EXPECT_EQ(only(events(), {QStringLiteral("play")}), QStringList({QStringLiteral("play ") + instruction}));

    // The first key afterwards is judged like any key.
    log.clear();
    // Shows that the returned handler really feeds the lesson: the key is judged 100 ms after its
    // release.
    release(keyK);
    fake().scheduler.advance(100);
    EXPECT_TRUE(log.contains(QStringLiteral("work executed")));
    // The controller belongs to the fixture and would outlive the local screens, so it is dropped
    // while they still exist.
    controller.reset();
}

// ---------------------------------------------------------------- character rows

TEST_F(LessonKeysTest, theCharacterSoundComesFromTheCharacterRowOfTheKey)
{
    struct Case {
        const char* name;
        QString expected;
        quint64 key;
        bool recordingPresent;
        QString recordingName; // replaces the row's translatedAudio when not empty
        QString firstSound;
        bool fallbackLogged;
        // A recording gives 100 + 1000 = 1100 ms. A spoken character gives 100 + 1000 + 100 + 1000
        // = 2200 ms, because the dialog there follows the end of the speech and not its start.
        qint64 dialogAfterMs; // from the release
    };
    const QString folder = Constants::getCharacterAudioFilePath();
    const std::vector<Case> cases {
        {"the row's recording plays, the dialog follows 1 s after it started", QStringLiteral("a"), keyA, true, {},
            QStringLiteral("play ") + folder + QStringLiteral("a.mp3"), false, 100 + 1000},
        {"a missing recording is spoken from translatedCharacter", QStringLiteral("a"), keyA, false, {},
            say(QStringLiteral("A"), QStringLiteral("0.3")), true, 100 + 1000 + 100 + 1000},
        {"a \"null\" recording is spoken without a failure", QStringLiteral("a"), keyA, false, QStringLiteral("null"),
            say(QStringLiteral("A"), QStringLiteral("0.3")), false, 100 + 1000 + 100 + 1000},
        {"a key without a row is spoken by its name", QStringLiteral("k"), keyK, false, {},
            say(QStringLiteral("k"), QStringLiteral("0.3")), false, 100 + 1000 + 100 + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadCharacterRows();
        // The case may write to row 0 next, so the test stops here if the rows are not loaded.
        ASSERT_EQ(Constants::otherMasterCharactersTableData.size(), 3);
        // Row 0 is the row of the key a. With "null" as the name no file is tried, which is why
        // that case expects speech without the fallback message.
        if (!c.recordingName.isEmpty())
            Constants::otherMasterCharactersTableData[0].translatedAudio = c.recordingName;
        // The first case leaves a.mp3 on disk; without the removal the missing-recording case
        // would find it and play it.
        QFile::remove(folder + QStringLiteral("a.mp3"));
        if (c.recordingPresent)
            writeFile(folder, QStringLiteral("a.mp3"));
        useSingleSubTask(c.expected);
        start();
        runInstructions();
        events();
        log.clear();
        release(c.key);
        // Stops 1 ms before the dialog, at 1099 ms for the recording, where the character sound
        // must be the one thing heard or shown.
        fake().scheduler.advance(c.dialogAfterMs - 1);
        QStringList seen = only(events(), {QStringLiteral("play"), QStringLiteral("say"), QStringLiteral("dialog")});
        EXPECT_EQ(seen, QStringList({c.firstSound}));
        fake().scheduler.advance(1);
        // (The dialog's spoken message carries the lesson and is said with it.)
        seen = only(events(), {QStringLiteral("play"), QStringLiteral("dialog")});
        EXPECT_EQ(seen, QStringList({QStringLiteral("dialog right")}));
        EXPECT_EQ(log.contains(QStringLiteral("Exception while playing character audio, falling back to TTS")),
            c.fallbackLogged);
        controller.reset();
        fake().dialogs.closeHumanHelpNotice(true);
        InputFlags::reset();
    }
}

// Guidance comes after two wrong keys, so every case answers l twice where a is expected and then
// waits out the 4 s. The sources are tried in turn: the row's recording, its position text, and
// its translatedCharacter when that text is empty.
TEST_F(LessonKeysTest, thePositionGuidanceComesFromTheCharacterRowOfTheExpectedKey)
{
    struct Case {
        const char* name;
        bool recordingPresent;
        QString recordingName; // replaces the row's positionAudio when not empty
        bool emptyPosition;
        QString guidance;
        bool failureLogged;
    };
    const QString folder = Constants::getCharacterPositionFilePath();
    const QString failure = QStringLiteral("Exception occur in playing character position audio in char practice controller");
    const std::vector<Case> cases {
        {"the row's recording plays", true, {}, false, QStringLiteral("play ") + folder + QStringLiteral("a_position.mp3"), false},
        {"a missing recording speaks the position", false, {}, false, say(QStringLiteral("Row 3")), true},
        {"a \"null\" recording speaks the position", false, QStringLiteral("null"), false, say(QStringLiteral("Row 3")), false},
        {"an empty position speaks translatedCharacter", false, QStringLiteral("null"), true,
            say(QStringLiteral("A"), QStringLiteral("0.3")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadCharacterRows();
        if (!c.recordingName.isEmpty())
            Constants::otherMasterCharactersTableData[0].positionAudio = c.recordingName;
        // Used together with the "null" recording, so that neither a file nor a position text is
        // left to use.
        if (c.emptyPosition)
            Constants::otherMasterCharactersTableData[0].position.clear();
        QFile::remove(folder + QStringLiteral("a_position.mp3"));
        if (c.recordingPresent)
            writeFile(folder, QStringLiteral("a_position.mp3"));
        useSingleSubTask(QStringLiteral("a"));
        start();
        runInstructions();
        log.clear();
        // Both wrong dialogs must have closed before the clock is read, since the guidance delay
        // counts from the closing of the second.
        wrongKeyAndDialog(keyL);
        wrongKeyAndDialog(keyL);
        events();
        // 4 s after the second wrong dialog has closed (speech settles for 50 ms first).
        const qint64 settle = c.guidance.startsWith(QLatin1String("say")) ? 50 : 0;
        // For a recording this stops at 3999 ms and the next step reaches 4000. For speech it
        // stops at 4049 and reaches 4050.
        fake().scheduler.advance(4000 + settle - 1);
        EXPECT_TRUE(only(events(), {QStringLiteral("play"), QStringLiteral("say")}).isEmpty());
        fake().scheduler.advance(1);
        EXPECT_EQ(only(events(), {QStringLiteral("play"), QStringLiteral("say")}), QStringList({c.guidance}));
        // The failure is logged for a named file that cannot be played; a "null" name counts as
        // having no recording and stays silent in the log.
        EXPECT_EQ(log.contains(failure), c.failureLogged);
        if (c.recordingPresent) {
            // The recorded guidance arms the idle timer again when it ends.
            log.clear();
            // The recording lasts 1000 ms on the fake clock, so its end falls exactly here.
            fake().scheduler.advance(1000);
            EXPECT_TRUE(log.contains(QStringLiteral("Idle scenario timer is set once or again")));
        }
        // Only once per sub-task: a third wrong key brings the human-help notice, no guidance.
        release(keyL);
        fake().scheduler.advance(100 + 6000);
        // The notice appears in the transcript as DownloadingDialog; it stays open until the
        // cleanup below closes it.
        const QStringList after = events();
        EXPECT_TRUE(after.contains(QStringLiteral("dialog DownloadingDialog")));
        EXPECT_FALSE(after.contains(c.guidance));
        controller.reset();
        fake().dialogs.closeHumanHelpNotice(true);
        InputFlags::reset();
    }
}

// ---------------------------------------------------------------- German keyboard

TEST_F(LessonKeysTest, theGermanCourseJudgesThePhysicalKeyAndNamesItFromTheGermanTables)
{
    // The language is set both for the lesson data and in the local settings before any case
    // starts.
    courseLanguageId = QStringLiteral("DE");
    local.setCourseLanguage(QStringLiteral("DE"));
    struct Case {
        const char* name;
        QString expected;
        KeyEvent key;
        bool right;
        // Empty for wrong keys, whose sound is not compared.
        QString characterSound; // for a right key
    };
    // Physical keys: 0x1C is Z on the German layout (Y on the US one), 0x1D is Y, 0x33 is Ö.
    const KeyEvent z {KeyEvent::Type::Up, 122, 458780, QStringLiteral("z"), false, false};
    // The third value is the physical key, 0x70000 plus the key number: 458752 + 28 (0x1C) =
    // 458780 for Z and 458752 + 29 (0x1D) = 458781 for Y.
    const KeyEvent y {KeyEvent::Type::Up, 121, 458781, QStringLiteral("y"), false, false};
    // Same physical key as z; the logical code, the text and the shift flag are what differ.
    const KeyEvent shiftedZ {KeyEvent::Type::Up, 90, 458780, QStringLiteral("Z"), true, false};
    const KeyEvent oUmlaut {KeyEvent::Type::Up, 246, 458803, QStringLiteral("\u00F6"), false, false};
    const std::vector<Case> cases {
        {"the German Z key answers z", QStringLiteral("z"), z, true, say(QStringLiteral("z"), QStringLiteral("0.3"), QStringLiteral("de-DE"))},
        {"the key in the US Z place does not", QStringLiteral("z"), y, false, {}},
        {"Shift with the Z key answers Z", QStringLiteral("Z"), shiftedZ, true,
            say(QStringLiteral("Z"), QStringLiteral("0.3"), QStringLiteral("de-DE"))},
        {"\u00F6 is on the German home row", QStringLiteral("Any(list_of_home_row_key)"), oUmlaut, true,
            say(QStringLiteral("\u00F6"), QStringLiteral("0.3"), QStringLiteral("de-DE"))},
        {"Y is not", QStringLiteral("Any(list_of_home_row_key)"), y, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSingleSubTask(c.expected);
        start();
        ASSERT_TRUE(controller->viewState().isSuccess);
        runInstructions();
        EXPECT_TRUE(events().contains(say(QStringLiteral("Type ") + c.expected, QStringLiteral("0.5"), QStringLiteral("de-DE"))));
        // Sends the complete event, because the judgement here depends on the physical key, which
        // a release by logical code does not state.
        send(c.key);
        // The sound is due 100 ms after the release, plus the 50 ms that speech needs to settle.
        fake().scheduler.advance(100 + 50);
        if (c.right) {
            EXPECT_EQ(only(events(), {QStringLiteral("say")}), QStringList({c.characterSound}));
        }
        fake().scheduler.advance(5000);
        const QStringList seen = events();
        EXPECT_EQ(seen.contains(QStringLiteral("dialog right")), c.right) << seen.join(u'\n').toStdString();
        EXPECT_EQ(seen.contains(QStringLiteral("dialog wrong")), !c.right);
        controller.reset();
        fake().dialogs.closeHumanHelpNotice(true);
        InputFlags::reset();
    }
    // The log is not cleared between the cases, so it still holds the messages of earlier ones.
    // Both sides show the physical code 458780 and not the logical 122, and a shifted key carries
    // an S in front, so z and Z stay different answers on one key.
    EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is 458780 and keycode of user input is 458780")));
    EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is S458780 and keycode of user input is S458780")));
}

// ---------------------------------------------------------------- loading

TEST_F(LessonKeysTest, aSecondLoadWhileTheFirstIsLoadingIsRefused)
{
    start();
    runInstructions();
    log.clear();
    int published = 0;
    // Stays empty until the second load has been tried, which limits the attempt to one and later
    // tells whether it took place at all.
    std::optional<bool> inner;
    bool fetchingFormKept = false;
    // The loading state is published while the first load is still inside its call, so a slot on
    // this signal is the place from which a second load can overlap it.
    QObject::connect(controller.get(), &LessonRunner::viewStateChanged, controller.get(), [&] {
        ++published;
        if (!controller->viewState().isLoading || inner)
            return;
        inner = controller->fetchTaskAndSubTaskData(QStringLiteral("1099"));
        // Read straight after the refusal: the state must still be loading, initialised and
        // without a task, as the first load left it.
        fetchingFormKept = controller->viewState().isLoading && controller->viewState().isInitialised
            && !controller->viewState().task;
    });
    EXPECT_TRUE(controller->fetchTaskAndSubTaskData(QStringLiteral("1099")));
    // Reading an empty optional is undefined, so the test stops here if the loading state never
    // reached the slot.
    ASSERT_TRUE(inner.has_value());
    EXPECT_FALSE(*inner);
    EXPECT_TRUE(fetchingFormKept);
    EXPECT_TRUE(log.contains(QStringLiteral("fetchTaskAndSubTaskData :- Already busy in fetching task and subtask data")));
    // The fetching form and then the first sub-task: the refused load published nothing.
    EXPECT_EQ(published, 2);
    EXPECT_TRUE(controller->viewState().isSuccess);
    // The first load finishes normally in spite of the refused one and stands on the first
    // sub-task of 1099.
    EXPECT_EQ(controller->viewState().subTask->serverId, QStringLiteral("4991"));
}

} // namespace

