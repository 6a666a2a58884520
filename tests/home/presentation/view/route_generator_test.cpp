/*
 * Checks the path from a route name to a finished widget. The name table is compared with a
 * written-out list, then routes are opened through RouteGenerator and the pages are inspected for
 * their type, arguments and accessibility. Names outside the table have to end on the error page.
 * Each page comes back in a unique_ptr, so the raw pointers gained by casting are valid only while
 * that owner is in scope. The last test leaves the generator aside and drives the error screen's
 * speech and Escape key through a fake platform.
 */
#include "home/presentation/view/route_generator.h"

#include "app_services.h"
#include "core/platform/keyboard_hub.h"
#include "core/util/route_names.h"
#include "home/presentation/view/base_screens/edit_profile_screen.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/base_screens/login_screen.h"
#include "home/presentation/view/base_screens/splash_screen.h"
#include "home/presentation/logic/game_controller/game_controller.h"
#include "home/presentation/logic/game_summary_screen_controller/game_summary_screen_controller.h"
#include "home/presentation/view/game_type_based_screens/game_and_test_type_lesson_list_screen.h"
#include "home/presentation/view/game_type_based_screens/game_screen.h"
#include "home/presentation/view/game_type_based_screens/game_summary_screen.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"
#include "support/fakes.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {

// The class alone does not decide it: both labels must also be found by object name and carry the
// expected text. A missing label gives false, because the && chain stops before the null pointer
// is used.
bool isErrorPage(const QWidget& w)
{
    if (!qobject_cast<const ErrorRouteScreen*>(&w))
        return false;
    const auto* title = w.findChild<QLabel*>(QStringLiteral("title"));
    const auto* body = w.findChild<QLabel*>(QStringLiteral("body"));
    // Only the horizontal flag is tested, so a body aligned with Qt::AlignCenter passes as well.
    return title && body && title->text() == QStringLiteral("Error route") && body->text() == QStringLiteral("Error route")
        && body->alignment().testFlag(Qt::AlignHCenter);
}

TEST(RouteGenerator, KnowsTheThirtyThreeNamesExactly)
{
    // Route name on the left, screen name on the right. The two are spelled out in full, not
    // derived from each other, so a slip in either column of the real table shows up.
    const struct {
        const char* route;
        const char* screen;
    } expected[] = {
        {"LessonTypeName.CHARACTER_PRACTICE", "CharacterPractice"},
        {"LessonTypeName.CHARACTER_WITHOUT_KANA_MATRA_PRACTICE", "CharacterWithoutKanaMatraPractice"},
        {"LessonTypeName.CHARACTER_EDITING_PRACTICE", "CharacterEditingPractice"},
        {"LessonTypeName.CHARACTER_NAVIGATION_PRACTICE", "CharacterNavigationPractice"},
        {"LessonTypeName.LINE_NAVIGATION_PRACTICE", "LineNavigationPractice"},
        {"LessonTypeName.NAVIGATION_PRACTICE", "NavigationPractice"},
        {"LessonTypeName.WORD_PRACTICE", "WordPractice"},
        {"LessonTypeName.WORD_PRACTICE_REINFORCEMENT", "WordPracticeReinforcement"},
        {"LessonTypeName.WORD_PRACTICE_WITH_STEPS", "WordPracticeWithSteps"},
        {"LessonTypeName.WORD_EDITING_PRACTICE", "WordEditingPractice"},
        {"LessonTypeName.WORD_NAVIGATION_PRACTICE", "WordNavigationPractice"},
        {"LessonTypeName.SENTENCE_PRACTICE", "SentencePractice"},
        {"LessonTypeName.KEY_ACQUAINTANCE", "KeyAcquaintance"},
        {"LessonTypeName.CHARACTER_ACQUAINTANCE", "CharacterAcquaintance"},
        {"LessonTypeName.CHARACTER_EDITING_ACQUAINTANCE", "CharacterEditingAcquaintance"},
        {"LessonTypeName.CHARACTER_NAVIGATION_ACQUAINTANCE", "CharacterNavigationAcquaintance"},
        {"LessonTypeName.NAVIGATION_ACQUAINTANCE", "NavigationAcquaintance"},
        {"LessonTypeName.WORD_NAVIGATION_ACQUAINTANCE", "WordNavigationAcquaintance"},
        {"LessonTypeName.HELP", "Help"},
        {"LessonTypeName.CHARACTER_TEST", "CharacterTest"},
        {"LessonTypeName.WORD_TEST", "WordTest"},
        {"LessonTypeName.SENTENCE_TEST", "SentenceTest"},
        {"LessonTypeName.CHARACTER_EDITING_TEST", "CharacterEditingTest"},
        {"LessonTypeName.WORD_EDITING_TEST", "WordEditingTest"},
        {"LessonTypeName.LINE_EDITING_TEST", "LineEditingTest"},
        {"LessonTypeName.CHARACTER_NAVIGATION_TEST", "CharacterNavigationTest"},
        {"LessonTypeName.WORD_NAVIGATION_TEST", "WordNavigationTest"},
        {"LessonTypeName.LINE_NAVIGATION_TEST", "LineNavigationTest"},
        {"DifficultyTypeName.CHARACTER_FALLING", "CharacterFalling"},
        {"DifficultyTypeName.CHARACTER_INPUT", "CharacterInput"},
        {"DifficultyTypeName.WORD_INPUT", "WordInput"},
        {"DifficultyTypeName.WORD_PUZZLE", "WordPuzzle"},
        {"GameSummary", "GameSummary"},
    };
    // The loop below proves only that the listed names resolve. The count catches a name that was
    // added to the table but has no row here, so a new route needs both a row and a new number.
    ASSERT_EQ(RouteNames::lessonRouteNames().size(), 33);
    for (const auto& e : expected)
        EXPECT_EQ(RouteNames::screenNameOf(QString::fromLatin1(e.route)), QString::fromLatin1(e.screen)) << e.route;
}

