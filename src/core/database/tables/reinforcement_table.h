/*
 * Lists six text columns that each row must fill; an empty string satisfies NotNull, a null does
 * not.
 */
#pragma once

#include "core/database/generated_table.h"

// Laid out for reinforcement material; nothing writes it, the content wipe empties it.
#define KORUMBELA_REINFORCEMENT_TABLE_COLUMNS(C)             \
    C(serverId, "server_id", Text, NotNull)                  \
    C(instruction, "instruction", Text, NotNull)             \
    C(createdAt, "created_at", Text, NotNull)                \
    C(updatedAt, "updated_at", Text, NotNull)                \
    C(instructionAudio, "instruction_audio", Text, NotNull)  \
    C(courseLanguageId, "course_language_id", Text, NotNull)

#define KORUMBELA_REINFORCEMENT_TABLE(T) T(ReinforcementTable, "reinforcement_table", RowidTable, NoCompanion, KORUMBELA_REINFORCEMENT_TABLE_COLUMNS)

// Expands the description with KORUMBELA_TABLE; another macro taking the same five arguments could
// reuse it without repeating the columns.
KORUMBELA_REINFORCEMENT_TABLE(KORUMBELA_TABLE)
