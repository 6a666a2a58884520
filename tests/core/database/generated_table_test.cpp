/*
 * Checks how the table descriptions carry values between C++ and SQLite: column definitions, row
 * readers, integrity reports, companions, and the JSON and text forms of rows. A companion is
 * validated and turned into columns by SQL name, while rows read back expose C++ field names, and
 * the two names can differ. Tests that need a stored row go through insert and select; those about
 * the reader alone feed it rows made from literals. Three states of a value run through the whole:
 * absent, present NULL and present with a value.
 */
#include "core/database/test_database.h"

#include <gtest/gtest.h>

#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Gives the C++ names in the order of columns(), which is not the same as the SQL names: the field
// theme, for example, belongs to the column user_theme.
QStringList fieldNames(const db::TableInfo& table)
{
    QStringList names;
    for (const db::GeneratedColumn* column : table.columns())
        names.append(column->fieldName());
    return names;
}

// A SELECT of literal values labelled by the table's SQL column names, with one column replaced.
QString literalRow(const db::TableInfo& table, const QString& replacedColumn, const QString& replacement)
{
    // For lesson_table with practice_only replaced by 2 the result is SELECT 'x' AS "server_id", 1
    // AS "number" and so on, with 2 AS "practice_only". An empty replacedColumn matches no column
    // and leaves the row complete.
    QStringList items;
    for (const db::GeneratedColumn* column : table.columns()) {
        // Only text needs a quoted literal; 1 serves for integers, flags, date-times and doubles
        // alike.
        QString value = column->type() == db::ColumnType::Text ? QStringLiteral("'x'") : QStringLiteral("1");
        if (column->name() == replacedColumn)
            value = replacement;
        items.append(value + QStringLiteral(" AS \"") + column->name() + u'"');
    }
    // With no FROM the query gives exactly one row, and no NOT NULL or CHECK of the real table
    // applies. That is how the reader can be shown values the table would refuse.
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
}

} // namespace

TEST(GeneratedTable, ColumnDescriptionsAreMadeOnceAndDescribeTheirColumn)
{
    TempDatabase temp;
    const LessonTableTable& lessons = temp.db.lessons;
    // Addresses are compared, not contents: a second call must give the same object, since
    // columns() and primaryKey() hand out pointers that the tests below compare with the
    // accessors.
    EXPECT_EQ(&lessons.serverId(), &lessons.serverId());
    // A column added to or taken from the lesson table changes this number, and the field lists
    // further down with it.
    EXPECT_EQ(lessons.columns().size(), 14u);
    EXPECT_EQ(lessons.columns().front(), &lessons.serverId());
    EXPECT_EQ(lessons.columns().back(), &lessons.weightage());
    // No alias was given, so both names are the same.
    EXPECT_EQ(lessons.aliasedName(), QStringLiteral("lesson_table"));
    EXPECT_EQ(lessons.actualTableName(), QStringLiteral("lesson_table"));
    EXPECT_EQ(lessons.practiceOnly().tableName(), QStringLiteral("lesson_table"));

    // Lessons declare no key of their own and rely on SQLite's hidden rowid; progress and users
    // have a one-column key, their id.
    EXPECT_TRUE(lessons.primaryKey().empty());
    ASSERT_EQ(temp.db.progress.primaryKey().size(), 1u);
    EXPECT_EQ(temp.db.progress.primaryKey().front(), &temp.db.progress.id());
    ASSERT_EQ(temp.db.users.primaryKey().size(), 1u);
    EXPECT_TRUE(temp.db.users.id().isAutoIncrementKey());
}

