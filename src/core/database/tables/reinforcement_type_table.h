/*
 * Lists five text columns, with a name as the only descriptive content of a row.
 */
#pragma once

#include "core/database/generated_table.h"

// Laid out for reinforcement types; nothing writes it, the content wipe empties it.
#define KORUMBELA_REINFORCEMENT_TYPE_TABLE_COLUMNS(C)        \
    C(serverId, "server_id", Text, NotNull)                  \
    C(name, "name", Text, NotNull)                           \
    C(createdAt, "created_at", Text, NotNull)                \
    C(updatedAt, "updated_at", Text, NotNull)                \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// The table kind and NoCompanion travel as bare tokens, so T must be a macro that understands them
// in this argument order.
#define KORUMBELA_REINFORCEMENT_TYPE_TABLE(T) T(ReinforcementTypeTable, "reinforcement_type_table", RowidTable, NoCompanion, KORUMBELA_REINFORCEMENT_TYPE_TABLE_COLUMNS)

KORUMBELA_REINFORCEMENT_TYPE_TABLE(KORUMBELA_TABLE)
