/*
 * Drives the list of games and tests and the handover of the keyboard between it and the welcome
 * screen of a lesson. The fixture puts a seeded course and a known navigation stack in place; the
 * tests then send keys, move the fake scheduler on by exact steps and read the result from the
 * fake transcript, the route stack and keyboardHandlerAttached(). Two kinds of key press are used:
 * QTest::keyClick sends a Qt event to a widget, while press() goes through the platform's keyboard
 * to the attached handlers. The limits in time are checked from both sides, one millisecond apart.
 */
#include "core/util/route_names.h"
#include "home/presentation/view/game_type_based_screens/game_and_test_type_lesson_list_screen.h"

#include "core/util/constant.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "home/presentation/view/route_generator.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"
#include "support/seeded_course.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString listScreenName = ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName;

class GameAndTestListScreenTest : public SeededCourseTest {
protected:
    // The list expects a lesson list beneath it on the stack. The five ids stand for the five
    // lessons the list shows further down.
    GameAndTestListScreenTest()
    {
        fake().navigator.replaceAll(RouteNames::lessonList);
        Constants::lessonIdList = {"101", "102", "103", "104", "105"};
    }
    // These Constants are static and outlive the fixture, so a state or sublesson left by one test
    // would be seen by the next.
    ~GameAndTestListScreenTest() override
    {
        Constants::navigationState = NavigationState::before_f10_f11;
        Constants::subLessonList.clear();
        Constants::subLessonStartSound.clear();
    }

    // The games list with every lesson in it, so there are rows to walk and open; shown and active.
    std::unique_ptr<GameAndTestTypeLessonListScreen> showListOfEveryLesson()
    {
        LessonListUseCases useCases = LessonListUseCases::of(local.useCases());
        // The capture copies the original function before the assignment replaces it, so the
        // wrapper calls that copy and not itself. It drops the category it is asked for, which is
        // how a screen opened for games ends up with all the lessons.
        useCases.fetchLessons = [all = useCases.fetchLessons](const QString& code, LessonListCategory) {
            return all(code, LessonListCategory::all);
        };
        auto screen = std::make_unique<GameAndTestTypeLessonListScreen>(LessonListCategory::games, useCases);
        screen->resize(800, 600);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        return screen;
    }

    // Sends a whole key stroke, Down and then Up, to the platform's keyboard. Handlers get it
    // without regard to which Qt widget has the focus, so this is the way to see who holds the
    // keys.
    static void press(quint64 id)
    {
        KeyEvent event;
        event.logicalKey = id;
        event.type = KeyEvent::Type::Down;
        Platform::current().keyboard->dispatch(event);
        event.type = KeyEvent::Type::Up;
        Platform::current().keyboard->dispatch(event);
    }
};

TEST_F(GameAndTestListScreenTest, TheRouteBuildsTheListOfTheCategory)
{
    for (const auto category : {LessonListCategory::games, LessonListCategory::test}) {
        const auto page = RouteGenerator(local.services()).generateRoute(Routes::gameAndTestTypeLessonList(category));
        // The cast gives null for a page of another type, so this also proves that the route leads
        // to the right screen. The page keeps the ownership.
        auto* screen = qobject_cast<GameAndTestTypeLessonListScreen*>(page.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->lessonListCategory(), category);
    }
}

