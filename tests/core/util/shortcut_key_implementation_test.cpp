/*
 * Runs the shortcut object against fake platform services and compares its effects, in order, with
 * a transcript. Lesson callbacks, route changes, speech and playback all write to that transcript,
 * so one list shows how they interleave. Key presses go through onShortCutKeyPressedByUser,
 * skipping a sub-lesson through skipCurrentSublesson and spelling through spellWord. Delayed steps
 * run when a test advances the fake scheduler. The lesson position and navigation state are
 * static, so the fixture resets them before and after each test.
 */
#include "core/util/shortcut_key_implementation.h"

#include "app_services.h"
#include "core/platform/log.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "home/data/datasource/local_sf_storage.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Route names are compared exactly, so the unusual capitals in the last one have to stay.
const QString lessonList = QStringLiteral("Lesson list screen");
const QString listScreen = QStringLiteral("GameAndTestTypeLessonListScreen");
const QString welcomeScreen = QStringLiteral("WelcomeToSubLEssonScreen");

SubLessonTableData subLesson(const QString& serverId)
{
    SubLessonTableData row;
    row.serverId = serverId;
    row.title = serverId;
    return row;
}

// An audio name of "null", given as text, stands for a character without a recording; the spelling
// tests rely on it.
OtherMasterCharactersTableData character(const QString& symbol, const QString& spoken, const QString& audio)
{
    OtherMasterCharactersTableData row;
    row.symbol = symbol;
    row.translatedCharacter = spoken;
    row.translatedAudio = audio;
    return row;
}

