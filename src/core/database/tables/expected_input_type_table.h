/*
 * Feeds one list of five required text columns, the same shape as CharacterTypeTable, to
 * KORUMBELA_TABLE to declare ExpectedInputTypeTable.
 */
#pragma once

#include "core/database/generated_table.h"

// The kind of input a sub-task expects; one row stored per sub-task.
#define KORUMBELA_EXPECTED_INPUT_TYPE_TABLE_COLUMNS(C)       \
    C(serverId, "server_id", Text, NotNull)                  \
    C(name, "name", Text, NotNull)                           \
    C(createdAt, "created_at", Text, NotNull)                \
    C(updatedAt, "updated_at", Text, NotNull)                \
    C(courseLanguageId, "course_language_id", Text, NotNull)

#define KORUMBELA_EXPECTED_INPUT_TYPE_TABLE(T) T(ExpectedInputTypeTable, "expected_input_type_table", RowidTable, WithCompanion, KORUMBELA_EXPECTED_INPUT_TYPE_TABLE_COLUMNS)

// No semicolon follows, so the expansion of KORUMBELA_TABLE has to end its own declarations.
KORUMBELA_EXPECTED_INPUT_TYPE_TABLE(KORUMBELA_TABLE)