TEST_F(GameAndTestListScreenTest, ArrowsWalkTheRowsAndDownPastTheLastWrapsToTheFirst)
{
    const auto shown = showListOfEveryLesson();
    GameAndTestTypeLessonListScreen& screen = *shown;
    QListWidget& rows = screen.rows();
    ASSERT_EQ(rows.count(), 6) << "five lessons and the empty row";
    EXPECT_TRUE(rows.hasFocus());
    EXPECT_EQ(rows.currentRow(), 0);
    QCoreApplication::processEvents();
    // Matches only lines that begin with say or play, so other entries in the transcript do not
    // count as speech.
    const QStringList heard = fake().transcript.lines().filter(QRegularExpression(QStringLiteral("^(say|play) ")));
    EXPECT_EQ(heard.size(), 1) << "the first row speaks once: " << heard.join(u'\n').toStdString();

    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&rows, Qt::Key_Down);
    EXPECT_EQ(rows.currentRow(), 4);
    fake().transcript.clear();
    // The fifth Down, from row 4. Row 5 is the empty one and must be passed over, so the walk goes
    // from 4 straight to 0.
    QTest::keyClick(&rows, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.currentRow(), 0) << "past the last lesson the focus is on the first again";
    const QStringList said = fake().transcript.take().filter(QStringLiteral("say"));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().endsWith(QStringLiteral("\"1. Keys\""))) << said.last().toStdString();

    QTest::keyClick(&rows, Qt::Key_Up);
    EXPECT_EQ(rows.currentRow(), 0) << "Up on the first row stays";

    // Tab reaches the menu button, which is announced; its one entry opens the accessibility options.
    QTest::keyClick(&rows, Qt::Key_Tab);
    ASSERT_TRUE(screen.moreOptionsButton().hasFocus());
    fake().transcript.clear();
    // The announcement of the button is scheduled, not immediate, so time has to pass before it
    // appears in the transcript.
    fake().scheduler.advance(1000);
    const QStringList announced = fake().transcript.take().filter(QStringLiteral("say"));
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced.first().endsWith(QStringLiteral("\"More Options button\"")));
    QTest::keyClick(&screen.moreOptionsButton(), Qt::Key_Space);
    QMenu& menu = screen.moreOptionsMenu();
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("Accessibility Option"));
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());

    rows.setFocus(Qt::BacktabFocusReason);
    // From row 0 this selects row 1, the second lesson, which Return opens below.
    QTest::keyClick(&rows, Qt::Key_Down);
    fake().scheduler.advance(1000); // the key handler is added
    ASSERT_TRUE(screen.keyboardHandlerAttached());
    QTest::keyClick(&rows, Qt::Key_Return); // lesson 2, a test
    EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("push")),
        QStringList {QStringLiteral("push ") + ShortcutKeyImplementation::welcomeToSubLessonScreenName});
    EXPECT_FALSE(screen.keyboardHandlerAttached()) << "the started test has the keys";
    screen.grab().save(QStringLiteral("/tmp/game_and_test_list_screen.png"));
}

