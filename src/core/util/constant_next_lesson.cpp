/*
 * Moves the session from a finished lesson to the one after it. A next lesson with sub-lessons
 * opens on its welcome screen; one without is looked up as a game, whose first difficulty row
 * decides the game type. The position and title in Constants change only once there is something
 * to open, so each return to the lesson list leaves the current lesson index as it was.
 */
#include "core/util/constant.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "home/domain/usecase/use_cases.h"

namespace {

void backToLessonList()
{
    Platform::current().navigator->popUntil(RouteNames::lessonList);
}

// Joins the rows' own texts for the log: rows a and b give "[a, b]", and no rows give "[]". The
// row type must have a toString().
QString debugText(const auto& rows)
{
    QStringList texts;
    for (const auto& row : rows)
        texts << row.toString();
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

// The title of the lesson at index: its number, ". ", its name.
QString titleOf(int index)
{
    const LessonTableData& lesson = Constants::listOfLessonTableData.at(index);
    return QString::number(lesson.number) + QStringLiteral(". ") + lesson.name;
}

} // namespace

void Constants::moveToNextLesson(const UseCases& useCases)
{
    // Past the last lesson (or a list that shrank under us) the course is done.
    if (currentLessonIndex + 1 >= lessonIdList.size()) {
        isLessonListRefreshNeeded = true;
        backToLessonList();
        return;
    }
    try {
        // With five ids and index 3, position 4 is still inside the list and is taken; from index
        // 4 the check above has already returned.
        const QString nextLessonId = lessonIdList.at(currentLessonIndex + 1);
        const auto courseLanguage = getCurrentCourseLanguage();
        // Raised before the lookups, so it holds however the steps below end.
        isLessonListRefreshNeeded = true;
        if (!courseLanguage) {
            Log::write(QStringLiteral("current lang id is null  that why it came to lesson list screen"));
            backToLessonList();
            return;
        }
        const QList<SubLessonTableData> subLessons = useCases.fetchSubLessonList.call(*courseLanguage, nextLessonId);
        if (!subLessons.isEmpty()) {
            // The session state is replaced before navigating, so the welcome screen finds the new
            // lesson's list, index and title in place.
            subLessonList = subLessons;
            currentSubLessonIndex = CommonFunctionUtil(useCases).getCurrentLessonSublessonIndex(nextLessonId);
            InputFlags::unblockKeyboard();
            ++currentLessonIndex;
            // Read after the increment, so the title is that of the lesson being opened.
            currentLessonTitle = titleOf(currentLessonIndex);
            Platform::current().navigator->replace(Routes::welcomeToSubLesson(true));
            return;
        }

        // The check at the top covers only the ids. The game lookup needs the lesson's number,
        // which comes from the other list, so that list's length is tested too.
        if (currentLessonIndex + 1 >= listOfLessonTableData.size())
            throw std::out_of_range("the lesson list and the lesson ids differ in length");
        // Games are found by the lesson's number written as text, not by the lesson id.
        const QString nextNumber = QString::number(listOfLessonTableData.at(currentLessonIndex + 1).number);
        const QList<OtherMasterGamesTableData> games = useCases.fetchGameDetails.call(nextNumber);
        if (games.isEmpty()) {
            Log::write(QStringLiteral("It is not even a game and it doesn't have sublessons"));
            backToLessonList();
            return;
        }
        Log::write(QStringLiteral("Game data fetched - ") + debugText(games));
        const OtherMasterGamesTableData game = games.first();
        const QList<OtherMasterGamesDifficultyTypeTableData> difficulties
            = useCases.fetchGameDifficultyDetails.call(game.gameId);
        Log::write(QStringLiteral("Game difficulty details - ") + debugText(difficulties));
        if (difficulties.isEmpty()) {
            Log::write(QStringLiteral("Game difficulty details are empty"));
            backToLessonList();
            return;
        }
        const std::optional<GameType> type = gameTypeFromDifficultyName(difficulties.first().name);
        if (!type) {
            Log::write(QStringLiteral("Game type is null"));
            backToLessonList();
            return;
        }
        // A game has no sub-lessons, so the finished lesson's list and position must not stay
        // behind.
        subLessonList = {};
        currentSubLessonIndex = 0;
        InputFlags::unblockKeyboard();
        ++currentLessonIndex;
        currentLessonTitle = titleOf(currentLessonIndex);
        Platform::current().navigator->replace(Routes::game(*type, game.gameId, game.name, game.number));
    } catch (const std::exception& e) {
        Log::write(QStringLiteral("Exception occur in onTappingLesson ") + QString::fromUtf8(e.what()));
    }
}
