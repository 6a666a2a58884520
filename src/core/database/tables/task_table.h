/*
 * Lists the columns of a table in which a task belongs to a sub-lesson through subLessonId and
 * brings an instruction and a preloaded text, each with an audio column. Both languageId and
 * courseLanguageId are required and stored separately.
 */
#pragma once

#include "core/database/generated_table.h"

// One row per task of a sub-lesson, read in stored (rowid) order.
#define KORUMBELA_TASK_TABLE_COLUMNS(C)                                      \
    C(serverId, "server_id", Text, NotNull)                                  \
    C(subLessonId, "sub_lesson_id", Text, NotNull)                           \
    C(number, "number", Integer, NotNull)                                    \
    C(reinforcementApplicable, "reinforcement_applicable", Boolean, NotNull) \
    C(reinforcementCount, "reinforcement_count", Integer, NotNull)           \
    C(createdAt, "created_at", Text, NotNull)                                \
    C(updatedAt, "updated_at", Text, NotNull)                                \
    C(instruction, "instruction", Text, NotNull)                             \
    C(preloadedText, "preloaded_text", Text, NotNull)                        \
    C(instructionAudio, "instruction_audio", Text, NotNull)                  \
    C(preloadedTextAudio, "preloaded_text_audio", Text, NotNull)             \
    C(languageId, "language_id", Text, NotNull)                              \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// reinforcementApplicable and reinforcementCount are independent NotNull columns: a task with the
// flag false still needs a count, and nothing in the declaration ties the two values together.
#define KORUMBELA_TASK_TABLE(T) T(TaskTable, "task_table", RowidTable, WithCompanion, KORUMBELA_TASK_TABLE_COLUMNS)

KORUMBELA_TASK_TABLE(KORUMBELA_TABLE)
