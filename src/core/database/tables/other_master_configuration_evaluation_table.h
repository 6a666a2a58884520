/*
 * Declares a record that carries no settings of its own and links a configuration to the tables
 * that hold an evaluationId.
 */
#pragma once

#include "core/database/generated_table.h"

// The evaluation record of a course language; nothing reads it.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                              \
    C(createdAt, "created_at", Text, NotNull)                            \
    C(updatedAt, "updated_at", Text, NotNull)                            \
    C(configurationId, "configuration_id", Text, NotNull)                \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// configurationId is NotNull, so a row cannot be stored without naming a configuration, though the
// list does not check that it exists.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_TABLE(T) T(OtherMasterConfigurationEvaluationTable, "other_master_configuration_evaluation_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_TABLE(KORUMBELA_TABLE)
