/*
 * Lists the columns of a table whose rows get their own integer key, since sublesson_id is not
 * declared unique and may occur in several rows. The two update times, server and local, are the
 * only columns that may be null. Speed, accuracy and score are required, so a row without a result
 * still needs numbers there, such as 0.0.
 */
#pragma once

#include "core/database/generated_table.h"

// The learner's progress: rows per sub-lesson taken up, with status, times and test results.
#define KORUMBELA_USER_PROGRESS_TABLE_COLUMNS(C)                          \
    C(id, "id", Integer, AutoIncrementKey)                                \
    C(lesson_id, "lesson_id", Text, NotNull)                              \
    C(lesson_name, "lesson_name", Text, NotNull)                          \
    C(language, "language", Text, NotNull)                                \
    C(status, "status", Text, NotNull)                                    \
    C(sublesson_id, "sublesson_id", Text, NotNull)                        \
    C(lesson_completed, "lesson_completed", Integer, NotNull)             \
    C(last_update_at_server, "last_update_at_server", DateTime, Nullable) \
    C(last_update_at_local, "last_update_at_local", DateTime, Nullable)   \
    C(speed, "speed", Real, NotNull)                                      \
    C(accuracy, "accuracy", Real, NotNull)                                \
    C(score, "score", Real, NotNull)

// IdTable goes with the AutoIncrementKey entry in the list; the tables without such an entry use
// RowidTable.
#define KORUMBELA_USER_PROGRESS_TABLE(T) T(UserProgressTable, "user_progress_table", IdTable, WithCompanion, KORUMBELA_USER_PROGRESS_TABLE_COLUMNS)

KORUMBELA_USER_PROGRESS_TABLE(KORUMBELA_TABLE)
