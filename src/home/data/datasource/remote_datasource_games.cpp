// The game data: the game a lesson number stands for, its difficulty type, instructions, levels
// and the steps of a level, all in the stored course language.

#include "home/data/datasource/remote_datasource.h"

#include "home/data/datasource/local_data_support.h"

// Nothing is caught here, so a failing read reaches the caller instead of looking like a lesson
// number without a game, which gives an empty list.
QList<OtherMasterGamesTableData> HomeRemoteDatasource::fetchGamesDetails(const QString& lessonNumber)
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("fetchGamesDetails");
    const OtherMasterGamesTableTable& games = otherMasterGamesTable();
    // Both conditions have to hold: without the second one, rows with the same number in other
    // course languages would come back too.
    return local_data::toList(select(games,
        db::equals(games.number(), lessonNumber) && db::equals(games.courseLanguageId(), courseLanguage)));
}

// Takes a game's id, not the lesson number that fetchGamesDetails takes; the two are matched
// against different columns and cannot be swapped.
QList<OtherMasterGamesDifficultyTypeTableData> HomeRemoteDatasource::fetchGameDifficultyDetails(const QString& gameId)
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("fetchGameDifficultyDetails");
    const OtherMasterGamesDifficultyTypeTableTable& difficulties = otherMasterGamesDifficultyTypeTable();
    return local_data::toList(select(difficulties,
        db::equals(difficulties.gameId(), gameId) && db::equals(difficulties.courseLanguageId(), courseLanguage)));
}

// No order is passed to select here, unlike for the steps and the instructions, so a caller should
// not rely on the sequence of the levels.
QList<OtherMasterGamesLevelsTableData> HomeRemoteDatasource::fetchGameLevelData(const QString& gameId)
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("fetchGameLevelData");
    const OtherMasterGamesLevelsTableTable& levels = otherMasterGamesLevelsTable();
    return local_data::toList(select(levels,
        db::equals(levels.gameId(), gameId) && db::equals(levels.courseLanguageId(), courseLanguage)));
}

// Keyed by the id of the level, not of the game: the steps of a game with three levels take three
// calls.
QList<OtherMasterGamesLevelsStepsTableData> HomeRemoteDatasource::fetchGameLevelStepsById(const QString& levelId)
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("fetchGameLevelStepsById");
    const OtherMasterGamesLevelsStepsTableTable& steps = otherMasterGamesLevelsStepsTable();
    // The step number is an INTEGER column: 2 comes before 10.
    return local_data::toList(select(steps,
        db::equals(steps.levelId(), levelId) && db::equals(steps.courseLanguageId(), courseLanguage),
        {db::ascending(steps.number())}));
}

// Instructions belong to the game and not to a level, so one call brings those of the whole game
// in the course language.
QList<OtherMasterGamesGameInstructionTableData> HomeRemoteDatasource::fetchGameInstructionsById(const QString& gameId)
{
    const QString courseLanguage = local_data::requireStoredCourseLanguage("fetchGameInstructionsById");
    const OtherMasterGamesGameInstructionTableTable& instructions = otherMasterGamesGameInstructionTable();
    // The instruction number is a TEXT column and sorts as text: "10" comes before "2".
    return local_data::toList(select(instructions,
        db::equals(instructions.gameId(), gameId) && db::equals(instructions.courseLanguageId(), courseLanguage),
        {db::ascending(instructions.number())}));
}
