/*
 * Describes the table as one macro list, so names, types and constraints are written once and each
 * expansion works from the same text. A row holds its instruction and the matching audio reference
 * side by side, both as Text. No entry is marked as a key, and messageGroupId is plain text, so
 * the code that fills the table has to keep it equal to the id of a group.
 */
#pragma once

#include "core/database/generated_table.h"

// One feedback message with its recording, in a message group.
#define KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_MESSAGE_DETAILS_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                                       \
    C(createdAt, "created_at", Text, NotNull)                                                     \
    C(updatedAt, "updated_at", Text, NotNull)                                                     \
    C(messageGroupId, "message_group_id", Text, NotNull)                                          \
    C(languageId, "language_id", Text, NotNull)                                                   \
    C(instruction, "instruction", Text, NotNull)                                                  \
    C(instructionAudio, "instruction_audio", Text, NotNull)                                       \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// The column list is passed by name, without parentheses, so it is not expanded here; the macro
// given as T applies it to a C of its own.
#define KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_MESSAGE_DETAILS_TABLE(T) T(OtherMasterMessageCategoriesMessageGroupsMessageDetailsTable, "other_master_message_categories_message_groups_message_details_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_MESSAGE_DETAILS_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_MESSAGE_DETAILS_TABLE(KORUMBELA_TABLE)
