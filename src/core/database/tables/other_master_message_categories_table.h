/*
 * Lists the columns of a table of named categories, where languageId and courseLanguageId are
 * separate values that a row must both supply.
 */
#pragma once

#include "core/database/generated_table.h"

// The categories of the feedback messages.
#define KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                        \
    C(name, "name", Text, NotNull)                                 \
    C(createdAt, "created_at", Text, NotNull)                      \
    C(updatedAt, "updated_at", Text, NotNull)                      \
    C(languageId, "language_id", Text, NotNull)                    \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// RowidTable goes with a list that has no AutoIncrementKey entry; serverId is ordinary NotNull
// text, so nothing declared here makes it unique.
#define KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_TABLE(T) T(OtherMasterMessageCategoriesTable, "other_master_message_categories_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_TABLE(KORUMBELA_TABLE)
