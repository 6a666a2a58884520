/*
 * Calls the installed builder, or makes the error page while there is none; the test comes first
 * because calling an empty std::function throws.
 */
#include "core/util/screen_factories.h"

#include "core/util/route_generator.h"

std::unique_ptr<QWidget> ScreenFactories::makeWelcomeToSubLessonScreen(bool startsNewLesson)
{
    return welcomeToSubLessonScreen ? welcomeToSubLessonScreen(startsNewLesson) : RouteGenerator::errorRoute();
}

std::unique_ptr<QWidget> ScreenFactories::makeGameAndTestTypeLessonListScreen(LessonListCategory category)
{
    return gameAndTestTypeLessonListScreen ? gameAndTestTypeLessonListScreen(category) : RouteGenerator::errorRoute();
}
