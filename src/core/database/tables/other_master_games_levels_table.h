/*
 * Declares the levels of a game, each carrying its own instruction and audio besides those on its
 * steps.
 */
#pragma once

#include "core/database/generated_table.h"

// The levels of a game.
#define KORUMBELA_OTHER_MASTER_GAMES_LEVELS_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                  \
    C(number, "number", Text, NotNull)                       \
    C(instruction, "instruction", Text, NotNull)             \
    C(instructionAudio, "instruction_audio", Text, NotNull)  \
    C(gameId, "game_id", Text, NotNull)                      \
    C(levelId, "level_id", Text, NotNull)                    \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// number is Text: as strings, level "10" sorts before level "2", so numeric order needs a
// conversion.
#define KORUMBELA_OTHER_MASTER_GAMES_LEVELS_TABLE(T) T(OtherMasterGamesLevelsTable, "other_master_games_levels_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_GAMES_LEVELS_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_GAMES_LEVELS_TABLE(KORUMBELA_TABLE)
