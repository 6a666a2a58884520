/*
 * Answers questions about route names and packs the arguments of a screen into a Route, without
 * building any widget. Lesson and game routes come from a constant table searched from the top.
 * Game screens are named by a switch, and the way back from name to type runs through that same
 * switch, so the two directions cannot disagree. The Routes functions combine a name with values
 * stored under the RouteArguments keys, which whoever opens the route must use to read them.
 */
#include "core/util/route_names.h"

#include <array>

namespace {

struct RouteName {
    const char* route;
    const char* screen;
};

// Holds only pointers to literals, so it is a compile-time constant with nothing to set up at
// start. The size must equal the number of rows: a missing row would leave null pointers at the
// end.
constexpr std::array<RouteName, 33> lessonRoutes {{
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
}};

// An enum cannot be looped over, so the types are listed for gameTypeOfScreenName. A new GameType
// must be added here as well as in gameScreenName, or its screen name is never turned back into a
// type.
constexpr std::array<GameType, 4> gameTypes {
    GameType::character_input, GameType::character_falling, GameType::word_input, GameType::word_puzzle};

} // namespace

// Compares whole names, so "LessonTypeName.HELP" gives "Help", while "Help" itself gives an empty
// text.
QString RouteNames::screenNameOf(const QString& routeName)
{
    for (const auto& entry : lessonRoutes)
        if (routeName == QLatin1String(entry.route))
            return QString::fromLatin1(entry.screen);
    return {};
}

QStringList RouteNames::lessonRouteNames()
{
    QStringList names;
    for (const auto& entry : lessonRoutes)
        names << QString::fromLatin1(entry.route);
    return names;
}

// These names end in "Game" and differ from the table's screen names: word_input is
// "WordInputGame" here and "WordInput" there.
QString RouteNames::gameScreenName(GameType type)
{
    switch (type) {
    case GameType::character_input: return QStringLiteral("CharacterInputGame");
    case GameType::character_falling: return QStringLiteral("CharacterFallingGame");
    case GameType::word_input: return QStringLiteral("WordInputGame");
    case GameType::word_puzzle: return QStringLiteral("WordPuzzleGame");
    }
    return {};
}

// Tries the name of each listed type in turn: "WordInputGame" fails twice and matches at the
// third. An empty name matches none, as all four types have a name.
std::optional<GameType> RouteNames::gameTypeOfScreenName(const QString& name)
{
    for (const GameType type : gameTypes)
        if (name == gameScreenName(type))
            return type;
    return std::nullopt;
}

Route Routes::welcomeToSubLesson(bool startsNewLesson)
{
    return Route(RouteNames::welcomeToSubLesson, {{RouteArguments::startsNewLesson, startsNewLesson}});
}

Route Routes::gameAndTestTypeLessonList(LessonListCategory category)
{
    // The category is stored as a plain int, so a reader has to cast it back to
    // LessonListCategory.
    return Route(RouteNames::gameAndTestTypeLessonList, {{RouteArguments::category, int(category)}});
}

Route Routes::testSummary(double accuracy, double wordsPerMinute)
{
    return Route(RouteNames::testSummary,
        {{RouteArguments::accuracy, accuracy}, {RouteArguments::wordsPerMinute, wordsPerMinute}});
}

// The type is not among the arguments: it travels in the route's name, and gameTypeOfScreenName
// recovers it from there.
Route Routes::game(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber)
{
    return Route(RouteNames::gameScreenName(type),
        {{RouteArguments::gameId, gameId}, {RouteArguments::gameName, gameName}, {RouteArguments::gameNumber, gameNumber}});
}
