/*
 * Lists the columns of a table of named groups, each tied to its category by the text in
 * messageCategoryId.
 */
#pragma once

#include "core/database/generated_table.h"

// The message groups of a message category.
#define KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                       \
    C(name, "name", Text, NotNull)                                                \
    C(createdAt, "created_at", Text, NotNull)                                     \
    C(updatedAt, "updated_at", Text, NotNull)                                     \
    C(messageCategoryId, "message_category_id", Text, NotNull)                    \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// Each column has two names: renaming messageCategoryId touches the C++ code that uses it, while
// renaming "message_category_id" changes the column itself, which a database already on disk would
// not have.
#define KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_TABLE(T) T(OtherMasterMessageCategoriesMessageGroupsTable, "other_master_message_categories_message_groups_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_TABLE(KORUMBELA_TABLE)
