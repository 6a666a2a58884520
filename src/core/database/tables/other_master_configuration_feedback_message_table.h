/*
 * Declares the feedback thresholds of a configuration as a macro list that KORUMBELA_TABLE expands
 * into the table type, with the thresholds and the timer stored as text.
 */
#pragma once

#include "core/database/generated_table.h"

// After how many wrong answers a lesson speaks the key's position or asks for human help.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_FEEDBACK_MESSAGE_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                    \
    C(positionGuidance, "position_guidance", Text, NotNull)                    \
    C(humanHelp, "human_help", Text, NotNull)                                  \
    C(longKeyPressTimer, "long_key_press_timer", Text, NotNull)                \
    C(createdAt, "created_at", Text, NotNull)                                  \
    C(updatedAt, "updated_at", Text, NotNull)                                  \
    C(configurationId, "configuration_id", Text, NotNull)                      \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// positionGuidance and humanHelp are measured against a count of wrong answers, so their text has
// to become a number first; as strings, "10" would come before "3".
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_FEEDBACK_MESSAGE_TABLE(T) T(OtherMasterConfigurationFeedbackMessageTable, "other_master_configuration_feedback_message_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_FEEDBACK_MESSAGE_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_CONFIGURATION_FEEDBACK_MESSAGE_TABLE(KORUMBELA_TABLE)
