/*
 * Opens the local database from several starting states and checks, through SQLite's own query
 * plans, that a lesson's two reads use the expected indexes while stored rows stay put. Each case
 * prepares a file under its own fake platform, lets a HomeRemoteDatasource open it, then asks for
 * the plans through a separate SqliteFile on the same path. The fake platform has to exist first,
 * because the path comes from Platform::current().
 */
#include "home/data/datasource/remote_datasource.h"

#include "core/database/sqlite_file.h"
#include "support/fakes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The path is worked out anew on each call, so it follows the FakePlatform of the running case.
QString databasePath()
{
    return QDir(Platform::current().folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
}

QString fixture(const QString& name)
{
    return QStringLiteral(KORUMBELA_FIXTURES_DIR) + u'/' + name;
}

// What SQLite does for the lesson's two reads.
QStringList lessonReadPlans(SqliteFile& file)
{
    QStringList plans;
    for (const QString& read : {QStringLiteral("SELECT * FROM task_table WHERE sub_lesson_id = ? AND course_language_id = ?"),
             QStringLiteral("SELECT * FROM sub_task_table WHERE task_id = ? AND course_language_id = ?")}) {
        // EXPLAIN QUERY PLAN describes the read without running it; column 3 of its rows is the
        // readable detail, such as "SEARCH ... USING INDEX ...".
        for (const QVariantList& row : file.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + read, {QStringLiteral("7"), QStringLiteral("MR")}))
            plans.append(row.value(3).toString());
    }
    return plans;
}

enum class Before { nothing, version2WithoutIndexes, version1, indexNameTaken };

} // namespace

TEST(LessonReadIndexes, EveryFileAtThisVersionGetsThemAndKeepsItsRows)
{
    const struct {
        const char* what;
        Before before;
        QStringList plans;
        // A negative count means the number of rows is not checked, as for the version-1 fixture.
        qsizetype taskRows;
    } cases[] = {
        {"a new file", Before::nothing,
            {QStringLiteral("SEARCH task_table USING INDEX task_table_sub_lesson_id (sub_lesson_id=?)"),
                QStringLiteral("SEARCH sub_task_table USING INDEX sub_task_table_task_id (task_id=?)")},
            0},
        {"a version-2 file made without them", Before::version2WithoutIndexes,
            {QStringLiteral("SEARCH task_table USING INDEX task_table_sub_lesson_id (sub_lesson_id=?)"),
                QStringLiteral("SEARCH sub_task_table USING INDEX sub_task_table_task_id (task_id=?)")},
            1},
        {"a version-1 file", Before::version1,
            {QStringLiteral("SEARCH task_table USING INDEX task_table_sub_lesson_id (sub_lesson_id=?)"),
                QStringLiteral("SEARCH sub_task_table USING INDEX sub_task_table_task_id (task_id=?)")},
            -1},
        // A name taken by a table: that index is not made, the file is still read.
        {"a file where one index name is taken", Before::indexNameTaken,
            {QStringLiteral("SEARCH task_table USING INDEX task_table_sub_lesson_id (sub_lesson_id=?)"),
                QStringLiteral("SCAN sub_task_table")},
            1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform platform;
        LogCapture log;
        if (c.before == Before::version1) {
            SqliteFile file(databasePath());
            file.runScriptFile(fixture(QStringLiteral("database_v1.sql")));
        } else if (c.before != Before::nothing) {
            {
                // The inner block ends this datasource's life before the file is altered below
                // through another connection.
                HomeRemoteDatasource made;
                made.insert(made.taskTable(), TaskTableCompanion {.serverId = QStringLiteral("31"),
                    .subLessonId = QStringLiteral("7"), .number = 1, .reinforcementApplicable = false,
                    .reinforcementCount = 0, .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
                    .instruction = QStringLiteral("Type"), .preloadedText = QString(),
                    .instructionAudio = QStringLiteral("null"), .preloadedTextAudio = QStringLiteral("null"),
                    .languageId = QStringLiteral("1"), .courseLanguageId = QStringLiteral("MR")});
            }
            SqliteFile file(databasePath());
            // Dropping an index leaves the file's user version at 2, so the file looks up to date
            // and no version step would bring the indexes back.
            file.exec(QStringLiteral("DROP INDEX task_table_sub_lesson_id"));
            file.exec(QStringLiteral("DROP INDEX sub_task_table_task_id"));
            // SQLite keeps tables and indexes in one namespace, so this table blocks the index of
            // the same name and the second read becomes a SCAN.
            if (c.before == Before::indexNameTaken)
                file.exec(QStringLiteral("CREATE TABLE sub_task_table_task_id (x)"));
        }

        HomeRemoteDatasource db;
        const std::vector<TaskTableData> tasks = db.select(db.taskTable());
        if (c.taskRows >= 0) {
            EXPECT_EQ(qsizetype(tasks.size()), c.taskRows);
        }
        EXPECT_EQ(db.userVersion(), 2);
        SqliteFile file(databasePath());
        EXPECT_EQ(lessonReadPlans(file), c.plans);
        // Comparing with the condition checks both ways: the line must appear when the name is
        // taken and be absent otherwise.
        EXPECT_EQ(log.hasLineStartingWith(QStringLiteral("The index of sub_task_table.task_id could not be made: ")),
            c.before == Before::indexNameTaken);
    }
}
