/*
 * Declares the possible rows of a dubious key, with dubiousKeyId and characterId as text links
 * beside the hand and finger details.
 */
#pragma once

#include "core/database/generated_table.h"

// The keyboard rows a dubious key may lie on; written and wiped, never read.
#define KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                     \
    C(rowName, "row_name", Text, NotNull)                       \
    C(hand, "hand", Text, NotNull)                              \
    C(finger, "finger", Text, NotNull)                          \
    C(createdAt, "created_at", Text, NotNull)                   \
    C(updatedAt, "updated_at", Text, NotNull)                   \
    C(characterId, "character_id", Text, NotNull)               \
    C(dubiousKeyId, "dubious_key_id", Text, NotNull)            \
    C(languageId, "language_id", Text, NotNull)                 \
    C(fingerPosition, "finger_position", Text, NotNull)         \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// The same key can have several rows here, since nothing in the list marks dubiousKeyId as unique;
// a lookup by that id has to expect more than one result.
#define KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_TABLE(T) T(OtherMasterDubiousKeyRowTable, "other_master_dubious_key_row_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_TABLE(KORUMBELA_TABLE)