TEST(GeneratedTable, ColumnDefinitionsFollowTheirType)
{
    TempDatabase temp;
    auto& d = temp.db;
    // The quoted name is the SQL one, so theme appears as user_theme and a as A. A flag is an
    // INTEGER with a CHECK for 0 and 1, a date-time an INTEGER and a double a REAL. A nullable
    // flag keeps its CHECK and still takes NULL, because NULL IN (0, 1) is NULL and SQLite fails a
    // CHECK only when it is false.
    const std::vector<std::pair<const db::GeneratedColumn*, QString>> cases {
        {&d.lessons.serverId(), QStringLiteral("\"server_id\" TEXT NOT NULL")},
        {&d.lessons.number(), QStringLiteral("\"number\" INTEGER NOT NULL")},
        {&d.lessons.practiceOnly(), QStringLiteral("\"practice_only\" INTEGER NOT NULL CHECK (\"practice_only\" IN (0, 1))")},
        {&d.tasks.reinforcementApplicable(),
            QStringLiteral("\"reinforcement_applicable\" INTEGER NOT NULL CHECK (\"reinforcement_applicable\" IN (0, 1))")},
        {&d.configurations.lesson_locked(), QStringLiteral("\"lesson_locked\" INTEGER NULL CHECK (\"lesson_locked\" IN (0, 1))")},
        {&d.configurations.mr_first_test(), QStringLiteral("\"mr_first_test\" INTEGER NULL")},
        {&d.progress.id(), QStringLiteral("\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT")},
        {&d.progress.last_update_at_local(), QStringLiteral("\"last_update_at_local\" INTEGER NULL")},
        {&d.progress.speed(), QStringLiteral("\"speed\" REAL NOT NULL")},
        {&d.users.theme(), QStringLiteral("\"user_theme\" TEXT NOT NULL")},
        {&d.accuracyGrades.a(), QStringLiteral("\"A\" TEXT NOT NULL")},
    };
    for (const auto& [column, definition] : cases)
        EXPECT_EQ(column->definition(), definition) << column->fieldName().toStdString();

    // The column definitions above are joined in declaration order. The key is declared within the
    // id column, as AUTOINCREMENT requires, so no PRIMARY KEY clause follows at the end. IF NOT
    // EXISTS lets the statement run again on a file that has the table.
    EXPECT_EQ(d.progress.createTableStatement(),
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"user_progress_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                       "\"lesson_id\" TEXT NOT NULL, \"lesson_name\" TEXT NOT NULL, \"language\" TEXT NOT NULL, "
                       "\"status\" TEXT NOT NULL, \"sublesson_id\" TEXT NOT NULL, \"lesson_completed\" INTEGER NOT NULL, "
                       "\"last_update_at_server\" INTEGER NULL, \"last_update_at_local\" INTEGER NULL, "
                       "\"speed\" REAL NOT NULL, \"accuracy\" REAL NOT NULL, \"score\" REAL NOT NULL);"));
    // A nullable column can be added without a default: rows already stored read NULL there.
    EXPECT_EQ(d.configurations.addColumnStatement(d.configurations.lesson_locked()),
        QStringLiteral("ALTER TABLE \"other_master_configuration_table\" ADD COLUMN \"lesson_locked\" INTEGER NULL "
                       "CHECK (\"lesson_locked\" IN (0, 1));"));
    // SQLite refuses to add a NOT NULL column without a default that is not NULL, so the second
    // argument supplies one, written into the statement as it is.
    EXPECT_EQ(d.lessons.addColumnStatement(d.lessons.weightage(), QStringLiteral("0")),
        QStringLiteral("ALTER TABLE \"lesson_table\" ADD COLUMN \"weightage\" INTEGER NOT NULL DEFAULT 0;"));
}

TEST(GeneratedTable, TablesAndColumnsOfTwoDatabasesCompareEqual)
{
    // Two databases, so that equality cannot rest on the objects being the same in memory.
    TempDatabase first;
    TempDatabase second;
    EXPECT_TRUE(first.db.lessons == second.db.lessons);
    // Equal tables must hash alike, or a hashed container would not find one by the other; the
    // same goes for the columns below.
    EXPECT_EQ(qHash(first.db.lessons), qHash(second.db.lessons));
    EXPECT_FALSE(first.db.lessons == first.db.subLessons);
    EXPECT_FALSE(first.db.characterTypes == first.db.reinforcements);

    EXPECT_EQ(first.db.lessons.serverId(), second.db.lessons.serverId());
    EXPECT_EQ(db::qHash(first.db.lessons.serverId()), db::qHash(second.db.lessons.serverId()));
    EXPECT_FALSE(first.db.lessons.serverId() == first.db.subLessons.serverId()); // same name, other table
}

