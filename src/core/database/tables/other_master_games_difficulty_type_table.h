/*
 * Declares the difficulty type of a game from four required text columns, without created_at and
 * updated_at.
 */
#pragma once

#include "core/database/generated_table.h"

// The difficulty type of a game, which names the kind of game.
#define KORUMBELA_OTHER_MASTER_GAMES_DIFFICULTY_TYPE_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                           \
    C(name, "name", Text, NotNull)                                    \
    C(gameId, "game_id", Text, NotNull)                               \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// gameId is not marked unique in the list, so the list itself does not limit a game to one type.
#define KORUMBELA_OTHER_MASTER_GAMES_DIFFICULTY_TYPE_TABLE(T) T(OtherMasterGamesDifficultyTypeTable, "other_master_games_difficulty_type_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_GAMES_DIFFICULTY_TYPE_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_GAMES_DIFFICULTY_TYPE_TABLE(KORUMBELA_TABLE)
