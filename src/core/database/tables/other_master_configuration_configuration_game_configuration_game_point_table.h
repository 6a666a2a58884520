/*
 * Keeps the game point record as a macro list of eight required text columns and expands it
 * through KORUMBELA_TABLE into the table type.
 */
#pragma once

#include "core/database/generated_table.h"

// The game point record of a game configuration; nothing reads it.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_GAME_CONFIGURATION_GAME_POINT_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                                               \
    C(enough, "enough", Text, NotNull)                                                                    \
    C(some, "some", Text, NotNull)                                                                        \
    C(little, "little", Text, NotNull)                                                                    \
    C(createdAt, "created_at", Text, NotNull)                                                             \
    C(updatedAt, "updated_at", Text, NotNull)                                                             \
    C(configurationGameId, "configuration_game_id", Text, NotNull)                                        \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// enough, some and little are stored as text, so comparing them as numbers needs a conversion
// first: as strings, "10" sorts before "9".
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_GAME_CONFIGURATION_GAME_POINT_TABLE(T) T(OtherMasterConfigurationConfigurationGameConfigurationGamePointTable, "other_master_configuration_configuration_game_configuration_game_point_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_GAME_CONFIGURATION_GAME_POINT_TABLE_COLUMNS)

// configurationGameId is plain text; the list marks no foreign key, so nothing in it keeps a row
// from outliving the game configuration it names.
KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_GAME_CONFIGURATION_GAME_POINT_TABLE(KORUMBELA_TABLE)
