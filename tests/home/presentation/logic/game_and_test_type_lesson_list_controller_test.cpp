/*
 * Drives the controller behind the F10 games list and F11 tests list against fake platform
 * services, and checks what it plays, says, pushes and pops through one transcript of text lines.
 * The fixture puts the list screen on the route stack and fills the shared `Constants` fields;
 * `started` then builds and initialises a controller, and the tests call its handlers directly.
 * Time moves only when a test advances the fake scheduler, so delays are checked to the
 * millisecond. `take()` empties the transcript while `lines()` leaves it as it is, so the order of
 * the checks matters.
 */
#include "home/presentation/logic/game_and_test_type_lesson_list_controller.h"

#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "support/seeded_course.h"

#include <QSignalSpy>

namespace {

const QString listScreenName = ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName;
// Relies on the function key ids being consecutive, F4 being three after F1.
constexpr quint64 f4 = LogicalKeys::f1 + 3;

// `Constants` and the speech flag are static and outlive a test, so the constructor sets what the
// tests start from and the destructor puts back what could leak into the next one.
class GameAndTestListControllerTest : public SeededCourseTest {
protected:
    GameAndTestListControllerTest()
    {
        // Leaves three routes, with the main lesson list at index 0 and the games and tests list
        // on top, which is the screen a double F4 pops.
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().navigator.push(QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"), nullptr, {});
        fake().navigator.push(listScreenName, nullptr, {});
        // The main list as the lesson list loaded it.
        Constants::lessonIdList = {"101", "102", "103", "104", "105"};
        Constants::navigationState = NavigationState::pressed_f10_f11;
        promptPath = usePressEnterPrompt();
        // The pushes above are themselves written to the transcript and would otherwise turn up in
        // a test's first check.
        fake().transcript.clear();
    }
    ~GameAndTestListControllerTest() override
    {
        Constants::otherMasterCharactersTableData.clear();
        Constants::navigationState = NavigationState::before_f10_f11;
        GameAndTestTypeLessonListController::moreOptionsSpeechAllowed = true;
    }

    // The caller owns the controller. Its callback captures the fixture, which is destroyed after
    // the test body's locals and so outlives it. Whatever `init` wrote to the transcript is
    // dropped, so tests see only what follows the start.
    std::unique_ptr<GameAndTestTypeLessonListController> started(LessonListCategory category)
    {
        auto controller = std::make_unique<GameAndTestTypeLessonListController>(category, LessonListUseCases::of(local.useCases()));
        controller->removeKeyboardListener = [this] { fake().transcript.add(QStringLiteral("keyboard removed")); };
        controller->init();
        fake().transcript.clear();
        return controller;
    }

    // Sends the press and the release at the same scheduler time, so the gap between two calls is
    // exactly what the test advances in between.
    void release(GameAndTestTypeLessonListController& controller, quint64 id, bool shift = false)
    {
        controller.onKeyPressedByUser(keyEvent(id, KeyEvent::Type::Down, shift), disposeKeyboard);
        controller.onKeyPressedByUser(keyEvent(id, KeyEvent::Type::Up, shift), disposeKeyboard);
    }

    // Writes a line instead of touching a keyboard, which lets a test check that disposal comes
    // before the pop.
    std::function<void()> disposeKeyboard = [this] { fake().transcript.add(QStringLiteral("keyboard disposed")); };
    QString promptPath;
};

QStringList titlesOf(const QList<Lesson>& lessons)
{
    QStringList titles;
    for (const auto& lesson : lessons)
        titles << lesson.titleLine();
    return titles;
}

TEST_F(GameAndTestListControllerTest, F10ListsTheGamesAndF11TheTestsWithoutTouchingTheMainList)
{
    // Emptied first so that the check after the loop shows that neither list wrote its own rows
    // into the main table.
    Constants::listOfLessonTableData.clear();
    const struct {
        LessonListCategory category;
        QStringList titles;
    } cases[] = {
        {LessonListCategory::games, {"3. Game"}},
        {LessonListCategory::test, {"2. Tests"}},
    };
    for (const auto& c : cases) {
        auto controller = started(c.category);
        const auto& state = controller->state();
        EXPECT_TRUE(state.isStarted && state.isDataReady && !state.isReadingLocalData);
        EXPECT_EQ(titlesOf(state.lessons), c.titles);
    }
    EXPECT_TRUE(Constants::listOfLessonTableData.isEmpty());
    EXPECT_EQ(Constants::lessonIdList, (QStringList {"101", "102", "103", "104", "105"}));
}

TEST_F(GameAndTestListControllerTest, WithoutACourseLanguageNothingIsListed)
{
    local.clearCourseLanguage();
    auto controller = started(LessonListCategory::games);
    EXPECT_TRUE(controller->state().isStarted);
    EXPECT_FALSE(controller->state().isDataReady) << "the screen shows that something went wrong";
    EXPECT_TRUE(controller->state().lessons.isEmpty());
}

TEST_F(GameAndTestListControllerTest, AFocusedRowSpeaksAtOnceAndTheEmptyLastRowWrapsToTheFirst)
{
    // The file has to exist before the row is focused. It belongs to lesson 103, the one row of
    // the games list.
    const QString name = writeFile(Constants::getLessonNameAudio(), QStringLiteral("lesson_103.mp3"));
    auto controller = started(LessonListCategory::games);
    controller->onRowFocused(0);
    // The scheduler has not moved since the focus, so a name played after even 1 ms would be
    // missed here.
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + name})
        << "no pause before a row speaks";
    // Within the next second the prompt follows the name, and it is the one further sound played.
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});

    QSignalSpy wrap(controller.get(), &GameAndTestTypeLessonListController::focusFirstRowRequested);
    controller->onRowFocused(1); // the empty row after the one game
    EXPECT_EQ(wrap.count(), 1);
    EXPECT_TRUE(fake().transcript.lines().isEmpty()) << "the empty row says nothing";
}

