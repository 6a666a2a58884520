#pragma once

#include "core/database/generated_table.h"

// The lesson type of a sub-lesson; its name is the route of the lesson screen.
#define KORUMBELA_LESSON_TYPE_TABLE_COLUMNS(C)               \
    C(serverId, "server_id", Text, NotNull)                  \
    C(name, "name", Text, NotNull)                           \
    C(createdAt, "created_at", Text, NotNull)                \
    C(updatedAt, "updated_at", Text, NotNull)                \
    C(courseLanguageId, "course_language_id", Text, NotNull)

#define KORUMBELA_LESSON_TYPE_TABLE(T) T(LessonTypeTable, "lesson_type_table", RowidTable, WithCompanion, KORUMBELA_LESSON_TYPE_TABLE_COLUMNS)

KORUMBELA_LESSON_TYPE_TABLE(KORUMBELA_TABLE)
