#pragma once

#include "core/util/enum_values.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// Names of the screens that are opened by name but are not lesson routes.
namespace RouteNames {
// The shortcut keys and the next-lesson step go back to the lesson list by this name.
inline const QString lessonList = QStringLiteral("Lesson list screen");
inline const QString login = QStringLiteral("LoginScreen");
// The end of a test lesson.
inline const QString testSummary = QStringLiteral("TestSummaryScreen");
}

// Builds the screen of a named route. Names are compared exactly (case and blanks count);
// every other name, and every name whose screen is not part of the program yet, opens the
// error page.
class RouteGenerator {
public:
    static std::unique_ptr<QWidget> generateRoute(const QString& routeName);
    static std::unique_ptr<QWidget> errorRoute();

    // Screens opened directly rather than by name. Each opens the error page until its screen is
    // part of the program.
    static std::unique_ptr<QWidget> welcomeToSubLessonScreen(bool startsNewLesson);
    // The games list (LessonListCategory::games) or the tests list (LessonListCategory::test).
    static std::unique_ptr<QWidget> gameAndTestTypeLessonListScreen(LessonListCategory category);
    // The summary of a test lesson with the means of its last sub-lesson.
    static std::unique_ptr<QWidget> testSummaryScreen(double accuracy, double wordsPerMinute);
    static std::unique_ptr<QWidget> gameScreen(
        GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber);
    static QString gameScreenName(GameType type);

    // The screen type a route name stands for ("CharacterPractice"), or an empty text.
    static QString screenNameOf(const QString& routeName);
    // Every known route name, in table order.
    static QStringList routeNames();
};

// The page of an unknown route: a title bar and a centred text, both "Error route".
class ErrorRouteScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ErrorRouteScreen(QWidget* parent = nullptr);
};
