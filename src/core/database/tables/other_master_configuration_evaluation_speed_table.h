/*
 * Declares the speed settings of an evaluation from one macro list, with the three slabs and the
 * passing percentage as required text.
 */
#pragma once

#include "core/database/generated_table.h"

// The speed slabs of an evaluation; nothing reads them.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_SPEED_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                    \
    C(lowerLevelSlab, "lower_level_slab", Text, NotNull)                       \
    C(middleLevelSlab, "middle_level_slab", Text, NotNull)                     \
    C(highLevelSlab, "high_level_slab", Text, NotNull)                         \
    C(testPassingPercentage, "test_passing_percentage", Text, NotNull)         \
    C(createdAt, "created_at", Text, NotNull)                                  \
    C(updatedAt, "updated_at", Text, NotNull)                                  \
    C(evaluationId, "evaluation_id", Text, NotNull)                            \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// Text compares character by character, so a query that orders or compares slabs needs a cast:
// "100" counts as less than "20".
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_SPEED_TABLE(T) T(OtherMasterConfigurationEvaluationSpeedTable, "other_master_configuration_evaluation_speed_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_SPEED_TABLE_COLUMNS)

// evaluationId ties a row to its evaluation by value only; the list declares no foreign key.
KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_SPEED_TABLE(KORUMBELA_TABLE)
