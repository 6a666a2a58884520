/*
 * Declares a table with the same four columns as OtherMasterGamesDifficultyTypeTable, separated
 * from it by its own type and SQL name.
 */
#pragma once

#include "core/database/generated_table.h"

// The type of each game instruction; written and wiped, never read.
#define KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_GAMES_INSTRUCTION_TYPE_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                                   \
    C(name, "name", Text, NotNull)                                                            \
    C(gameId, "game_id", Text, NotNull)                                                       \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// Because the fields match, only the names passed here tell instruction types from difficulty
// types. A row holds a gameId but no separate column for an instruction id.
#define KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_GAMES_INSTRUCTION_TYPE_TABLE(T) T(OtherMasterGamesGameInstructionGamesInstructionTypeTable, "other_master_games_game_instruction_games_instruction_type_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_GAMES_INSTRUCTION_TYPE_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_GAMES_INSTRUCTION_TYPE_TABLE(KORUMBELA_TABLE)
