/*
 * Describes a lesson row once as a macro list and turns it into LessonTable through
 * KORUMBELA_TABLE; number and weightage are Integer, practiceOnly is Boolean and the rest is text.
 */
#pragma once

#include "core/database/generated_table.h"

// One row per lesson of a course language. weightage and lesson_type_name came with schema version 2.
#define KORUMBELA_LESSON_TABLE_COLUMNS(C)                      \
    C(serverId, "server_id", Text, NotNull)                    \
    C(number, "number", Integer, NotNull)                      \
    C(name, "name", Text, NotNull)                             \
    C(createdAt, "created_at", Text, NotNull)                  \
    C(updatedAt, "updated_at", Text, NotNull)                  \
    C(infoQuitting, "info_quitting", Text, NotNull)            \
    C(infoSuccess, "info_success", Text, NotNull)              \
    C(nameAudio, "name_audio", Text, NotNull)                  \
    C(infoQuittingAudio, "info_quitting_audio", Text, NotNull) \
    C(infoSuccessAudio, "info_success_audio", Text, NotNull)   \
    C(practiceOnly, "practice_only", Boolean, NotNull)         \
    C(courseLanguageId, "course_language_id", Text, NotNull)   \
    C(lesson_type_name, "lesson_type_name", Text, NotNull)     \
    C(weightage, "weightage", Integer, NotNull)

// Both columns of schema version 2 are NotNull, so an upgrade that keeps existing rows has to give
// them a value for lesson_type_name and weightage.
#define KORUMBELA_LESSON_TABLE(T) T(LessonTable, "lesson_table", RowidTable, WithCompanion, KORUMBELA_LESSON_TABLE_COLUMNS)

// Both macros above must be defined before this line, which expands them.
KORUMBELA_LESSON_TABLE(KORUMBELA_TABLE)
