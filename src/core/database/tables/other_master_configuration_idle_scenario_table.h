/*
 * Declares the idle prompt settings of a lesson from one column list, which KORUMBELA_TABLE turns
 * into OtherMasterConfigurationIdleScenarioTable.
 */
#pragma once

#include "core/database/generated_table.h"

// How long a lesson waits for a key before it prompts, and how often.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_IDLE_SCENARIO_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                 \
    C(tickerSound, "ticker_sound", Text, NotNull)                           \
    C(repeatInterval, "repeat_interval", Text, NotNull)                     \
    C(repetitionCount, "repetition_count", Text, NotNull)                   \
    C(createdAt, "created_at", Text, NotNull)                               \
    C(updatedAt, "updated_at", Text, NotNull)                               \
    C(configurationId, "configuration_id", Text, NotNull)                   \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// repeatInterval and repetitionCount are text and the schema names no unit for the interval, so a
// reader has to parse them and know the unit from elsewhere. Neither Text nor NotNull stops an
// empty or non-numeric value.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_IDLE_SCENARIO_TABLE(T) T(OtherMasterConfigurationIdleScenarioTable, "other_master_configuration_idle_scenario_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_IDLE_SCENARIO_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_CONFIGURATION_IDLE_SCENARIO_TABLE(KORUMBELA_TABLE)