// Each test starts with a practice lesson on top of the lesson list, a stack of two routes, and
// with an empty transcript.
class ShortcutKeyTest : public ::testing::Test {
protected:
    ShortcutKeyTest()
    {
        resetSession();
        // The sink captures this fixture, so the destructor has to put the previous one back
        // before logLines is destroyed.
        previousSink_ = Log::setSink([this](const QString& line) { logLines << line; });
        fp.navigator.replaceAll(lessonList);
        fp.navigator.push(QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"), nullptr, {});
        // Building the starting stack writes route lines too; they are dropped so that a test sees
        // just its own effects.
        fp.transcript.clear();
    }
    ~ShortcutKeyTest() override
    {
        Log::setSink(previousSink_);
        resetSession();
    }

    // These values are static and outlive a fixture. A leftover navigation state alone would
    // change results, since F10 and F11 do nothing in started_a_lesson_after_f10_f11.
    static void resetSession()
    {
        Constants::navigationState = NavigationState::before_f10_f11;
        Constants::subLessonList.clear();
        Constants::listOfAllSublessonOfHelpLesson.clear();
        Constants::currentSubLessonIndex = 0;
        Constants::currentLessonIndex = 0;
        Constants::currentLessonTitle.clear();
        InputFlags::unblockKeyboard();
        Constants::otherMasterCharactersTableData.clear();
    }

    // A lesson's shortcut object whose callbacks write "<name> <callback>" to the transcript.
    ShortcutKeyImplementation shortcut(const QString& keyCode, const QObject* lesson, const QString& name,
        bool withResume = true, bool withIdle = true)
    {
        ShortcutKeyImplementation s;
        s.shortcutKeyCode = keyCode;
        s.context = lesson;
        s.useCases = &services.useCases();
        // Tests often call this on a temporary that is gone after the statement, while a callback
        // may run much later. The name is therefore captured by value, and what points to a string
        // literal, which lives as long as the program.
        const auto note = [this, name](const char* what) {
            return [this, name, what] { fp.transcript.add(name + u' ' + QLatin1String(what)); };
        };
        s.disposeAudioObject = note("dispose");
        s.stopKeyboardListener = note("stopKeyboard");
        s.stopCurrentPlayingAudio = note("stopAudio");
        // Without the flag the callback stays unset, which lets a test check that a missing step
        // is passed over.
        if (withResume)
            s.afterNextPagePopped = note("resume");
        if (withIdle)
            s.stopTimerAndAudioOfIdleScenario = note("stopIdle");
        return s;
    }

    // The stored progress rows as "sub-lesson id, lesson completed, status, accuracy, score, speed".
    QStringList progressRows()
    {
        // For example, "s2 1 completed 0 0 0" is sub-lesson s2 saved with its lesson completed and
        // with accuracy, score and speed at zero.
        HomeRemoteDatasource& database = services.database();
        QStringList rows;
        for (const auto& row : database.select(database.userProgressTable()))
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(row.sublesson_id)
                        .arg(row.lesson_completed)
                        .arg(row.status)
                        .arg(row.accuracy)
                        .arg(row.score)
                        .arg(row.speed);
        return rows;
    }

    // Members are built in this order and destroyed in reverse, so the fake platform is there
    // before the services and outlives them.
    FakePlatform fp;
    AppServices services;
    QStringList logLines;
    Log::Sink previousSink_;
};

// Follows the stack from four routes (lesson list, practice, tests list, test) down to one. Two
// shortcut objects take part: one opened the list from the lower lesson, the other belongs to the
// test on top.
TEST_F(ShortcutKeyTest, DoubleF4InALessonStartedFromTheTestsListClosesItTheListAndTheLessonUnderIt)
{
    QObject lessonUnder;
    shortcut(ShortcutKeyImplementation::f11KeyCode, &lessonUnder, QStringLiteral("under")).onShortCutKeyPressedByUser();
    // The lesson falls silent before the list is pushed, but it is not disposed, because it may be
    // resumed when the list closes.
    EXPECT_EQ(fp.transcript.take(), (QStringList {QStringLiteral("under stopKeyboard"), QStringLiteral("under stopIdle"),
                                        QStringLiteral("under stopAudio"), QStringLiteral("push ") + listScreen}));
    EXPECT_EQ(fp.navigator.topArguments().value(RouteArguments::category), QVariant(int(LessonListCategory::test)));
    EXPECT_EQ(Constants::navigationState, NavigationState::pressed_f10_f11);

    // The tests list starts a test over itself.
    Constants::navigationState = NavigationState::started_a_lesson_after_f10_f11;
    fp.navigator.push(QStringLiteral("LessonTypeName.CHARACTER_TEST"), nullptr, {});
    fp.transcript.clear();

    QObject test;
    shortcut(ShortcutKeyImplementation::f4KeyCode, &test, QStringLiteral("test")).onShortCutKeyPressedByUser();
    // The test on top cleans up before the routes go. The last line comes from the lower lesson:
    // its shortcut object was waiting for the list to close and now disposes the lesson instead of
    // resuming it.
    EXPECT_EQ(fp.transcript.take(),
        (QStringList {QStringLiteral("test stopAudio"), QStringLiteral("test dispose"), QStringLiteral("test stopKeyboard"),
            QStringLiteral("popUntil ") + lessonList, QStringLiteral("under dispose")}));
    EXPECT_EQ(fp.navigator.routeStack(), QStringList {lessonList});
    EXPECT_EQ(Constants::navigationState, NavigationState::before_f10_f11);
    EXPECT_TRUE(logLines.contains(QStringLiteral("popped to show parent lesson list")));
    // Five seconds is well past the one-second delay of a resume, so a resume wrongly scheduled
    // would show here.
    fp.scheduler.advance(5000);
    EXPECT_TRUE(fp.transcript.lines().isEmpty()) << "the lesson under the list is not resumed";
}

// One object holding the callbacks can serve many keys: forKey returns a copy with the given code
// and leaves the source, whose code is empty, unchanged. The first code used belongs to no
// shortcut, so its copy does nothing.
TEST_F(ShortcutKeyTest, ACopyPerKeyKeepsTheCallbacks)
{
    QObject lesson;
    const ShortcutKeyImplementation callbacks = shortcut(QString(), &lesson, QStringLiteral("lesson"));
    callbacks.forKey(QStringLiteral("4294969351")).onShortCutKeyPressedByUser();
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    ShortcutKeyImplementation f4 = callbacks.forKey(ShortcutKeyImplementation::f4KeyCode);
    EXPECT_EQ(f4.context, &lesson);
    f4.onShortCutKeyPressedByUser();
    EXPECT_EQ(fp.transcript.take(), (QStringList {QStringLiteral("lesson stopAudio"), QStringLiteral("lesson dispose"),
                                        QStringLiteral("lesson stopKeyboard"), QStringLiteral("popUntil ") + lessonList}));
    EXPECT_TRUE(callbacks.shortcutKeyCode.isEmpty());
}

// In this state both list keys are ignored altogether: no callback runs, no route is pushed and
// the state stays. This keeps lists from piling up on one another.
TEST_F(ShortcutKeyTest, ListsAreNotOpenedFromALessonStartedFromAList)
{
    Constants::navigationState = NavigationState::started_a_lesson_after_f10_f11;
    QObject lesson;
    for (const QString& key : {ShortcutKeyImplementation::f10KeyCode, ShortcutKeyImplementation::f11KeyCode})
        shortcut(key, &lesson, QStringLiteral("lesson")).onShortCutKeyPressedByUser();
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    EXPECT_EQ(fp.navigator.routeStack().size(), 2);
    EXPECT_EQ(Constants::navigationState, NavigationState::started_a_lesson_after_f10_f11);
}

TEST_F(ShortcutKeyTest, LeavingTheGamesListWithDoubleF4ResumesTheLessonOneSecondLater)
{
    QObject lesson;
    shortcut(ShortcutKeyImplementation::f10KeyCode, &lesson, QStringLiteral("lesson")).onShortCutKeyPressedByUser();
    fp.transcript.clear();
    // The list's own double F4.
    Constants::navigationState = NavigationState::before_f10_f11;
    fp.navigator.pop(QStringLiteral("ExitFromGTList"));
    fp.transcript.clear();
    // Stopping at 999 ms and then adding 1 ms pins the delay to exactly 1000 ms.
    fp.scheduler.advance(999);
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    fp.scheduler.advance(1);
    EXPECT_EQ(fp.transcript.take(), QStringList {QStringLiteral("lesson resume")});
    EXPECT_TRUE(logLines.contains(QStringLiteral("after one second in f11 block")));
    EXPECT_FALSE(logLines.contains(QStringLiteral("popped to show parent lesson list")));
}

// Covers both optional callbacks left unset. The list still opens and closes as usual, and the
// missing resume step ends in a log line once the delay is over, leaving the pop as the last
// transcript entry.
TEST_F(ShortcutKeyTest, ALessonWithoutResumeStepIsNotResumedAfterTheList)
{
    QObject lesson;
    shortcut(ShortcutKeyImplementation::f10KeyCode, &lesson, QStringLiteral("lesson"), false, false)
        .onShortCutKeyPressedByUser();
    EXPECT_EQ(fp.transcript.take(), (QStringList {QStringLiteral("lesson stopKeyboard"), QStringLiteral("lesson stopAudio"),
                                        QStringLiteral("push ") + listScreen}))
        << "no idle step is given, so none runs";
    EXPECT_EQ(fp.navigator.topArguments().value(RouteArguments::category), QVariant(int(LessonListCategory::games)));
    fp.navigator.pop(QStringLiteral("exitfromgtlist"));
    fp.scheduler.advance(2000);
    EXPECT_TRUE(logLines.contains(QStringLiteral("function afterNextPagePopped is null")));
    EXPECT_EQ(fp.transcript.take(), QStringList {QStringLiteral("pop exitfromgtlist")});
}

// With an empty help list the key changes nothing, so the lesson stays at index 1. With two help
// sub-lessons the same key replaces the session's list and starts at index 0.
TEST_F(ShortcutKeyTest, DoubleF8OpensTheHelpLessonOnlyWhenItHasSubLessons)
{
    QObject lesson;
    Constants::subLessonList = {subLesson(QStringLiteral("s1")), subLesson(QStringLiteral("s2"))};
    Constants::currentSubLessonIndex = 1;
    shortcut(ShortcutKeyImplementation::f8KeyCode, &lesson, QStringLiteral("lesson")).onShortCutKeyPressedByUser();
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    EXPECT_EQ(Constants::currentSubLessonIndex, 1);

    Constants::listOfAllSublessonOfHelpLesson = {subLesson(QStringLiteral("h1")), subLesson(QStringLiteral("h2"))};
    fp.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("EN_MR"));
    shortcut(ShortcutKeyImplementation::f8KeyCode, &lesson, QStringLiteral("lesson")).onShortCutKeyPressedByUser();
    EXPECT_EQ(fp.transcript.take(), (QStringList {QStringLiteral("lesson dispose"), QStringLiteral("lesson stopKeyboard"),
                                        QStringLiteral("replace ") + welcomeScreen}));
    EXPECT_EQ(fp.navigator.topArguments().value(RouteArguments::startsNewLesson), QVariant(true));
    EXPECT_EQ(Constants::subLessonList, Constants::listOfAllSublessonOfHelpLesson);
    EXPECT_EQ(Constants::currentSubLessonIndex, 0);
    // The lesson index counts from zero while the title counts from one, so index 1 goes with a
    // title beginning "2.".
    EXPECT_EQ(Constants::currentLessonIndex, 1);
    EXPECT_EQ(Constants::currentLessonTitle, QStringLiteral("2. हेल्प मार्गदर्शक"));
}

