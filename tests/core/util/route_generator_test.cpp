#include "core/util/route_generator.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

bool isErrorPage(const QWidget& w)
{
    if (!qobject_cast<const ErrorRouteScreen*>(&w))
        return false;
    const auto* title = w.findChild<QLabel*>(QStringLiteral("title"));
    const auto* body = w.findChild<QLabel*>(QStringLiteral("body"));
    return title && body && title->text() == QStringLiteral("Error route") && body->text() == QStringLiteral("Error route")
        && body->alignment().testFlag(Qt::AlignHCenter);
}

TEST(RouteGenerator, KnowsTheThirtyThreeNamesExactly)
{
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
    ASSERT_EQ(RouteGenerator::routeNames().size(), 33);
    for (const auto& e : expected)
        EXPECT_EQ(RouteGenerator::screenNameOf(QString::fromLatin1(e.route)), QString::fromLatin1(e.screen)) << e.route;
}

TEST(RouteGenerator, NearMissesAndUnknownNamesOpenTheErrorPage)
{
    for (const QString& name : {QStringLiteral("lessontypename.word_practice"), QStringLiteral("LessonTypeName.WORD_PRACTICE "),
             QStringLiteral(" GameSummary"), QString(), QStringLiteral("LessonTypeName.LETTER_PRACTICE"),
             QStringLiteral("lesson list screen")}) {
        EXPECT_TRUE(RouteGenerator::screenNameOf(name).isEmpty()) << name.toStdString();
        const auto page = RouteGenerator::generateRoute(name);
        ASSERT_TRUE(page);
        EXPECT_TRUE(isErrorPage(*page)) << name.toStdString();
    }
}

TEST(RouteGenerator, EachOpeningBuildsItsOwnPage)
{
    const auto first = RouteGenerator::generateRoute(QStringLiteral("nowhere"));
    const auto second = RouteGenerator::generateRoute(QStringLiteral("nowhere"));
    EXPECT_NE(first.get(), second.get());
}

} // namespace