TEST(GeneratedTable, RowReaderReadsUnderThePrefixOrTheBareName)
{
    TempDatabase temp;
    auto& d = temp.db;
    d.insert(d.lessons, lessonCompanion(QStringLiteral("11"), 3, true));

    const std::vector<LessonTableData> bare = d.select(d.lessons);
    ASSERT_EQ(bare.size(), 1u);

    // Builds labels such as "t.server_id", as a join would need to keep the equally named columns
    // of two tables apart.
    QStringList labelled;
    for (const db::GeneratedColumn* column : d.lessons.columns())
        labelled.append(db::qualifiedName(*column) + QStringLiteral(" AS \"t.") + column->name() + u'"');
    const std::vector<db::SqlRow> rows
        = d.customSelect(QStringLiteral("SELECT ") + labelled.join(QStringLiteral(", ")) + QStringLiteral(" FROM lesson_table"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.front().contains(QStringLiteral("t.server_id")));
    // The prefix and a dot go before the column name on reading, so the labelled row must give the
    // same data as the plain select of the same stored row.
    EXPECT_EQ(d.lessons.map(rows.front(), QStringLiteral("t")), bare.front());
    EXPECT_EQ(bare.front().serverId, QStringLiteral("11"));
    EXPECT_EQ(bare.front().number, 3);
    EXPECT_TRUE(bare.front().practiceOnly);

    // Labels are taken as they are: the bare reader finds no "server_id" in the prefixed row.
    EXPECT_THROW(d.lessons.map(rows.front()), db::DatabaseException);
    // The reverse case: a prefix is asked for, but the labels are bare. The reader does not fall
    // back to the bare name.
    EXPECT_THROW(d.lessons.map(d.customSelect(QStringLiteral("SELECT * FROM lesson_table")).front(), QStringLiteral("t")),
        db::DatabaseException);
}

TEST(GeneratedTable, NullInANotNullColumnFailsTheReaderAndNullableColumnsReadNull)
{
    TempDatabase temp;
    auto& d = temp.db;
    // One NULL at a time, with valid literals in the other columns, so a failure points to the
    // column named in the message. All the lesson columns are NOT NULL.
    for (const db::GeneratedColumn* column : d.lessons.columns()) {
        const db::SqlRow row = d.customSelect(literalRow(d.lessons, column->name(), QStringLiteral("NULL"))).front();
        EXPECT_THROW(d.lessons.map(row), db::UnexpectedNullException) << column->name().toStdString();
    }
    // The control: the same row without a NULL is read, so the exceptions above came from the NULL
    // and not from the literals.
    const db::SqlRow complete = d.customSelect(literalRow(d.lessons, QString(), QString())).front();
    EXPECT_EQ(d.lessons.map(complete).serverId, QStringLiteral("x"));

    // One date-time is NULL and the other is the literal 1, which shows in a single row that they
    // are read independently.
    const db::SqlRow progress = d.customSelect(literalRow(d.progress, QStringLiteral("last_update_at_server"), QStringLiteral("NULL"))).front();
    const UserProgressTableData row = d.progress.map(progress);
    EXPECT_FALSE(row.last_update_at_server.has_value());
    ASSERT_TRUE(row.last_update_at_local.has_value());
    // The stored integer counts seconds since the epoch, so 1 is one second after it.
    EXPECT_EQ(row.last_update_at_local->toSecsSinceEpoch(), 1);
}

TEST(GeneratedTable, BooleansAreStoredAsOneOrZeroAndCheckedBySqlite)
{
    TempDatabase temp;
    auto& d = temp.db;
    d.insert(d.lessons, lessonCompanion(QStringLiteral("1"), 1, true));
    d.insert(d.lessons, lessonCompanion(QStringLiteral("2"), 2, false));
    // typeof shows how SQLite holds the value; rowid order keeps the true row first.
    const std::vector<db::SqlRow> stored
        = d.customSelect(QStringLiteral("SELECT practice_only, typeof(practice_only) AS kind FROM lesson_table ORDER BY rowid"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].value(QStringLiteral("practice_only")).toLongLong(), 1);
    EXPECT_EQ(stored[1].value(QStringLiteral("practice_only")).toLongLong(), 0);
    EXPECT_EQ(stored[0].value(QStringLiteral("kind")).toString(), QStringLiteral("integer"));

    // 2 and -1 could not come from the table because of its CHECK, so they are given as literals.
    // The reader takes whatever is not zero as true.
    const std::vector<std::pair<QString, bool>> reads {
        {QStringLiteral("0"), false}, {QStringLiteral("1"), true}, {QStringLiteral("2"), true}, {QStringLiteral("-1"), true}};
    for (const auto& [literal, expected] : reads) {
        const db::SqlRow row = d.customSelect(literalRow(d.lessons, QStringLiteral("practice_only"), literal)).front();
        EXPECT_EQ(d.lessons.map(row).practiceOnly, expected) << literal.toStdString();
    }

    // Plain SQL goes past the companion, whose bool could never carry a 2, so it is the table's
    // own constraint that answers here.
    try {
        d.customStatement(QStringLiteral("UPDATE lesson_table SET practice_only = ?"), {2});
        FAIL() << "the CHECK constraint let 2 through";
    } catch (const db::SqliteException& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("CHECK constraint failed"))) << error.what();
    }
    // The failed UPDATE aimed at both rows and changed neither.
    EXPECT_EQ(d.customSelect(QStringLiteral("SELECT count(*) AS n FROM lesson_table WHERE practice_only = 2"))
                  .front()
                  .value(QStringLiteral("n"))
                  .toInt(),
        0);

    // The nullable flag stores NULL and reads it back as no value.
    d.insert(d.configurations,
        OtherMasterConfigurationTableCompanion {.serverId = QStringLiteral("3"),
            .createdAt = QStringLiteral("null"),
            .updatedAt = QStringLiteral("null"),
            .commonTestImage = QStringLiteral("null"),
            .courseLanguageId = QStringLiteral("MR"),
            .lesson_locked = std::optional<bool>(),
            .mr_first_test = 7});
    // lesson_locked was written as a present NULL and en_kn_master_test was left out of the
    // companion; both read back without a value, while the 7 beside them is kept.
    const OtherMasterConfigurationTableData config = d.select(d.configurations).front();
    EXPECT_FALSE(config.lesson_locked.has_value());
    EXPECT_EQ(config.mr_first_test, std::optional<qint64>(7));
    EXPECT_FALSE(config.en_kn_master_test.has_value());
}