// A restart takes the index from 2 to 0 and keeps the three sub-lessons. The welcome screen
// replaces the lesson, so the stack does not grow.
TEST_F(ShortcutKeyTest, DoubleF9RestartsTheLessonAtItsFirstSubLesson)
{
    QObject lesson;
    Constants::subLessonList = {subLesson(QStringLiteral("s1")), subLesson(QStringLiteral("s2")), subLesson(QStringLiteral("s3"))};
    Constants::currentSubLessonIndex = 2;
    // The block is held by a different holder than the shortcut object, so the restart has to lift
    // blocks set elsewhere as well; otherwise the new welcome screen would open with the keyboard
    // still blocked.
    InputFlags::Holder elsewhere;
    elsewhere.blockKeyboard();
    Constants::navigationState = NavigationState::started_a_lesson_after_f10_f11;
    shortcut(ShortcutKeyImplementation::f9KeyCode, &lesson, QStringLiteral("lesson")).onShortCutKeyPressedByUser();
    EXPECT_EQ(fp.transcript.take(), (QStringList {QStringLiteral("lesson dispose"), QStringLiteral("lesson stopKeyboard"),
                                        QStringLiteral("replace ") + welcomeScreen}));
    EXPECT_EQ(fp.navigator.topArguments().value(RouteArguments::startsNewLesson), QVariant(true));
    EXPECT_EQ(Constants::currentSubLessonIndex, 0);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_EQ(Constants::subLessonList.size(), 3);
    EXPECT_EQ(Constants::navigationState, NavigationState::started_a_lesson_after_f10_f11) << "restart keeps the state";
}

