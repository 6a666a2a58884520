/*
 * Lists the columns of a table that maps an intent to a sound file, with a purpose and a
 * description beside it; all of them are text, including number.
 */
#pragma once

#include "core/database/generated_table.h"

// Named occasions (intents) and the sound file each plays.
#define KORUMBELA_OTHER_MASTER_SOUND_CONFIGURATION_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                         \
    C(number, "number", Text, NotNull)                              \
    C(intent, "intent", Text, NotNull)                              \
    C(createdAt, "created_at", Text, NotNull)                       \
    C(updatedAt, "updated_at", Text, NotNull)                       \
    C(purpose, "purpose", Text, NotNull)                            \
    C(description, "description", Text, NotNull)                    \
    C(sound_file, "sound_file", Text, NotNull)                      \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// Because number is Text, sorting on it compares characters: "10" comes before "2". The member
// sound_file is spelled like its column, unlike courseLanguageId, so code using the row must write
// it with the underscore.
#define KORUMBELA_OTHER_MASTER_SOUND_CONFIGURATION_TABLE(T) T(OtherMasterSoundConfigurationTable, "other_master_sound_configuration_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_SOUND_CONFIGURATION_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_SOUND_CONFIGURATION_TABLE(KORUMBELA_TABLE)
