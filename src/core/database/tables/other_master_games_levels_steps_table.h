/*
 * Declares the steps of game levels, where a row names both its game and its level through gameId
 * and levelId.
 */
#pragma once

#include "core/database/generated_table.h"

// The steps of a game level, each one question of the game.
#define KORUMBELA_OTHER_MASTER_GAMES_LEVELS_STEPS_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                        \
    C(number, "number", Integer, NotNull)                          \
    C(instruction, "instruction", Text, NotNull)                   \
    C(instructionAudio, "instruction_audio", Text, NotNull)        \
    C(expectedInput, "expected_input", Text, NotNull)              \
    C(image, "image", Text, NotNull)                               \
    C(gameId, "game_id", Text, NotNull)                            \
    C(levelId, "level_id", Text, NotNull)                          \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// number is Integer, so ordering by it puts 2 before 10. The level numbers in
// OtherMasterGamesLevelsTable are Text and need a conversion before they are compared with it.
#define KORUMBELA_OTHER_MASTER_GAMES_LEVELS_STEPS_TABLE(T) T(OtherMasterGamesLevelsStepsTable, "other_master_games_levels_steps_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_GAMES_LEVELS_STEPS_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_GAMES_LEVELS_STEPS_TABLE(KORUMBELA_TABLE)
