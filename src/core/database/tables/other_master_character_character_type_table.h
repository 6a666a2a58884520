/*
 * Declares a table with the same five columns as CharacterTypeTable, under a type and SQL name of
 * its own so the two sets of rows stay apart.
 */
#pragma once

#include "core/database/generated_table.h"

// The character type of each character row; written and wiped, never read.
#define KORUMBELA_OTHER_MASTER_CHARACTER_CHARACTER_TYPE_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                              \
    C(name, "name", Text, NotNull)                                       \
    C(createdAt, "created_at", Text, NotNull)                            \
    C(updatedAt, "updated_at", Text, NotNull)                            \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// The list has no character id column; serverId and courseLanguageId are the only ids a row
// carries.
#define KORUMBELA_OTHER_MASTER_CHARACTER_CHARACTER_TYPE_TABLE(T) T(OtherMasterCharacterCharacterTypeTable, "other_master_character_character_type_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CHARACTER_CHARACTER_TYPE_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_CHARACTER_CHARACTER_TYPE_TABLE(KORUMBELA_TABLE)
