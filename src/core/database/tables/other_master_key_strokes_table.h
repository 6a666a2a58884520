/*
 * Declares the help entries from one column list, pairing key and description with an audio value
 * each, while purpose has none.
 */
#pragma once

#include "core/database/generated_table.h"

// The entries of the help-keys screen.
#define KORUMBELA_OTHER_MASTER_KEY_STROKES_TABLE_COLUMNS(C)  \
    C(serverId, "server_id", Text, NotNull)                  \
    C(createdAt, "created_at", Text, NotNull)                \
    C(updatedAt, "updated_at", Text, NotNull)                \
    C(languageId, "language_id", Text, NotNull)              \
    C(key, "key", Text, NotNull)                             \
    C(purpose, "purpose", Text, NotNull)                     \
    C(description, "description", Text, NotNull)             \
    C(keyAudio, "key_audio", Text, NotNull)                  \
    C(descriptionAudio, "description_audio", Text, NotNull)  \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// KEY is also a keyword in SQL, so quoting this column in hand-written statements avoids a clash.
#define KORUMBELA_OTHER_MASTER_KEY_STROKES_TABLE(T) T(OtherMasterKeyStrokesTable, "other_master_key_strokes_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_KEY_STROKES_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_KEY_STROKES_TABLE(KORUMBELA_TABLE)
