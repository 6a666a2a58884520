#pragma once

#include "core/platform/navigator.h"
#include "core/util/enum_values.h"

#include <QString>
#include <QStringList>

#include <optional>

// The names under which screens are opened, and the routes that carry arguments. Logic opens a
// screen by its route; the view layer's route table (RouteGenerator) builds it.
namespace RouteNames {
// The shortcut keys and the next-lesson step go back to the lesson list by this name.
inline const QString lessonList = QStringLiteral("Lesson list screen");
inline const QString login = QStringLiteral("LoginScreen");
inline const QString splash = QStringLiteral("SplashScreen");
inline const QString welcomeToSubLesson = QStringLiteral("WelcomeToSubLEssonScreen");
inline const QString gameAndTestTypeLessonList = QStringLiteral("GameAndTestTypeLessonListScreen");
inline const QString editProfile = QStringLiteral("EditProfileScreen");
// The end of a test lesson.
inline const QString testSummary = QStringLiteral("TestSummaryScreen");
// The lists the server keeps for the learner.
inline const QString userLessonProgressStatusList = QStringLiteral("UserLessonProgressStatusListScreen");
inline const QString userLessonProgressDetails = QStringLiteral("UserLessonProgressDetailsScreenAndroid");
inline const QString notificationList = QStringLiteral("NotificationListScreenAndroid");
inline const QString contactDolmetStatusList = QStringLiteral("ContactDolmetStatusListScreen");
inline const QString contactDolmetDetails = QStringLiteral("ContactDolmetDetailsScreen");
// The new contact request form.
inline const QString contactDolmet = QStringLiteral("ContactDolmetScreen");
// The end of a game: its result.
inline const QString gameSummaryScreen = QStringLiteral("GameSummaryScreen");

// The screen type a lesson or game route name stands for ("CharacterPractice"), or an empty
// text. Names are compared exactly (case and blanks count).
QString screenNameOf(const QString& routeName);
// Every lesson and game route name, in table order.
QStringList lessonRouteNames();
// The name under which a game type's screen is kept.
QString gameScreenName(GameType type);
// The game type whose screen is kept under this name, or none.
std::optional<GameType> gameTypeOfScreenName(const QString& name);
} // namespace RouteNames

// The arguments of the routes that carry some.
namespace RouteArguments {
inline const QString startsNewLesson = QStringLiteral("startsNewLesson");
inline const QString category = QStringLiteral("category");
inline const QString gameId = QStringLiteral("gameId");
inline const QString gameName = QStringLiteral("gameName");
inline const QString gameNumber = QStringLiteral("gameNumber");
inline const QString accuracy = QStringLiteral("accuracy");
inline const QString wordsPerMinute = QStringLiteral("wordsPerMinute");
inline const QString lessonId = QStringLiteral("lessonId");
inline const QString complaintId = QStringLiteral("complaintId");
inline const QString gameType = QStringLiteral("gameType");
inline const QString score = QStringLiteral("score");
inline const QString totalScore = QStringLiteral("totalScore");
} // namespace RouteArguments

namespace Routes {
// The welcome screen of the current sub-lesson; a new lesson resets the lesson's marks.
Route welcomeToSubLesson(bool startsNewLesson);
// The games list (LessonListCategory::games) or the tests list (LessonListCategory::test).
Route gameAndTestTypeLessonList(LessonListCategory category);
// The summary of a test lesson, with the means of its last sub-lesson.
Route testSummary(double accuracy, double wordsPerMinute);
// The attempts the server keeps of one lesson.
Route userLessonProgressDetails(qint64 lessonId);
// The details of one contact request.
Route contactDolmetDetails(qint64 complaintId);
// The screen of a game of this type.
Route game(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber);
// The result of a game run: its right answers out of its steps.
Route gameSummary(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber, int score,
    int totalScore);
} // namespace Routes