TEST(GeneratedTable, DateTimesKeepWholeSecondsAndReadBackAsLocalTime)
{
    TempDatabase temp;
    auto& d = temp.db;
    // The 900 milliseconds make dropping them differ from rounding: 30.9 seconds must come back as
    // 30, not 31.
    const QDateTime written(QDate(2024, 3, 5), QTime(10, 15, 30, 900), Qt::LocalTime);
    const QDateTime whole(QDate(2024, 3, 5), QTime(10, 15, 30, 0), Qt::LocalTime);
    UserProgressTableCompanion companion = progressCompanion(QStringLiteral("101"));
    companion.last_update_at_local = written;
    // The same instant given in UTC. The column stores an instant, not a zone.
    companion.last_update_at_server = written.toUTC();
    d.insert(d.progress, companion);

    const db::SqlRow stored = d.customSelect(QStringLiteral("SELECT last_update_at_local AS t, typeof(last_update_at_local) AS kind "
                                                            "FROM user_progress_table"))
                                  .front();
    EXPECT_EQ(stored.value(QStringLiteral("kind")).toString(), QStringLiteral("integer"));
    // 10:15:30.900 is stored as the whole seconds of 10:15:30.
    EXPECT_EQ(stored.value(QStringLiteral("t")).toLongLong(), whole.toSecsSinceEpoch());

    const UserProgressTableData row = d.select(d.progress).front();
    ASSERT_TRUE(row.last_update_at_local && row.last_update_at_server);
    // The comparison of two QDateTime values looks at the instant alone, so the local time zone is
    // checked separately, and the date and time with it.
    EXPECT_EQ(row.last_update_at_local->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(row.last_update_at_local->date(), QDate(2024, 3, 5));
    EXPECT_EQ(row.last_update_at_local->time(), QTime(10, 15, 30, 0));
    EXPECT_EQ(*row.last_update_at_server, whole);
    // JSON counts milliseconds and the database seconds, so the stored number may not be passed on
    // as it is.
    EXPECT_EQ(row.toJson().value(QStringLiteral("last_update_at_local")), QJsonValue(whole.toMSecsSinceEpoch()));
}

TEST(GeneratedTable, IntegrityReportNamesFieldsOfMissingAndNullValues)
{
    TempDatabase temp;
    auto& d = temp.db;
    // One value present and the other thirteen absent.
    const LessonTableCompanion onlyServerId {.serverId = QStringLiteral("1")};
    // With true, the check is for an insert: the absent required columns are reported in
    // declaration order under their C++ names.
    EXPECT_EQ(d.lessons.validateIntegrity(onlyServerId, true).fieldNames(),
        QStringList({QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
            QStringLiteral("infoQuitting"), QStringLiteral("infoSuccess"), QStringLiteral("nameAudio"),
            QStringLiteral("infoQuittingAudio"), QStringLiteral("infoSuccessAudio"), QStringLiteral("practiceOnly"),
            QStringLiteral("courseLanguageId"), QStringLiteral("lesson_type_name"), QStringLiteral("weightage")}));
    // Without the second argument the check is the one for an update, where an absent column
    // simply stays as it was.
    EXPECT_TRUE(d.lessons.validateIntegrity(onlyServerId).isValid());
    EXPECT_TRUE(d.lessons.validateIntegrity(lessonCompanion(QStringLiteral("1"), 1), true).isValid());

    // The nullable columns of the configuration may be absent; A, B and C are reported as a, b, c.
    EXPECT_EQ(d.configurations.validateIntegrity(OtherMasterConfigurationTableCompanion {.serverId = QStringLiteral("1")}, true)
                  .fieldNames(),
        QStringList({QStringLiteral("createdAt"), QStringLiteral("updatedAt"), QStringLiteral("commonTestImage"),
            QStringLiteral("courseLanguageId")}));
    EXPECT_EQ(d.accuracyGrades
                  .validateIntegrity(OtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTableCompanion {.serverId = QStringLiteral("1")},
                      true)
                  .fieldNames(),
        QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("createdAt"),
            QStringLiteral("updatedAt"), QStringLiteral("certificateGradeId"), QStringLiteral("courseLanguageId")}));

    // The id and the two date-times of a progress row are never missing.
    EXPECT_TRUE(d.progress.validateIntegrity(progressCompanion(QStringLiteral("101")), true).isValid());
    // An empty companion reports nine of the twelve columns: SQLite gives the id, and both
    // date-times are nullable.
    EXPECT_EQ(d.progress.validateIntegrity(UserProgressTableCompanion {}, true).fieldNames(),
        QStringList({QStringLiteral("lesson_id"), QStringLiteral("lesson_name"), QStringLiteral("language"), QStringLiteral("status"),
            QStringLiteral("sublesson_id"), QStringLiteral("lesson_completed"), QStringLiteral("speed"), QStringLiteral("accuracy"),
            QStringLiteral("score")}));

    // A present NULL is refused for a NOT NULL column either way, and allowed for a nullable one.
    db::ColumnMap values;
    // A QVariant made from a type alone is null but present, which is different from leaving the
    // key out of the map. Keys here are SQL names, such as server_id, while findings are looked up
    // by field name, such as serverId.
    values.insert(QStringLiteral("server_id"), QVariant(QMetaType::fromType<QString>()));
    values.insert(QStringLiteral("lesson_locked"), QVariant(QMetaType::fromType<qint64>()));
    // false is the check for an update and true the one for an insert.
    for (bool inserting : {false, true}) {
        const db::IntegrityReport report = d.configurations.validateColumns(values, inserting);
        EXPECT_FALSE(report.finding(QStringLiteral("serverId")).isEmpty());
        EXPECT_TRUE(report.finding(QStringLiteral("lesson_locked")).isEmpty());
    }
    // Compares the finding for a value that is present but NULL with the one for a value that is
    // missing.
    EXPECT_NE(d.configurations.validateColumns(values, false).finding(QStringLiteral("serverId")),
        d.lessons.validateIntegrity(onlyServerId, true).finding(QStringLiteral("number")));
}

