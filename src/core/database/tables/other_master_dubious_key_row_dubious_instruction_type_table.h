/*
 * Declares the instructions for a dubious key's row, each kept as text plus an audio value and
 * tied to a row, a lesson type and a language.
 */
#pragma once

#include "core/database/generated_table.h"

// The instructions given about a keyboard row of a dubious key.
#define KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_DUBIOUS_INSTRUCTION_TYPE_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                              \
    C(name, "name", Text, NotNull)                                                       \
    C(createdAt, "created_at", Text, NotNull)                                            \
    C(updatedAt, "updated_at", Text, NotNull)                                            \
    C(rowId, "row_id", Text, NotNull)                                                    \
    C(lessonTypeId, "lesson_type_id", Text, NotNull)                                     \
    C(languageId, "language_id", Text, NotNull)                                          \
    C(instruction, "instruction", Text, NotNull)                                         \
    C(instructionAudio, "instruction_audio", Text, NotNull)                              \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// languageId and courseLanguageId are separate columns, so a query that filters on one does not
// filter on the other.
#define KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_DUBIOUS_INSTRUCTION_TYPE_TABLE(T) T(OtherMasterDubiousKeyRowDubiousInstructionTypeTable, "other_master_dubious_key_row_dubious_instruction_type_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_DUBIOUS_INSTRUCTION_TYPE_TABLE_COLUMNS)

// rowId, lessonTypeId and languageId are all NotNull, so an instruction meant for every lesson
// type cannot be stored by leaving lessonTypeId null.
KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_DUBIOUS_INSTRUCTION_TYPE_TABLE(KORUMBELA_TABLE)
