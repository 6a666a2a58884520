#pragma once

#include "core/database/generated_table.h"

// One row per game; a lesson whose number a game carries is played as that game.
#define KORUMBELA_OTHER_MASTER_GAMES_TABLE_COLUMNS(C)        \
    C(serverId, "server_id", Text, NotNull)                  \
    C(number, "number", Text, NotNull)                       \
    C(name, "name", Text, NotNull)                           \
    C(nameAudio, "name_audio", Text, NotNull)                \
    C(published, "published", Boolean, NotNull)              \
    C(gameId, "game_id", Text, NotNull)                      \
    C(courseLanguageId, "course_language_id", Text, NotNull)

#define KORUMBELA_OTHER_MASTER_GAMES_TABLE(T) T(OtherMasterGamesTable, "other_master_games_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_GAMES_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_GAMES_TABLE(KORUMBELA_TABLE)