TEST(GeneratedTable, RowTextAndJsonListFieldsInDeclarationOrder)
{
    TempDatabase temp;
    auto& d = temp.db;
    // The null strings print as nothing, leaving "createdAt: , updatedAt: " in the text below.
    const CharacterTypeTableData type {QStringLiteral("4"), QStringLiteral("LessonTypeName.EXACT"), QString(), QString(), QStringLiteral("MR")};
    EXPECT_EQ(type.toString(),
        QStringLiteral("CharacterTypeTableData(serverId: 4, name: LessonTypeName.EXACT, createdAt: , updatedAt: , courseLanguageId: MR)"));

    d.insert(d.lessons, lessonCompanion(QStringLiteral("11"), 1, true));
    const LessonTableData lesson = d.select(d.lessons).front();
    // Start, middle and end are tested apart, so the wording of the fields between them is left
    // open.
    EXPECT_TRUE(lesson.toString().startsWith(QStringLiteral("LessonTableData(serverId: 11, number: 1, ")));
    EXPECT_TRUE(lesson.toString().contains(QStringLiteral(", practiceOnly: true, ")));
    EXPECT_TRUE(lesson.toString().endsWith(QStringLiteral(", lesson_type_name: WORD, weightage: 0)")));
    EXPECT_EQ(lesson.toJson().value(QStringLiteral("practiceOnly")), QJsonValue(true));
    // The number stays a JSON number and the flag above a JSON boolean, not the 1 that SQLite
    // stores for it.
    EXPECT_EQ(lesson.toJson().value(QStringLiteral("number")), QJsonValue(qint64(1)));

    UserProgressTableCompanion companion = progressCompanion(QStringLiteral("101"));
    companion.speed = 12.5;
    d.insert(d.progress, companion);
    const UserProgressTableData progress = d.select(d.progress).front();
    // The id is the one given by the insert, the absent date-times print as null, and the doubles
    // keep a fraction even when they are whole, so 0 shows as 0.0.
    EXPECT_EQ(progress.toString(),
        QStringLiteral("UserProgressTableData(id: 1, lesson_id: 11, lesson_name: Home row, language: mr, status: in_progress, "
                       "sublesson_id: 101, lesson_completed: 0, last_update_at_server: null, last_update_at_local: null, "
                       "speed: 12.5, accuracy: 0.0, score: 0.0)"));
    const db::JsonRow json = progress.toJson();
    // The keys keep the declaration order; a QJsonObject would sort them by name. A field without
    // a value still has its key.
    EXPECT_EQ(json.keys(),
        QStringList({QStringLiteral("id"), QStringLiteral("lesson_id"), QStringLiteral("lesson_name"), QStringLiteral("language"),
            QStringLiteral("status"), QStringLiteral("sublesson_id"), QStringLiteral("lesson_completed"),
            QStringLiteral("last_update_at_server"), QStringLiteral("last_update_at_local"), QStringLiteral("speed"),
            QStringLiteral("accuracy"), QStringLiteral("score")}));
    EXPECT_TRUE(json.value(QStringLiteral("last_update_at_local")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("speed")), QJsonValue(12.5));

    // Lists field names, so the column user_theme appears here as theme.
    EXPECT_EQ(fieldNames(d.users),
        QStringList({QStringLiteral("id"), QStringLiteral("userType"), QStringLiteral("userName"), QStringLiteral("userMobileNo"),
            QStringLiteral("userEmail"), QStringLiteral("userGender"), QStringLiteral("userPin"), QStringLiteral("serverId"),
            QStringLiteral("userState"), QStringLiteral("userDob"), QStringLiteral("createdAt"), QStringLiteral("deviceId"),
            QStringLiteral("theme"), QStringLiteral("lastLessonCompleted"), QStringLiteral("latitude"), QStringLiteral("longitude")}));
    // Ties the JSON keys to the column descriptions: a field missing from one of them, or in
    // another place, fails here. Even an empty row lists all its keys.
    EXPECT_EQ(UserTableData {}.toJson().keys(), fieldNames(d.users));
    EXPECT_TRUE(UserTableData {}.toString().startsWith(QStringLiteral("UserTableData(id: 0, userType: ")));

    // A serializer of the caller's own replaces the default one.
    const db::JsonRow custom = progress.toJson([](const QVariant& value) { return QJsonValue(value.toString()); });
    // The serializer gets the id as a QVariant and returns text, so the number 1 becomes the
    // string "1".
    EXPECT_EQ(custom.value(QStringLiteral("id")), QJsonValue(QStringLiteral("1")));
}