TEST_F(GameAndTestListControllerTest, ARowWithoutARecordingSpeaksItsTitle)
{
    auto controller = started(LessonListCategory::test);
    controller->onRowFocused(0);
    const QStringList said = fake().transcript.take().filter(QStringLiteral("say"));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().endsWith(QStringLiteral("\"2. Tests\""))) << said.first().toStdString();
}

TEST_F(GameAndTestListControllerTest, ATestStartsAtItsWelcomeScreenAndKeepsTheMainListOrder)
{
    auto controller = started(LessonListCategory::test);
    controller->onLessonTapped(0);
    EXPECT_EQ(fake().transcript.take(),
        (QStringList {QStringLiteral("keyboard removed"),
            QStringLiteral("push ") + ShortcutKeyImplementation::welcomeToSubLessonScreenName}));
    EXPECT_EQ(fake().navigator.topArguments().value(RouteArguments::startsNewLesson), QVariant(true));
    // The row tapped was 0, but the index stored is the one in `lessonIdList`: 102 stands second
    // there, hence 1.
    EXPECT_EQ(Constants::currentLessonIndex, 1) << "the place of lesson 102 in the main list";
    EXPECT_EQ(Constants::currentLessonTitle, QStringLiteral("2. Tests"));
    EXPECT_EQ(serverIdsOf(Constants::subLessonList), (QStringList {"1021", "1022"}));
    EXPECT_EQ(Constants::navigationState, NavigationState::started_a_lesson_after_f10_f11);
    EXPECT_EQ(fake().navigator.routeStack().mid(1, 2),
        (QStringList {"LessonTypeName.CHARACTER_PRACTICE", listScreenName}))
        << "the list stays under the lesson started from it";
}

TEST_F(GameAndTestListControllerTest, AGameStartsItsScreenAndTakesItsPlaceInTheMainList)
{
    // Starts away from the expected 2, so the check below passes only if the tap really wrote the
    // index.
    Constants::currentLessonIndex = 4;
    auto controller = started(LessonListCategory::games);
    controller->onLessonTapped(0);
    EXPECT_EQ(fake().transcript.take(),
        (QStringList {QStringLiteral("keyboard removed"), QStringLiteral("push CharacterFallingGame")}));
    EXPECT_EQ(Constants::currentLessonIndex, 2);
    EXPECT_TRUE(Constants::subLessonList.isEmpty());
    EXPECT_EQ(Constants::navigationState, NavigationState::started_a_lesson_after_f10_f11);

    // A lesson that is not in the main list keeps the index where it was.
    Constants::lessonIdList = {"101"};
    Constants::currentLessonIndex = 4;
    auto again = started(LessonListCategory::games);
    again->onLessonTapped(0);
    EXPECT_EQ(Constants::currentLessonIndex, 4);
}