TEST(RouteGenerator, NearMissesAndUnknownNamesOpenTheErrorPage)
{
    AppServices services;
    // Each entry breaks the exact match in its own way: lower case, a trailing space, a leading
    // space, no text, a wrong word in a familiar pattern, and a name of another form. The lookup
    // must neither trim nor fold case.
    for (const QString& name : {QStringLiteral("lessontypename.word_practice"), QStringLiteral("LessonTypeName.WORD_PRACTICE "),
             QStringLiteral(" GameSummary"), QString(), QStringLiteral("LessonTypeName.LETTER_PRACTICE"),
             QStringLiteral("lesson list screen")}) {
        EXPECT_TRUE(RouteNames::screenNameOf(name).isEmpty()) << name.toStdString();
        const auto page = RouteGenerator(services).generateRoute(name);
        // An unknown name must still yield a widget. The assertion stops the test before a null
        // page would be dereferenced in the next line.
        ASSERT_TRUE(page);
        EXPECT_TRUE(isErrorPage(*page)) << name.toStdString();
    }
}

TEST(RouteGenerator, EachOpeningBuildsItsOwnPage)
{
    AppServices services;
    const RouteGenerator routes(services);
    // Both pages are kept alive until the comparison. If the first were already deleted, the
    // second could be given the same address and the test would fail for no reason.
    const auto first = routes.generateRoute(QStringLiteral("nowhere"));
    const auto second = routes.generateRoute(QStringLiteral("nowhere"));
    EXPECT_NE(first.get(), second.get());
}

// The screens that logic opens by route, with what their routes carry.
class RouteTableTest : public SeededCourseTest {
protected:
    // The generator is a temporary that is gone when this returns, so a page cannot rely on it
    // afterwards. The services come from the fixture and remain for the whole test.
    std::unique_ptr<QWidget> open(const Route& route) { return RouteGenerator(local.services()).generateRoute(route); }
};

TEST_F(RouteTableTest, TheNamedScreensAreBuiltWithTheirArguments)
{
    // The page lives until the end of the full expression, which is long enough for the cast
    // result to be compared with null. It must not be stored from such a line.
    EXPECT_NE(qobject_cast<LoginScreen*>(open(RouteNames::login).get()), nullptr);
    EXPECT_NE(qobject_cast<SplashScreen*>(open(RouteNames::splash).get()), nullptr);
    EXPECT_NE(qobject_cast<LessonListScreen*>(open(RouteNames::lessonList).get()), nullptr);
    EXPECT_NE(qobject_cast<EditProfileScreen*>(open(RouteNames::editProfile).get()), nullptr);
    for (const auto category : {LessonListCategory::games, LessonListCategory::test}) {
        // Here the page needs a name of its own, since the cast pointer is used in several
        // statements.
        const auto page = open(Routes::gameAndTestTypeLessonList(category));
        auto* list = qobject_cast<GameAndTestTypeLessonListScreen*>(page.get());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->lessonListCategory(), category);
    }
    // No sub-lesson to welcome to: the screen is still built (and sends the learner back).
    EXPECT_NE(qobject_cast<WelcomeToSubLEssonScreen*>(open(Routes::welcomeToSubLesson(false)).get()), nullptr);
}

