/*
 * Builds CharacterTypeTable from one column list, so the field, SQL name, type and nullability of
 * a column are stated once.
 */
#pragma once

#include "core/database/generated_table.h"

// The character type of a sub-task; one row stored per sub-task.
#define KORUMBELA_CHARACTER_TYPE_TABLE_COLUMNS(C)            \
    C(serverId, "server_id", Text, NotNull)                  \
    C(name, "name", Text, NotNull)                           \
    C(createdAt, "created_at", Text, NotNull)                \
    C(updatedAt, "updated_at", Text, NotNull)                \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// Passed without parentheses, the column list stays unexpanded until the receiving macro applies
// it.
#define KORUMBELA_CHARACTER_TYPE_TABLE(T) T(CharacterTypeTable, "character_type_table", RowidTable, WithCompanion, KORUMBELA_CHARACTER_TYPE_TABLE_COLUMNS)

KORUMBELA_CHARACTER_TYPE_TABLE(KORUMBELA_TABLE)
