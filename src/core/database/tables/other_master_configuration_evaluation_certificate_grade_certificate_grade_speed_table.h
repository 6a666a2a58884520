/*
 * Declares the innermost table of the chain from configuration through evaluation and certificate
 * grade to speed grade, in which each record below the configuration carries the id of the one
 * above it as text.
 */
#pragma once

#include "core/database/generated_table.h"

// The speed grade of a certificate grade; the fields a, b and c are the columns A, B and C.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_CERTIFICATE_GRADE_SPEED_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                                                                        \
    C(a, "A", Text, NotNull)                                                                                       \
    C(b, "B", Text, NotNull)                                                                                       \
    C(c, "C", Text, NotNull)                                                                                       \
    C(createdAt, "created_at", Text, NotNull)                                                                      \
    C(updatedAt, "updated_at", Text, NotNull)                                                                      \
    C(certificateGradeId, "certificate_grade_id", Text, NotNull)                                                   \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// The first argument of a column entry is the C++ name and the second the SQL name. They differ in
// case here, a against "A", so code uses the small letter while the schema holds the capital.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_CERTIFICATE_GRADE_SPEED_TABLE(T) T(OtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable, "other_master_configuration_evaluation_certificate_grade_certificate_grade_speed_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_CERTIFICATE_GRADE_SPEED_TABLE_COLUMNS)

// The list has no evaluationId, so getting from a speed grade to its evaluation takes a step
// through OtherMasterConfigurationEvaluationCertificateGradeTable.
KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_CERTIFICATE_GRADE_SPEED_TABLE(KORUMBELA_TABLE)
