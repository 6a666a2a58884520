/*
 * Declares a linking record: it holds no grade values itself, only its own id, two timestamps and
 * the ids of its evaluation and course language.
 */
#pragma once

#include "core/database/generated_table.h"

// The certificate grade record of an evaluation; nothing reads it.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                                \
    C(createdAt, "created_at", Text, NotNull)                                              \
    C(updatedAt, "updated_at", Text, NotNull)                                              \
    C(evaluationId, "evaluation_id", Text, NotNull)                                        \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// The SQL name has to stay in step with databases already created; changing the string here points
// the type at a different table.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_TABLE(T) T(OtherMasterConfigurationEvaluationCertificateGradeTable, "other_master_configuration_evaluation_certificate_grade_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_TABLE(KORUMBELA_TABLE)
