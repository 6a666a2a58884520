/*
 * Turns a route name, or a direct request with arguments, into a newly built widget that the
 * caller owns. Lesson and game names are looked up in one table, whose rows join the name to a
 * screen type name and a builder; login and the lesson list are matched ahead of it. An unknown
 * name and a row with an empty builder both end at the error page, so generateRoute returns a
 * widget for any text. The table does not change once it is filled, and no built widget is kept
 * here.
 */
#include "core/util/route_generator.h"

#include "home/presentation/view/base_screens/login_screen.h"
#include "home/presentation/view/game_type_based_screens/game_and_test_type_lesson_list_screen.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/key_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_editing_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_without_kana_matra_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/line_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace {

// A row of the table: find compares name, screenNameOf returns screen, and generateRoute calls
// build. The two pointers refer to string literals, so a row owns no text.
struct RouteEntry {
    const char* name;
    const char* screen;
    // Empty until the screen is part of the program.
    std::function<std::unique_ptr<QWidget>()> build;
};

// The table is a local static because std::function cannot be constexpr: it is filled on the first
// call and lives until the program ends. Handing it out by reference is what keeps the row
// pointers returned by find valid.
const std::array<RouteEntry, 33>& routeTable()
{
    // The size must equal the number of rows. One row too many does not compile, but one too few
    // does, and leaves a last row with a null name and no builder.
    static const std::array<RouteEntry, 33> table {{
        {"LessonTypeName.CHARACTER_PRACTICE", "CharacterPractice", [] { return std::make_unique<CharacterPractice>(); }},
        {"LessonTypeName.CHARACTER_WITHOUT_KANA_MATRA_PRACTICE", "CharacterWithoutKanaMatraPractice",
            [] { return std::make_unique<CharacterWithoutKanaMatraPractice>(); }},
        {"LessonTypeName.CHARACTER_EDITING_PRACTICE", "CharacterEditingPractice", [] { return std::make_unique<CharacterEditingPractice>(); }},
        {"LessonTypeName.CHARACTER_NAVIGATION_PRACTICE", "CharacterNavigationPractice", [] { return std::make_unique<CharacterNavigationPractice>(); }},
        {"LessonTypeName.LINE_NAVIGATION_PRACTICE", "LineNavigationPractice", [] { return std::make_unique<LineNavigationPractice>(); }},
        {"LessonTypeName.NAVIGATION_PRACTICE", "NavigationPractice", [] { return std::make_unique<NavigationPractice>(); }},
        {"LessonTypeName.WORD_PRACTICE", "WordPractice", [] { return std::make_unique<WordPractice>(); }},
        {"LessonTypeName.WORD_PRACTICE_REINFORCEMENT", "WordPracticeReinforcement", {}},
        {"LessonTypeName.WORD_PRACTICE_WITH_STEPS", "WordPracticeWithSteps", {}},
        {"LessonTypeName.WORD_EDITING_PRACTICE", "WordEditingPractice", {}},
        {"LessonTypeName.WORD_NAVIGATION_PRACTICE", "WordNavigationPractice", {}},
        {"LessonTypeName.SENTENCE_PRACTICE", "SentencePractice", {}},
        {"LessonTypeName.KEY_ACQUAINTANCE", "KeyAcquaintance", [] { return std::make_unique<KeyAcquaintance>(); }},
        {"LessonTypeName.CHARACTER_ACQUAINTANCE", "CharacterAcquaintance", [] { return std::make_unique<CharacterAcquaintance>(); }},
        {"LessonTypeName.CHARACTER_EDITING_ACQUAINTANCE", "CharacterEditingAcquaintance", {}},
        {"LessonTypeName.CHARACTER_NAVIGATION_ACQUAINTANCE", "CharacterNavigationAcquaintance", {}},
        {"LessonTypeName.NAVIGATION_ACQUAINTANCE", "NavigationAcquaintance", {}},
        {"LessonTypeName.WORD_NAVIGATION_ACQUAINTANCE", "WordNavigationAcquaintance", {}},
        {"LessonTypeName.HELP", "Help", {}},
        {"LessonTypeName.CHARACTER_TEST", "CharacterTest", {}},
        {"LessonTypeName.WORD_TEST", "WordTest", {}},
        {"LessonTypeName.SENTENCE_TEST", "SentenceTest", {}},
        {"LessonTypeName.CHARACTER_EDITING_TEST", "CharacterEditingTest", {}},
        {"LessonTypeName.WORD_EDITING_TEST", "WordEditingTest", {}},
        {"LessonTypeName.LINE_EDITING_TEST", "LineEditingTest", {}},
        {"LessonTypeName.CHARACTER_NAVIGATION_TEST", "CharacterNavigationTest", {}},
        {"LessonTypeName.WORD_NAVIGATION_TEST", "WordNavigationTest", {}},
        {"LessonTypeName.LINE_NAVIGATION_TEST", "LineNavigationTest", {}},
        {"DifficultyTypeName.CHARACTER_FALLING", "CharacterFalling", {}},
        {"DifficultyTypeName.CHARACTER_INPUT", "CharacterInput", {}},
        {"DifficultyTypeName.WORD_INPUT", "WordInput", {}},
        {"DifficultyTypeName.WORD_PUZZLE", "WordPuzzle", {}},
        {"GameSummary", "GameSummary", {}},
    }};
    return table;
}

