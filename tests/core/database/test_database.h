/*
 * Gives tests a concrete db::GeneratedDatabase whose tables are members built on the database
 * itself and listed again as its schema. TempDatabase puts one in a temporary folder, and its path
 * lets a second TestDatabase open the same file. The builder functions return filled rows, so a
 * test names only the values it cares about.
 */
#pragma once

// A small database over a few of the program's tables, in a file of the test's own.

#include "core/database/generated_database.h"
#include "core/database/tables/character_type_table.h"
#include "core/database/tables/lesson_table.h"
#include "core/database/tables/other_master_configuration_evaluation_certificate_grade_accuracy_grade_table.h"
#include "core/database/tables/other_master_configuration_table.h"
#include "core/database/tables/reinforcement_table.h"
#include "core/database/tables/sub_lesson_table.h"
#include "core/database/tables/sub_task_table.h"
#include "core/database/tables/task_table.h"
#include "core/database/tables/user_progress_table.h"
#include "core/database/tables/user_table.h"

#include <QDir>
#include <QTemporaryDir>

class TestDatabase final : public db::GeneratedDatabase {
public:
    // The lambda keeps its own copy of path, so the connection can ask for it after the argument
    // has gone.
    explicit TestDatabase(const QString& path)
        : GeneratedDatabase(std::make_unique<db::DatabaseConnection>([path] { return path; }))
        , users(*this)
        , lessons(*this)
        , characterTypes(*this)
        , reinforcements(*this)
        , subLessons(*this)
        , subTasks(*this)
        , tasks(*this)
        , accuracyGrades(*this)
        , configurations(*this)
        , progress(*this)
    {
    }

    int schemaVersion() const override { return 1; }
    db::MigrationStrategy migration() override { return {}; }
    std::vector<const db::TableInfo*> allSchemaEntities() override
    {
        // A table added as a member must be added here too, or it is missing from the schema
        // entities. The pointers lead into this object and are good only while it lives.
        return {&users, &lessons, &characterTypes, &reinforcements, &subLessons, &subTasks, &tasks, &accuracyGrades,
            &configurations, &progress};
    }

    UserTableTable users;
    LessonTableTable lessons;
    CharacterTypeTableTable characterTypes;
    ReinforcementTableTable reinforcements;
    SubLessonTableTable subLessons;
    SubTaskTableTable subTasks;
    TaskTableTable tasks;
    OtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTableTable accuracyGrades;
    OtherMasterConfigurationTableTable configurations;
    UserProgressTableTable progress;
};

// A test database in a fresh temporary folder.
struct TempDatabase {
    // The order of the members matters: path is made from dir, and db from path. Destruction runs
    // backwards, so the database goes before its folder is deleted.
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath(QStringLiteral("test.db"));
    TestDatabase db {path};
};

inline LessonTableCompanion lessonCompanion(const QString& serverId, qint64 number, bool practiceOnly = false)
{
    // The id also forms the name: "1" gives "Lesson 1". The "null" values are text of four
    // letters, not SQL NULL. Designated initializers must stay in the order in which the fields
    // are declared.
    return LessonTableCompanion {
        .serverId = serverId,
        .number = number,
        .name = QStringLiteral("Lesson ") + serverId,
        .createdAt = QStringLiteral("null"),
        .updatedAt = QStringLiteral("null"),
        .infoQuitting = QStringLiteral("Bye"),
        .infoSuccess = QStringLiteral("Well done"),
        .nameAudio = QStringLiteral("name.mp3"),
        .infoQuittingAudio = QStringLiteral("null"),
        .infoSuccessAudio = QStringLiteral("null"),
        .practiceOnly = practiceOnly,
        .courseLanguageId = QStringLiteral("MR"),
        .lesson_type_name = QStringLiteral("WORD"),
        .weightage = 0,
    };
}

inline UserProgressTableCompanion progressCompanion(const QString& sublessonId)
{
    // Rows from two calls differ in sublesson_id alone; both belong to lesson "11" in "mr".
    return UserProgressTableCompanion {
        .lesson_id = QStringLiteral("11"),
        .lesson_name = QStringLiteral("Home row"),
        .language = QStringLiteral("mr"),
        .status = QStringLiteral("in_progress"),
        .sublesson_id = sublessonId,
        .lesson_completed = 0,
        .speed = 0.0,
        .accuracy = 0.0,
        .score = 0.0,
    };
}
