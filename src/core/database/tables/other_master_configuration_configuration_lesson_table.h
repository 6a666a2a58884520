/*
 * Declares the lesson settings table from a single column list, with both counts kept as required
 * text next to the id of their configuration.
 */
#pragma once

#include "core/database/generated_table.h"

// The lesson settings of a course language: spell-out and reinforcement counts.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_LESSON_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                        \
    C(spellOutCount, "spell_out_count", Text, NotNull)                             \
    C(reinforcementCount, "reinforcement_count", Text, NotNull)                    \
    C(configurationId, "configuration_id", Text, NotNull)                          \
    C(createdAt, "created_at", Text, NotNull)                                      \
    C(updatedAt, "updated_at", Text, NotNull)                                      \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// spellOutCount and reinforcementCount arrive as strings, so a reader has to parse them and decide
// what to do with text that is not a number; NotNull rules out null but not an empty string.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_LESSON_TABLE(T) T(OtherMasterConfigurationConfigurationLessonTable, "other_master_configuration_configuration_lesson_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_LESSON_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_LESSON_TABLE(KORUMBELA_TABLE)