// Searches from the top and returns the first row with exactly this name, so a second row under
// the same name would never be reached. Callers must test for null, which is the answer for an
// unknown or empty name.
const RouteEntry* find(const QString& routeName)
{
    for (const auto& entry : routeTable())
        if (routeName == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

} // namespace

std::unique_ptr<QWidget> RouteGenerator::generateRoute(const QString& routeName)
{
    // Login and the lesson list have no row in the table, so they are answered before the lookup;
    // for the same reason routeNames and screenNameOf do not know them.
    if (routeName == RouteNames::login)
        return std::make_unique<LoginScreen>();
    if (routeName == RouteNames::lessonList)
        return std::make_unique<LessonListScreen>();
    const RouteEntry* entry = find(routeName);
    // Both tests are needed: entry is null for an unknown name, and calling an empty std::function
    // throws. "LessonTypeName.WORD_PRACTICE" has a builder and opens its screen;
    // "LessonTypeName.HELP" is found, but its builder is empty, so it falls through to the error
    // page.
    if (entry && entry->build)
        return entry->build();
    return errorRoute();
}

std::unique_ptr<QWidget> RouteGenerator::errorRoute()
{
    return std::make_unique<ErrorRouteScreen>();
}

// Table builders take no arguments, so a screen that needs one is built by a function of its own,
// which passes the value straight to the constructor.
std::unique_ptr<QWidget> RouteGenerator::welcomeToSubLessonScreen(bool startsNewLesson)
{
    return std::make_unique<WelcomeToSubLEssonScreen>(startsNewLesson);
}

std::unique_ptr<QWidget> RouteGenerator::gameAndTestTypeLessonListScreen(LessonListCategory category)
{
    return std::make_unique<GameAndTestTypeLessonListScreen>(category);
}

// The parameters are unnamed because none of them is used: whatever the game, the result is the
// error page.
std::unique_ptr<QWidget> RouteGenerator::gameScreen(GameType, const QString&, const QString&, const QString&)
{
    return errorRoute();
}

// The switch has no default, so a compiler can warn when a new GameType has no case. A value
// outside the enum reaches the end and gives an empty text.
QString RouteGenerator::gameScreenName(GameType type)
{
    switch (type) {
    case GameType::character_input: return QStringLiteral("CharacterInputGame");
    case GameType::character_falling: return QStringLiteral("CharacterFallingGame");
    case GameType::word_input: return QStringLiteral("WordInputGame");
    case GameType::word_puzzle: return QStringLiteral("WordPuzzleGame");
    }
    return {};
}

// A row without a builder still has its screen name: "LessonTypeName.HELP" gives "Help" although
// generateRoute shows the error page for it. A known name here is therefore no sign that the
// screen can be opened.
QString RouteGenerator::screenNameOf(const QString& routeName)
{
    const RouteEntry* entry = find(routeName);
    return entry ? QString::fromLatin1(entry->screen) : QString();
}

// Lists rows with and without a builder alike, in a new list on each call.
QStringList RouteGenerator::routeNames()
{
    QStringList names;
    for (const auto& entry : routeTable())
        names << QString::fromLatin1(entry.name);
    return names;
}

// The labels and the layout are children of this widget, so they are deleted with it and need no
// destructor.
ErrorRouteScreen::ErrorRouteScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ErrorRouteScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Error route"), this);
    title->setObjectName(QStringLiteral("title"));
    // font() gives read-only access, so the font is copied, made bold and set again; the title
    // keeps its family and size.
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* body = new QLabel(QStringLiteral("Error route"), this);
    body->setObjectName(QStringLiteral("body"));
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // With stretch 1 against the title's 0, the body takes the spare height, and its centred text
    // sits in the middle of the area below the title.
    layout->addWidget(body, 1);
}
