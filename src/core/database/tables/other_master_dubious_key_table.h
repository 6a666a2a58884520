/*
 * Declares the dubious key record, which names a key, a character and a language and leaves the
 * possible keyboard rows to OtherMasterDubiousKeyRowTable.
 */
#pragma once

#include "core/database/generated_table.h"

// The keys whose keyboard row differs between keyboards; written and wiped, never read.
#define KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_TABLE_COLUMNS(C)  \
    C(serverId, "server_id", Text, NotNull)                  \
    C(keyName, "key_name", Text, NotNull)                    \
    C(createdAt, "created_at", Text, NotNull)                \
    C(updatedAt, "updated_at", Text, NotNull)                \
    C(characterId, "character_id", Text, NotNull)            \
    C(languageId, "language_id", Text, NotNull)              \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// Rows in that table carry a dubiousKeyId, so replacing these keys without their rows can leave
// ids that match nothing.
#define KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_TABLE(T) T(OtherMasterDubiousKeyTable, "other_master_dubious_key_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_TABLE(KORUMBELA_TABLE)
