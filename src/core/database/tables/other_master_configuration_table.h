/*
 * Declares the configuration root that the feedback, idle, lesson and evaluation tables name in
 * their configurationId, mixing required text columns with nullable settings.
 */
#pragma once

#include "core/database/generated_table.h"

// The root configuration record of a course language. The 15 nullable columns came with schema version
// 2.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_TABLE_COLUMNS(C)    \
    C(serverId, "server_id", Text, NotNull)                      \
    C(createdAt, "created_at", Text, NotNull)                    \
    C(updatedAt, "updated_at", Text, NotNull)                    \
    C(commonTestImage, "common_test_image", Text, NotNull)       \
    C(courseLanguageId, "course_language_id", Text, NotNull)     \
    C(lesson_locked, "lesson_locked", Boolean, Nullable)         \
    C(mr_first_test, "mr_first_test", Integer, Nullable)         \
    C(en_first_test, "en_first_test", Integer, Nullable)         \
    C(en_mr_first_test, "en_mr_first_test", Integer, Nullable)   \
    C(hi_first_test, "hi_first_test", Integer, Nullable)         \
    C(mr_master_test, "mr_master_test", Integer, Nullable)       \
    C(en_master_test, "en_master_test", Integer, Nullable)       \
    C(en_mr_master_test, "en_mr_master_test", Integer, Nullable) \
    C(hi_master_test, "hi_master_test", Integer, Nullable)       \
    C(de_first_test, "de_first_test", Integer, Nullable)         \
    C(de_master_test, "de_master_test", Integer, Nullable)       \
    C(en_hi_first_test, "en_hi_first_test", Integer, Nullable)   \
    C(en_hi_master_test, "en_hi_master_test", Integer, Nullable) \
    C(en_kn_first_test, "en_kn_first_test", Integer, Nullable)   \
    C(en_kn_master_test, "en_kn_master_test", Integer, Nullable)

// A nullable column can be added to a filled table without a value for the old rows, so rows
// stored before schema version 2 may hold null in lesson_locked and the test columns. A reader has
// to tell null apart from false or 0.
#define KORUMBELA_OTHER_MASTER_CONFIGURATION_TABLE(T) T(OtherMasterConfigurationTable, "other_master_configuration_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CONFIGURATION_TABLE_COLUMNS)

// The nullable fields use their snake_case column names in C++ too, so both names are the same,
// unlike commonTestImage and "common_test_image".
KORUMBELA_OTHER_MASTER_CONFIGURATION_TABLE(KORUMBELA_TABLE)