TEST_F(RouteTableTest, GameRoutesOpenTheGameOfTheirTypeWithItsArguments)
{
    for (const GameType type : {GameType::character_input, GameType::character_falling, GameType::word_input,
             GameType::word_puzzle}) {
        // The last two texts are joined for the title: "3" and "Game g1" become "3. Game g1".
        const Route route = Routes::game(type, QStringLiteral("g1"), QStringLiteral("Game g1"), QStringLiteral("3"));
        // The type has to survive the way back from the route's name, so the four game routes must
        // have four different names.
        EXPECT_EQ(RouteNames::gameTypeOfScreenName(route.name), type);
        const auto page = open(route);
        auto* game = qobject_cast<GameScreen*>(page.get());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->controller().gameType(), type);
        EXPECT_EQ(game->controller().title(), QStringLiteral("3. Game g1"));
        // Only the falling game has a fall.
        EXPECT_EQ(game->controller().animation() != nullptr, type == GameType::character_falling);
    }
    // CharacterFalling is the screen name behind a DifficultyTypeName route, not the name of a
    // game route. It must give no type, or that screen would be taken for a game.
    EXPECT_EQ(RouteNames::gameTypeOfScreenName(QStringLiteral("CharacterFalling")), std::nullopt);
}

// Whether a screen reader is given anything of the page: a role, a name or a child.
bool exposesAnything(QWidget& page)
{
    // No interface at all counts as nothing exposed. With an interface, one sign is enough, and a
    // state that is not invisible is such a sign too. A hidden page therefore needs no role, no
    // name, no children and the invisible state together.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&page);
    return iface
        && (iface->role() != QAccessible::NoRole || !iface->text(QAccessible::Name).isEmpty() || iface->childCount() > 0
            || !iface->state().invisible);
}

// Every screen a route opens takes the kind of its part from the one table: hidden from a screen
// reader when it speaks for itself, read by it otherwise.
TEST_F(RouteTableTest, EveryScreenIsVoicedAsItsPartInTheTable)
{
    // The expected part is written next to each route. With 14 rows here, 33 lesson route names
    // and 4 games, the loop below opens 51 pages. The lesson list is left to the next test, since
    // one part cannot describe it.
    std::vector<std::pair<Route, ScreenPart>> routes {
        {Route(RouteNames::splash), ScreenPart::splash},
        {Route(RouteNames::login), ScreenPart::accountForms},
        {Route(RouteNames::editProfile), ScreenPart::accountForms},
        {Routes::welcomeToSubLesson(false), ScreenPart::welcome},
        {Routes::gameAndTestTypeLessonList(LessonListCategory::games), ScreenPart::gamesAndTestsList},
        {Routes::testSummary(90, 20), ScreenPart::testSummary},
        {Routes::gameSummary(GameType::word_puzzle, QStringLiteral("g2"), QStringLiteral("Game g2"), QStringLiteral("3"), 1, 2),
            ScreenPart::gameSummary},
        {Route(RouteNames::userLessonProgressStatusList), ScreenPart::yourProgress},
        {Routes::userLessonProgressDetails(31), ScreenPart::attemptDetails},
        {Route(RouteNames::notificationList), ScreenPart::notifications},
        {Route(RouteNames::contactDolmetStatusList), ScreenPart::contactRequests},
        {Routes::contactDolmetDetails(7), ScreenPart::contactRequestDetails},
        {Route(RouteNames::contactDolmet), ScreenPart::contactForm},
        {Route(QStringLiteral("nowhere")), ScreenPart::errorPage},
    };
    // The game difficulty types' walkers and their placeholder result page are routes of lessons too.
    for (const QString& name : RouteNames::lessonRouteNames()) {
        // "DifficultyTypeName.WORD_INPUT" and "GameSummary" count as walkers, while
        // "LessonTypeName.HELP" is a lesson. Of the 33 names, 5 fall on the walker side and 28 on
        // the lesson side.
        const bool walker = name.startsWith(QStringLiteral("DifficultyTypeName.")) || name == QStringLiteral("GameSummary");
        routes.emplace_back(Route(name), walker ? ScreenPart::gameWalker : ScreenPart::lesson);
    }
    for (const GameType type : {GameType::character_input, GameType::character_falling, GameType::word_input,
             GameType::word_puzzle})
        routes.emplace_back(Routes::game(type, QStringLiteral("g1"), QStringLiteral("Game g1"), QStringLiteral("3")), ScreenPart::game);
    // Failing routes are collected instead of stopping at the first, so one run names them all.
    QStringList wrong;
    for (const auto& [route, part] : routes) {
        const auto page = open(route);
        const bool speaksForItself = ScreenVoices::kindOf(part) == ScreenKind::speaksForItself;
        // Three things must agree with the table: the part, the keeping out of the tree, and what
        // Qt really exposes. The last comparison uses == because the two are opposites: a page
        // that speaks for itself must expose nothing, and a page that is read must expose
        // something.
        if (voicedPartOf(page.get()) != part || isKeptOutOfAccessibilityTree(page.get()) != speaksForItself
            || exposesAnything(*page) == speaksForItself)
            wrong << route.name;
    }
    EXPECT_EQ(wrong.join(u' ').toStdString(), "") << "these screens are not voiced as their part";
}