TEST(GeneratedTable, CompanionTextShowsPresentAndAbsentValues)
{
    // Fields not named in the braces stay absent, which is what lets a companion describe a
    // partial write.
    const TaskTableCompanion task {.serverId = QStringLiteral("5"), .number = 2};
    const QString text = task.toString();
    // Present values are wrapped as Value(5), absent ones shown as Value.absent(), so a field left
    // out cannot be taken for an empty text.
    EXPECT_TRUE(text.startsWith(QStringLiteral("TaskTableCompanion(serverId: Value(5), subLessonId: Value.absent(), number: Value(2), ")));
    // Tables without an id key carry an extra rowid at the end of their companion.
    EXPECT_TRUE(text.endsWith(QStringLiteral(", courseLanguageId: Value.absent(), rowid: Value.absent())")));

    // An optional without a value, once assigned, is a present NULL: a write would store NULL,
    // where an absent field would be skipped.
    const UserProgressTableCompanion progress {.status = QStringLiteral("completed"), .last_update_at_local = std::optional<QDateTime>()};
    EXPECT_TRUE(progress.toString().contains(QStringLiteral("last_update_at_local: Value(null)")));
    EXPECT_TRUE(progress.toString().endsWith(QStringLiteral("score: Value.absent())"))); // no rowid in id tables
    // The present NULL goes into the columns and the absent fields do not. The order is that of
    // the declaration.
    EXPECT_EQ(progress.toColumns().names(), QStringList({QStringLiteral("status"), QStringLiteral("last_update_at_local")}));
}