TEST_F(ShortcutKeyTest, EveryOtherKeyCodeDoesNothing)
{
    QObject lesson;
    // The codes with a leading S matter here: S4294969346 is the one used for Shift+F2 below, yet
    // this method ignores it, since skipping has its own entry point. The empty code is ignored
    // too.
    const QStringList others {QStringLiteral("4294969345"), QStringLiteral("4294969346"), QStringLiteral("4294969347"),
        QStringLiteral("4294969349"), QStringLiteral("4294969350"), QStringLiteral("4294969351"),
        QStringLiteral("4294969356"), QStringLiteral("S4294969346"), QStringLiteral("S4294969348"),
        QStringLiteral("8589934848"), QStringLiteral("8589934849"), QStringLiteral("97"), QString()};
    // With a help lesson at hand, a code wrongly taken for F8 would replace the route and be
    // noticed.
    Constants::listOfAllSublessonOfHelpLesson = {subLesson(QStringLiteral("h1"))};
    for (const QString& code : others)
        shortcut(code, &lesson, QStringLiteral("lesson")).onShortCutKeyPressedByUser();
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    EXPECT_EQ(fp.navigator.routeStack().size(), 2);
}

// Index 1 of three is not the last, so the row s2 is saved with lesson completed 0 and the index
// moves to 2. The callback for the end of the lesson must not run.
TEST_F(ShortcutKeyTest, ShiftF2InAnInnerSubLessonSavesItOpenAndOpensTheNextWelcomeScreen)
{
    QObject lesson;
    Constants::subLessonList = {subLesson(QStringLiteral("s1")), subLesson(QStringLiteral("s2")), subLesson(QStringLiteral("s3"))};
    Constants::currentSubLessonIndex = 1;
    InputFlags::Holder elsewhere;
    elsewhere.blockKeyboard();
    bool lessonEnded = false;
    shortcut(QStringLiteral("S4294969346"), &lesson, QStringLiteral("lesson"))
        .skipCurrentSublesson(&lesson, [&](const QObject*) { lessonEnded = true; });
    EXPECT_EQ(fp.transcript.take(), (QStringList {QStringLiteral("lesson dispose"), QStringLiteral("lesson stopKeyboard"),
                                        QStringLiteral("replace ") + welcomeScreen}));
    EXPECT_EQ(fp.navigator.topArguments().value(RouteArguments::startsNewLesson), QVariant(false)) << "the same lesson goes on";
    EXPECT_EQ(progressRows(), QStringList {QStringLiteral("s2 0 completed 0 0 0")});
    EXPECT_EQ(Constants::currentSubLessonIndex, 2);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    EXPECT_FALSE(lessonEnded);
}