TEST_F(GameAndTestListScreenTest, ADoubleF4ClosesTheListAndTheWelcomeScreenUnderneathResumesASecondLater)
{
    const auto repository = std::make_shared<HomeRepository>(db());
    FetchListOfLessonTypeObjectUsecase(repository).call(QStringLiteral("MR"));
    Constants::subLessonList = FetchSubLessonListUsecase(repository).call(QStringLiteral("MR"), QStringLiteral("105"));
    Constants::currentSubLessonIndex = 0;
    const QString instruction
        = writeFile(Constants::getSublessonInstructionsFilePath(), Constants::subLessonList.at(0).instructionAudio);
    // Building a page from a route does not put it on the stack, so the entry for the welcome
    // screen is pushed by hand. F10 and the later pop then work on a realistic stack.
    fake().navigator.push(ShortcutKeyImplementation::welcomeToSubLessonScreenName, nullptr, {});

    const RouteGenerator routes(local.services());
    const auto welcomePage = routes.generateRoute(Routes::welcomeToSubLesson(true));
    auto* welcome = qobject_cast<WelcomeToSubLEssonScreen*>(welcomePage.get());
    ASSERT_NE(welcome, nullptr);
    fake().scheduler.advance(5000); // tune, instruction and prompt are over: waiting for Enter
    ASSERT_TRUE(welcome->keyboardHandlerAttached());

    press(LogicalKeys::function(10));
    EXPECT_FALSE(welcome->keyboardHandlerAttached());
    EXPECT_EQ(fake().navigator.routeStack().last(), listScreenName);
    EXPECT_EQ(Constants::navigationState, NavigationState::pressed_f10_f11);

    // The list of the route that F10 pushed: the games.
    const auto listPage = routes.generateRoute(Route(listScreenName, fake().navigator.topArguments()));
    auto* list = qobject_cast<GameAndTestTypeLessonListScreen*>(listPage.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->lessonListCategory(), LessonListCategory::games);
    // The handler is attached exactly 1000 ms after the screen is built: 999 is still too early
    // and one more completes it.
    fake().scheduler.advance(999);
    EXPECT_FALSE(list->keyboardHandlerAttached()) << "an F4 in the first second does nothing";
    fake().scheduler.advance(1);
    ASSERT_TRUE(list->keyboardHandlerAttached());

    press(LogicalKeys::function(4));
    fake().scheduler.advance(1500);
    // A second F4 counts only if it comes less than 1500 ms after the first. This one misses the
    // limit, so nothing closes, but it becomes the first press of a new pair.
    press(LogicalKeys::function(4)); // 1500 ms later: too late
    fake().scheduler.advance(100);
    EXPECT_EQ(fake().navigator.routeStack().last(), listScreenName);
    EXPECT_TRUE(list->keyboardHandlerAttached());

    // Together with the 100 ms above this makes 1499 since the last F4, one below the limit, so
    // the next press completes the pair and pops the list.
    fake().scheduler.advance(1399);
    fake().transcript.clear();
    press(LogicalKeys::function(4)); // 1499 ms after the one before
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("pop")),
        QStringList {QStringLiteral("pop ") + ShortcutKeyImplementation::exitFromListResult});
    EXPECT_FALSE(list->keyboardHandlerAttached());
    EXPECT_EQ(Constants::navigationState, NavigationState::before_f10_f11);

    // The welcome screen waits 1000 ms after the pop before it takes the keys and plays its
    // instruction again. Until then neither may happen, or it would talk over the closing list.
    fake().scheduler.advance(999);
    EXPECT_FALSE(welcome->keyboardHandlerAttached());
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("play")).isEmpty());
    fake().scheduler.advance(1);
    EXPECT_TRUE(welcome->keyboardHandlerAttached()) << "the welcome screen has the keys again";
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + instruction});
}

TEST_F(GameAndTestListScreenTest, ALessonOpenedInTheFirstSecondKeepsTheKeysTheListNeverTakesThemUnderIt)
{
    const auto shown = showListOfEveryLesson();
    GameAndTestTypeLessonListScreen& screen = *shown;
    QListWidget& rows = screen.rows();
    QTest::keyClick(&rows, Qt::Key_Down);
    // Opens the lesson 300 ms in, while the list's handler is still due at 1000 ms. The advance of
    // 5000 below runs well past that moment, so a pending attachment that was not called off would
    // show up.
    fake().scheduler.advance(300); // a learner who knows the row does not wait for the keys
    QTest::keyClick(&rows, Qt::Key_Return); // lesson 2, a test
    ASSERT_EQ(fake().navigator.routeStack().last(), ShortcutKeyImplementation::welcomeToSubLessonScreenName);

    fake().scheduler.advance(5000);
    EXPECT_FALSE(screen.keyboardHandlerAttached()) << "the started test has the keys";
    fake().transcript.clear();
    press(LogicalKeys::function(4));
    // 500 ms is well inside the limit for a double F4, so a list still listening under the test
    // would pop here.
    fake().scheduler.advance(500);
    press(LogicalKeys::function(4));
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("pop")).isEmpty())
        << "the list under the test closed it: " << fake().transcript.lines().join(u'\n').toStdString();
    // The welcome screen must still be on top, which confirms through the stack what the
    // transcript showed.
    EXPECT_EQ(fake().navigator.routeStack().last(), ShortcutKeyImplementation::welcomeToSubLessonScreenName);
}

} // namespace