TEST(GeneratedTable, CompanionsCompareByPresentValuesOnly)
{
    // b repeats the values of a, other changes one of them, and fewer leaves it out.
    const LessonTableCompanion a {.serverId = QStringLiteral("1"), .number = 4};
    const LessonTableCompanion b {.serverId = QStringLiteral("1"), .number = 4};
    const LessonTableCompanion other {.serverId = QStringLiteral("1"), .number = 5};
    const LessonTableCompanion fewer {.serverId = QStringLiteral("1")};
    EXPECT_EQ(a, b);
    // The hash must follow the equality, or equal companions would be lost in a hashed container.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, other);
    // The number 4 against no number at all: an absent field equals only another absent one.
    EXPECT_NE(a, fewer);
    EXPECT_EQ(LessonTableCompanion {}, LessonTableCompanion {});

    // Present NULL and absent are not the same thing.
    const OtherMasterConfigurationTableCompanion nullLock {.lesson_locked = std::optional<bool>()};
    // Absent, present NULL and false are three different states: leave the column alone, store
    // NULL, store 0. The three comparisons keep them apart.
    EXPECT_NE(nullLock, OtherMasterConfigurationTableCompanion {});
    EXPECT_EQ(nullLock, OtherMasterConfigurationTableCompanion {.lesson_locked = std::optional<bool>()});
    EXPECT_NE(nullLock, OtherMasterConfigurationTableCompanion {.lesson_locked = false});
}