// Index 1 of two is the last, so the row is saved with lesson completed 1. No welcome screen is
// opened here: after the cleanup, control passes to the callback together with the lesson's
// context.
TEST_F(ShortcutKeyTest, ShiftF2InTheLastSubLessonSavesItCompletedAndMovesToTheNextLesson)
{
    QObject lesson;
    Constants::subLessonList = {subLesson(QStringLiteral("s1")), subLesson(QStringLiteral("s2"))};
    Constants::currentSubLessonIndex = 1;
    const QObject* endedWith = nullptr;
    shortcut(QStringLiteral("S4294969346"), &lesson, QStringLiteral("lesson"))
        .skipCurrentSublesson(&lesson, [&](const QObject* context) {
            endedWith = context;
            fp.transcript.add(QStringLiteral("next lesson"));
        });
    EXPECT_EQ(fp.transcript.take(), (QStringList {QStringLiteral("lesson dispose"), QStringLiteral("lesson stopKeyboard"),
                                        QStringLiteral("next lesson")}));
    EXPECT_EQ(progressRows(), QStringList {QStringLiteral("s2 1 completed 0 0 0")});
    EXPECT_EQ(endedWith, &lesson);
    EXPECT_EQ(Constants::currentSubLessonIndex, 1) << "the next-lesson step sets the index";
}

// With an empty list there is no row to save at index 0, but the learner must not get stuck, so
// the callback for the end of the lesson still runs.
TEST_F(ShortcutKeyTest, ShiftF2WithoutSubLessonsSavesNothingButStillMovesOn)
{
    QObject lesson;
    bool lessonEnded = false;
    shortcut(QStringLiteral("S4294969346"), &lesson, QStringLiteral("lesson"))
        .skipCurrentSublesson(&lesson, [&](const QObject*) { lessonEnded = true; });
    EXPECT_TRUE(lessonEnded);
    EXPECT_TRUE(progressRows().isEmpty());
}