// The lesson list is of both kinds: its rows, their messages, the course language and the learner's
// name speak for themselves; its search field and More Options are read.
TEST_F(RouteTableTest, TheLessonListsRowsSpeakForThemselvesAndItsBarIsRead)
{
    const auto page = open(RouteNames::lessonList);
    auto* list = qobject_cast<LessonListScreen*>(page.get());
    ASSERT_NE(list, nullptr);
    // The voice part sits on the rows widget and not on the whole page, so the two halves of one
    // screen can differ.
    EXPECT_EQ(voicedPartOf(&list->rows()), ScreenPart::lessonList);
    EXPECT_TRUE(isKeptOutOfAccessibilityTree(&list->rows()));
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget* read : {static_cast<QWidget*>(&list->searchField()), static_cast<QWidget*>(&list->moreOptionsButton())}) {
        EXPECT_EQ(voicedPartOf(read), ScreenPart::lessonListBar) << read->objectName().toStdString();
        EXPECT_FALSE(isKeptOutOfAccessibilityTree(read)) << read->objectName().toStdString();
    }
}

TEST_F(RouteTableTest, TheResultRouteGradesItsScoreAndGameSummaryIsThePlaceholderPage)
{
    // The last two arguments, 1 and 2, must come out as 50 percent.
    const auto result = open(Routes::gameSummary(
        GameType::word_puzzle, QStringLiteral("g2"), QStringLiteral("Game g2"), QStringLiteral("3"), 1, 2));
    auto* summary = qobject_cast<GameSummaryScreen*>(result.get());
    ASSERT_NE(summary, nullptr);
    EXPECT_DOUBLE_EQ(summary->controller().scoreModel().percentage, 50.0);

    // GameSummary and GameSummaryScreen are different classes. The bare name opens the first,
    // while Routes::gameSummary opens the second, with a controller and a score.
    const auto placeholder = open(QStringLiteral("GameSummary"));
    ASSERT_NE(qobject_cast<GameSummary*>(placeholder.get()), nullptr);
    EXPECT_FALSE(isErrorPage(*placeholder));
    const auto labels = placeholder->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels)
        texts << label->text();
    // The whole list is compared, so an extra label or a changed order among the children fails as
    // well.
    EXPECT_EQ(texts, (QStringList {QStringLiteral("GameSummary"), QStringLiteral("Hello User")}));
}

} // namespace

namespace {

TEST(ErrorRouteScreen, SpeaksWhenShownAndTakesEscapeOnlyWhileShown)
{
    // Declared before the page, so it is destroyed after it and the page never outlives the
    // platform it uses.
    FakePlatform fake;
    // Two routes are stacked so that Escape has one to leave and one to return to.
    fake.navigator.push(RouteNames::lessonList, nullptr, {});
    fake.navigator.push(QStringLiteral("LessonTypeName.HELP"), nullptr, {});
    ErrorRouteScreen page;
    KeyEvent escape;
    escape.logicalKey = LogicalKeys::escape;
    // The key's release is what the page acts on here. The same event is dispatched three times,
    // and the return value tells whether anyone took it.
    escape.type = KeyEvent::Type::Up;
    EXPECT_FALSE(fake.platform.keyboard->dispatch(escape)) << "not shown: not its keys";
    page.show();
    EXPECT_TRUE(fake.transcript.lines().join(u'\n').contains(ErrorRouteController::spokenText));
    page.hide();
    EXPECT_FALSE(fake.platform.keyboard->dispatch(escape)) << "covered: not its keys";
    // Showing the page again must give it back its keys, so hiding may not end its listening for
    // good.
    page.show();
    EXPECT_TRUE(fake.platform.keyboard->dispatch(escape));
    // Exactly one route is gone. Had either of the earlier dispatches also popped, the list route
    // would not be left here.
    EXPECT_EQ(fake.navigator.routeStack(), QStringList {RouteNames::lessonList});
}

} // namespace