TEST(GeneratedTable, RowsCompareFieldByField)
{
    UserProgressTableData first {.id = 1, .lesson_id = QStringLiteral("11"), .speed = 1.5};
    // A copy is changed in one field at a time, so an inequality can come from that field alone.
    UserProgressTableData second = first;
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));
    second.accuracy = 0.25;
    EXPECT_NE(first, second);
    second = first;
    // Second 0 of the epoch is still a value, so it must not compare equal to a missing date-time.
    second.last_update_at_local = QDateTime::fromSecsSinceEpoch(0);
    EXPECT_NE(first, second);

    // NaN differs from itself, so a comparison by fields alone would make even nan == nan false.
    // The last check holds because comparing an object with itself does not depend on its score.
    // sameNan has the same contents at another address and therefore gets the field comparison.
    UserProgressTableData nan = first;
    nan.score = std::numeric_limits<double>::quiet_NaN();
    const UserProgressTableData sameNan = nan;
    EXPECT_NE(nan, sameNan); // a NaN is never equal...
    EXPECT_EQ(nan, nan);     // ...but an object is always equal to itself

    const CharacterTypeTableData type {QStringLiteral("4"), QStringLiteral("n"), QString(), QString(), QStringLiteral("MR")};
    // The outer parentheses are needed: the preprocessor would split the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(type, (CharacterTypeTableData {QStringLiteral("4"), QStringLiteral("n"), QString(), QString(), QStringLiteral("MR")}));
}

TEST(GeneratedTable, UpperCaseColumnsHoldTheLowerCaseFields)
{
    TempDatabase temp;
    auto& d = temp.db;
    // The C++ fields are a, b and c, while the SQL columns are A, B and C. The three texts differ,
    // so a mix-up between the grades would show.
    const OtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTableCompanion grade {
        .serverId = QStringLiteral("1"),
        .a = QStringLiteral("90"),
        .b = QStringLiteral("75"),
        .c = QStringLiteral("60"),
        .createdAt = QStringLiteral("null"),
        .updatedAt = QStringLiteral("null"),
        .certificateGradeId = QStringLiteral("8"),
        .courseLanguageId = QStringLiteral("MR"),
    };
    EXPECT_TRUE(grade.toColumns().contains(QStringLiteral("A")));
    // The map looks names up with their case, although SQLite itself would accept either spelling
    // of the column.
    EXPECT_FALSE(grade.toColumns().contains(QStringLiteral("a")));
    d.insert(d.accuracyGrades, grade);

    // Plain SQL shows what lies under the upper-case columns before the typed reader is asked for
    // the lower-case fields.
    const db::SqlRow stored = d.customSelect(QStringLiteral("SELECT \"A\", \"B\", \"C\" FROM ") + d.accuracyGrades.aliasedName()).front();
    EXPECT_EQ(stored.value(QStringLiteral("A")).toString(), QStringLiteral("90"));
    const auto row = d.select(d.accuracyGrades).front();
    EXPECT_EQ(row.a, QStringLiteral("90"));
    EXPECT_EQ(row.b, QStringLiteral("75"));
    EXPECT_EQ(row.c, QStringLiteral("60"));
    // Skips serverId at position 0 and takes the next three keys: JSON uses the field names, not
    // the column names.
    EXPECT_TRUE(row.toJson().keys().mid(1, 3) == QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(row.toString().contains(QStringLiteral("a: 90, b: 75, c: 60")));
}

TEST(GeneratedTable, DoubleTextKeepsItsFractionMark)
{
    // A whole number gets ".0" added, so 2.0 does not turn into "2" and look like an integer. 1e21
    // is written with an exponent and gets no added fraction.
    const std::vector<std::pair<double, QString>> cases {{0.0, QStringLiteral("0.0")}, {2.0, QStringLiteral("2.0")},
        {12.5, QStringLiteral("12.5")}, {-0.25, QStringLiteral("-0.25")}, {1e21, QStringLiteral("1e+21")}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(db::codec::toText(value), text);
    // Tested apart from the table of cases, as NaN is a word and takes no fraction mark.
    EXPECT_EQ(db::codec::toText(std::nan("")), QStringLiteral("NaN"));
}