// The text is split at each blank, and every piece is given whole before its characters. A piece
// of one character therefore appears twice, and an empty piece appears once, as an empty step.
TEST(ShortcutKeySpelling, StepsAreEachPieceFollowedByItsCharacters)
{
    EXPECT_EQ(ShortcutKeyImplementation::spellingSteps(QStringLiteral("cat dog")),
        (QStringList {QStringLiteral("cat"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("t"),
            QStringLiteral("dog"), QStringLiteral("d"), QStringLiteral("o"), QStringLiteral("g")}));
    EXPECT_EQ(ShortcutKeyImplementation::spellingSteps(QStringLiteral("a  b")),
        (QStringList {QStringLiteral("a"), QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("b")}))
        << "two blanks give an empty piece";
    // Characters are QString's UTF-16 units, not what a reader sees as one letter: this piece of
    // three units gives four steps.
    EXPECT_EQ(ShortcutKeyImplementation::spellingSteps(QStringLiteral("कि,")),
        (QStringList {QStringLiteral("कि,"), QStringLiteral("क"), QStringLiteral("ि"), QStringLiteral(",")}))
        << "a vowel sign and a punctuation mark are steps of their own";
}

// Blanks around the code and its case do not matter. Codes beginning with EN give en-US and De
// gives de-DE, while MR, an empty code and no code at all fall back to hi-IN.
TEST(ShortcutKeySpelling, FallbackSpeechLanguageFollowsTheCourse)
{
    const std::vector<std::pair<std::optional<QString>, QString>> cases {{QStringLiteral("EN_MR"), QStringLiteral("en-US")},
        {QStringLiteral(" en_hi "), QStringLiteral("en-US")}, {QStringLiteral("en"), QStringLiteral("en-US")},
        {QStringLiteral("EN_KN"), QStringLiteral("en-US")}, {QStringLiteral("De"), QStringLiteral("de-DE")},
        {QStringLiteral("MR"), QStringLiteral("hi-IN")}, {QString(), QStringLiteral("hi-IN")},
        {std::nullopt, QStringLiteral("hi-IN")}};
    for (const auto& [code, locale] : cases)
        EXPECT_EQ(ShortcutKeyImplementation::spellingLocale(code), locale) << code.value_or(QStringLiteral("<none>")).toStdString();
}

// Adds a speech engine, a player and a folder for recordings to the lesson fixture. Being members
// of the derived class, they are destroyed before the fake platform that created them.
class SpellingTest : public ShortcutKeyTest {
protected:
    SpellingTest()
    {
        // This course code leads to hi-IN, the language expected in the spoken lines below.
        fp.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
        folder = Constants::getCharacterAudioFilePath();
        // The folder has to exist before writeRecording opens a file in it. File names are
        // appended directly, so the path must already end in a separator.
        QDir().mkpath(folder);
        tts = fp.platform.speech->create();
        player = fp.platform.audio->create();
    }

    void writeRecording(const QString& name)
    {
        QFile file(folder + name);
        // A failed ASSERT leaves just this helper, not the calling test, which would go on without
        // the recording.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID3");
    }

    void spell(const QString& text)
    {
        // The shortcut object is gone when this helper returns, while the later steps run as the
        // scheduler advances. The engine, the player and the callback's fixture outlive those
        // steps.
        ShortcutKeyImplementation s;
        s.spellStepPending = true;
        s.spellWord(tts.get(), text, [this] { fp.transcript.add(QStringLiteral("idle restart")); }, player.get());
    }

    QString folder;
    std::unique_ptr<SpeechEngine> tts;
    std::unique_ptr<AudioPlayer> player;
};

// "a b" gives the steps a, a, b, b. Each one restarts the idle timer before it speaks, so a long
// spelling does not count as idleness. One-character texts are spoken at rate 0.3.
TEST_F(SpellingTest, MissingRecordingsAreSpokenSlowlyOneStepAfterTheOther)
{
    spell(QStringLiteral("a b"));
    fp.scheduler.advance(10'000);
    EXPECT_EQ(fp.transcript.take(),
        (QStringList {QStringLiteral("idle restart"), QStringLiteral("say hi-IN 0.3 \"a\""), QStringLiteral("idle restart"),
            QStringLiteral("say hi-IN 0.3 \"a\""), QStringLiteral("idle restart"), QStringLiteral("say hi-IN 0.3 \"b\""),
            QStringLiteral("idle restart"), QStringLiteral("say hi-IN 0.3 \"b\"")}));
    // QStringList::count compares whole lines, so "a" is not found inside "speak speak a"; each
    // step is logged on a line of its own.
    for (const char* step : {"a", "b"})
        EXPECT_EQ(logLines.count(QString::fromLatin1(step)), 2);
    EXPECT_EQ(logLines.count(QStringLiteral("speak speak a")), 2);
}

TEST_F(SpellingTest, RecordedCharactersArePlayedAndNamedCharactersSpokenByTheirName)
{
    writeRecording(QStringLiteral("ka.mp3"));
    // The word gives four steps: itself, क, ि and क. The word has no row and is spoken as written,
    // क has a recording and is played, and ि is spoken by its name. The rate follows the text that
    // is spoken, not the symbol: ि is one character, but its name is longer than two, so it gets
    // 0.5.
    Constants::otherMasterCharactersTableData = {character(QStringLiteral("क"), QStringLiteral("का"), QStringLiteral("ka.mp3")),
        character(QStringLiteral("ि"), QStringLiteral("इ की मात्रा"), QStringLiteral("null"))};
    spell(QStringLiteral("किक"));
    fp.scheduler.advance(10'000);
    const QString ka = QStringLiteral("play ") + folder + QStringLiteral("ka.mp3");
    EXPECT_EQ(fp.transcript.take(),
        (QStringList {QStringLiteral("idle restart"), QStringLiteral("say hi-IN 0.5 \"किक\""), QStringLiteral("idle restart"),
            ka, QStringLiteral("idle restart"), QStringLiteral("say hi-IN 0.5 \"इ की मात्रा\""), QStringLiteral("idle restart"), ka}))
        << "texts of three or more characters keep the normal rate";
}

TEST_F(SpellingTest, DisposingThePlayerEndsTheSpelling)
{
    spell(QStringLiteral("abc"));
    // "abc" has four steps, and two have begun after one second. Releasing the player drops the
    // remaining two, b and c, along with their idle restarts, although the speech engine is still
    // there.
    fp.scheduler.advance(1000);
    player->release();
    fp.scheduler.advance(10'000);
    EXPECT_EQ(fp.transcript.take(),
        (QStringList {QStringLiteral("idle restart"), QStringLiteral("say hi-IN 0.5 \"abc\""), QStringLiteral("idle restart"),
            QStringLiteral("say hi-IN 0.3 \"a\"")}));
}

} // namespace