TEST_F(GameAndTestListControllerTest, OnlyADoubleF4InsideTheWindowClosesTheList)
{
    // The window excludes its upper end: 1499 ms closes the list and 1500 ms does not. The third
    // case is well inside the window at 100 ms, so Shift alone keeps the list open.
    const struct {
        const char* name;
        qint64 gapMs;
        bool secondWithShift;
        bool closes;
    } cases[] = {
        {"1499 ms apart", 1499, false, true},
        {"1500 ms apart", 1500, false, false},
        {"F4 then Shift+F4", 100, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, so an F4 left over from the case before cannot count as
        // the first of a pair.
        auto controller = started(LessonListCategory::games);
        fake().scheduler.advance(1000);
        release(*controller, f4);
        EXPECT_TRUE(fake().transcript.lines().isEmpty()) << "one F4 does nothing";
        fake().scheduler.advance(c.gapMs);
        release(*controller, f4, c.secondWithShift);
        // Runs well past the window, so a close that came late would also show in the transcript.
        fake().scheduler.advance(3000);
        const QStringList expected = c.closes
            ? QStringList {QStringLiteral("keyboard disposed"), QStringLiteral("pop ") + ShortcutKeyImplementation::exitFromListResult}
            : QStringList {};
        EXPECT_EQ(fake().transcript.take(), expected);
        EXPECT_EQ(Constants::navigationState,
            c.closes ? NavigationState::before_f10_f11 : NavigationState::pressed_f10_f11);
        // The closing case popped the list screen; it is pushed again so the next case starts from
        // the same stack. The line this adds is cleared by `started`.
        if (c.closes)
            fake().navigator.push(listScreenName, nullptr, {});
        Constants::navigationState = NavigationState::pressed_f10_f11;
    }
}

TEST_F(GameAndTestListControllerTest, OnlyF4IsTakenFromTheRows)
{
    auto controller = started(LessonListCategory::games);
    // True means the key was consumed; Enter and Down return false, which leaves them to the rows.
    EXPECT_TRUE(controller->onKeyPressedByUser(keyEvent(f4, KeyEvent::Type::Down), disposeKeyboard));
    EXPECT_FALSE(controller->onKeyPressedByUser(keyEvent(LogicalKeys::enter, KeyEvent::Type::Up), disposeKeyboard));
    EXPECT_FALSE(controller->onKeyPressedByUser(keyEvent(LogicalKeys::arrowDown, KeyEvent::Type::Down), disposeKeyboard));
}

TEST_F(GameAndTestListControllerTest, TheMenuButtonIsAnnouncedUnlessAChoiceWasJustMade)
{
    auto controller = started(LessonListCategory::games);
    EXPECT_EQ(controller->menuEntries(), QStringList {QStringLiteral("Accessibility Option")});

    controller->onMenuAreaFocused();
    // The announcement is due 1000 ms after the focus: silent at 999, spoken with the one
    // millisecond more.
    fake().scheduler.advance(999);
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("say")).isEmpty());
    fake().scheduler.advance(1);
    const QStringList said = fake().transcript.take().filter(QStringLiteral("say"));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("say en-US")));
    EXPECT_TRUE(said.first().endsWith(QStringLiteral("\"More Options button\"")));

    controller->onPopupMenuItemSelected(QStringLiteral("Accessibility Option"));
    EXPECT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::themeDialogName});
    fake().dialogs.answer();
    fake().transcript.clear();
    // Focus returns with no time passed since the dialog was answered. The 1500 ms that follow
    // exceed the usual 1000 ms delay, so silence means the announcement was suppressed and not
    // merely pending.
    controller->onMenuAreaFocused();
    fake().scheduler.advance(1500);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("say")).isEmpty()) << "the focus came back at once";
    // Brings the time since the answer to 1500 + 500 = 2000 ms, after which a new focus is
    // announced as usual.
    fake().scheduler.advance(500);
    controller->onMenuAreaFocused();
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("say")).size(), 1);
}

} // namespace
