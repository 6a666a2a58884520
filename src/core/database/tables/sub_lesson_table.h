/*
 * Lists the columns of a table in which a sub-lesson points to its lesson and its lesson type by
 * text ids. Its four texts (title, instruction, success and quitting information) each have an
 * audio column of the same name, so a change to one set usually concerns the other. All columns
 * are required, so a sub-lesson without a recording still needs some text there, such as an empty
 * string.
 */
#pragma once

#include "core/database/generated_table.h"

// One row per sub-lesson; the sub-lessons of a lesson are read in stored (rowid) order.
#define KORUMBELA_SUB_LESSON_TABLE_COLUMNS(C)                  \
    C(serverId, "server_id", Text, NotNull)                    \
    C(lessonId, "lesson_id", Text, NotNull)                    \
    C(lessonTypeId, "lesson_type_id", Text, NotNull)           \
    C(number, "number", Integer, NotNull)                      \
    C(createdAt, "created_at", Text, NotNull)                  \
    C(updatedAt, "updated_at", Text, NotNull)                  \
    C(title, "title", Text, NotNull)                           \
    C(instruction, "instruction", Text, NotNull)               \
    C(infoSuccess, "info_success", Text, NotNull)              \
    C(infoQuitting, "info_quitting", Text, NotNull)            \
    C(titleAudio, "title_audio", Text, NotNull)                \
    C(instructionAudio, "instruction_audio", Text, NotNull)    \
    C(infoSuccessAudio, "info_success_audio", Text, NotNull)   \
    C(infoQuittingAudio, "info_quitting_audio", Text, NotNull) \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// number is an Integer but carries no key or uniqueness here, so two sub-lessons of one lesson may
// hold the same number.
#define KORUMBELA_SUB_LESSON_TABLE(T) T(SubLessonTable, "sub_lesson_table", RowidTable, WithCompanion, KORUMBELA_SUB_LESSON_TABLE_COLUMNS)

KORUMBELA_SUB_LESSON_TABLE(KORUMBELA_TABLE)
