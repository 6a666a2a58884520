/*
 * Checks the reads of the course tree, from lessons down to sub-tasks with their types, and of the
 * user table. Results are mostly compared as lists of server ids, so order and duplicates count as
 * much as content. Some reads return their rows, while others load them into the shared containers
 * in Constants, which outlive the call; the tests set that state first and check what is replaced,
 * added or kept. Failures differ too: loading the lesson types logs and returns false, while the
 * reads in the last test throw.
 */
#include "core/util/constant.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

namespace {

using LessonTreeQueryTest = SeededCourseTest;

// The comparison is exact, so a row that says "MR" fails when "mr" was asked for. An empty list
// passes without any check, which is why the callers compare the ids as well.
template <typename Rows>
void expectAllOfLanguage(const Rows& rows, const QString& code)
{
    for (const auto& row : rows)
        EXPECT_EQ(row.courseLanguageId, code) << row.toString().toStdString();
}

} // namespace

TEST_F(LessonTreeQueryTest, SubLessonsOfALessonOrOfALessonTypeInStoredOrder)
{
    struct Case {
        const char* language;
        // The same key goes to both queries, once as a lesson id and once as a lesson type id.
        // "101" finds sub-lessons only as a lesson and "202" only as a type, so a query that
        // filtered on the wrong column would show up.
        const char* key;
        QStringList byLesson;
        QStringList byLessonType;
    };
    const Case cases[] = {
        {"MR", "101", {"1011", "1012", "1013"}, {}},
        {"MR", "102", {"1021", "1022"}, {}},
        {"MR", "103", {}, {}}, // the game lesson has none
        {"MR", "202", {}, {"1012", "1013"}},
        {"MR", "205", {}, {"1041"}}, // the help lesson's type
        {"HI", "101", {"1011", "1012", "1013"}, {}},
        {"EN", "101", {}, {}},
        {"mr", "205", {}, {"1041"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        const QString language = QString::fromLatin1(c.language);
        const auto byLesson = db().getSubLessonsDetailsById(language, QString::fromLatin1(c.key));
        EXPECT_EQ(serverIdsOf(byLesson), c.byLesson);
        // The ids are the same in "MR" and "HI", so the id lists alone could not tell whether rows
        // of the wrong language came back.
        expectAllOfLanguage(byLesson, language);
        const auto byType = db().getSubLessonsDetailsOfHelpById(language, QString::fromLatin1(c.key));
        EXPECT_EQ(serverIdsOf(byType), c.byLessonType);
        expectAllOfLanguage(byType, language);
    }
}

TEST_F(LessonTreeQueryTest, ASubLessonRowReadsBackWhole)
{
    const auto rows = db().getSubLessonsDetailsById(QStringLiteral("HI"), QStringLiteral("102"));
    // The assertion guards at(1) below, which needs two rows.
    ASSERT_EQ(rows.size(), 2);
    // Each field has its own value where the seed gives one, so two swapped columns would be
    // noticed. "null" is here a text of four letters, not a missing value, and has to come back as
    // that text.
    const SubLessonTableData expected {
        .serverId = QStringLiteral("1022"),
        .lessonId = QStringLiteral("102"),
        .lessonTypeId = QStringLiteral("204"),
        .number = 2,
        .createdAt = QStringLiteral("null"),
        .updatedAt = QStringLiteral("null"),
        .title = QStringLiteral("Sub-lesson 1022 [HI]"),
        .instruction = QStringLiteral("Instruction of 1022 [HI]"),
        .infoSuccess = QStringLiteral("Done 1022 [HI]"),
        .infoQuitting = QStringLiteral("null"),
        .titleAudio = QStringLiteral("title_1022.mp3 [HI]"),
        .instructionAudio = QStringLiteral("instruction_1022.mp3 [HI]"),
        .infoSuccessAudio = QStringLiteral("null"),
        .infoQuittingAudio = QStringLiteral("null"),
        .courseLanguageId = QStringLiteral("HI"),
    };
    EXPECT_EQ(rows.at(1), expected) << rows.at(1).toString().toStdString();
}

// These two reads take no language argument: they use the stored course language, which each case
// therefore sets before calling them.
TEST_F(LessonTreeQueryTest, TasksAndSubTasksFollowTheStoredCourseLanguage)
{
    struct Case {
        std::optional<QString> stored;
        const char* subLessonId;
        QStringList tasks;
        const char* taskId;
        QStringList subTasks;
    };
    // The sub-lesson and the task of a case are independent inputs. In the second case sub-lesson
    // 1041 has task 3071, while the sub-tasks are asked for task 3012 and give 4021.
    const Case cases[] = {
        {QStringLiteral("MR"), "1011", {"3011", "3012"}, "3011", {"4011", "4012"}},
        {QStringLiteral("MR"), "1041", {"3071"}, "3012", {"4021"}},
        {QStringLiteral("MR"), "9999", {}, "9999", {}},
        {QStringLiteral("HI"), "1011", {"3011", "3012"}, "3011", {"4011", "4012"}},
        {QStringLiteral("EN"), "1011", {}, "3011", {}},
        {std::nullopt, "1011", {}, "3011", {}}, // no course language: nothing, without a query
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString() + " " + c.subLessonId);
        // The setting stays in force after a case, so the one without a language has to clear what
        // the case before it stored.
        if (c.stored)
            local.setCourseLanguage(*c.stored);
        else
            local.clearCourseLanguage();
        const auto tasks = db().getListOfTaskFromLocalDb(QString::fromLatin1(c.subLessonId));
        EXPECT_EQ(serverIdsOf(tasks), c.tasks);
        const auto subTasks = db().getListOfSubTaskFromLocalDb(QString::fromLatin1(c.taskId));
        EXPECT_EQ(serverIdsOf(subTasks), c.subTasks);
        // Without a stored language both lists are empty and there is no code to compare with;
        // *c.stored would have no value to read.
        if (c.stored) {
            expectAllOfLanguage(tasks, *c.stored);
            expectAllOfLanguage(subTasks, *c.stored);
        }
    }
}

// With a language set, getListOfTaskFromLocalDb throws on a broken database, as the last test
// shows. An empty result here therefore means that the missing language is noticed before the
// database is used.
TEST_F(LessonTreeQueryTest, NoCourseLanguageGivesNoTasksEvenOnABrokenDatabase)
{
    local.clearCourseLanguage();
    local.breakDatabaseFile();
    EXPECT_TRUE(db().getListOfTaskFromLocalDb(QStringLiteral("1011")).isEmpty());
    EXPECT_TRUE(db().getListOfSubTaskFromLocalDb(QStringLiteral("3011")).isEmpty());
}

TEST_F(LessonTreeQueryTest, LessonsOfEachListCategoryByNumber)
{
    struct Case {
        const char* language;
        LessonListCategory category;
        QStringList lessons;
    };
    // The lists are compared whole, so a lesson returned twice, as a join over its sub-lessons
    // could do, would fail the case. "EN" stands for a language without lessons, which gives an
    // empty list and no error.
    const Case cases[] = {
        {"MR", LessonListCategory::all, {"101", "102", "103", "104", "105"}},
        {"MR", LessonListCategory::practice, {"101", "104"}},
        // Games numbered "3", "3" and "x": the lesson numbered 3, once.
        {"MR", LessonListCategory::games, {"103"}},
        // Two sub-lessons of two test types in one lesson: that lesson once.
        {"MR", LessonListCategory::test, {"102"}},
        {"HI", LessonListCategory::all, {"101", "102", "103", "104", "105"}},
        {"HI", LessonListCategory::test, {"102"}},
        {"EN", LessonListCategory::all, {}},
        {"EN", LessonListCategory::games, {}},
        {"EN", LessonListCategory::test, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + enumName(c.category).toStdString());
        const QString language = QString::fromLatin1(c.language);
        const auto lessons = db().fetchLessonDataFromLocalDb(language, c.category);
        EXPECT_EQ(serverIdsOf(lessons), c.lessons);
        expectAllOfLanguage(lessons, language);
    }
}

// A lesson counts as a test through its sub-lessons: the sub-lesson names the lesson in lessonId
// and the type in lessonTypeId, and the name of that type decides.
TEST_F(LessonTreeQueryTest, ATestTypeIsFoundWhateverTheCaseOfItsName)
{
    // A course of its own: lesson 7 has a sub-lesson whose type name says "test" in lower case,
    // lesson 8 none of a test type.
    const QString de = QStringLiteral("DE");
    // L8 is inserted before L7, so the expected order L7, L8 can come from the number but not from
    // the order of writing.
    for (const auto& [id, number] : std::vector<std::pair<QString, qint64>> {{"L8", 8}, {"L7", 7}}) {
        db().insert(db().lessonTable(), LessonTableCompanion {.serverId = id, .number = number, .name = id,
            .createdAt = QString(), .updatedAt = QString(), .infoQuitting = QString(), .infoSuccess = QString(),
            .nameAudio = QString(), .infoQuittingAudio = QString(), .infoSuccessAudio = QString(),
            .practiceOnly = false, .courseLanguageId = de, .lesson_type_name = QString(), .weightage = 0});
    }
    // S7 ties L7 to type T1 and S8 ties L8 to type T2.
    for (const auto& [id, lessonId, typeId] : std::vector<std::tuple<QString, QString, QString>> {
             {"S7", "L7", "T1"}, {"S8", "L8", "T2"}}) {
        db().insert(db().subLessonTable(), SubLessonTableCompanion {.serverId = id, .lessonId = lessonId,
            .lessonTypeId = typeId, .number = 1, .createdAt = QString(), .updatedAt = QString(), .title = id,
            .instruction = QString(), .infoSuccess = QString(), .infoQuitting = QString(), .titleAudio = QString(),
            .instructionAudio = QString(), .infoSuccessAudio = QString(), .infoQuittingAudio = QString(),
            .courseLanguageId = de});
    }
    for (const auto& [id, name] : std::vector<std::pair<QString, QString>> {
             {"T1", "LessonTypeName.line_navigation_test"}, {"T2", "LessonTypeName.WORD_PRACTICE"}}) {
        db().insert(db().lessonTypeTable(), LessonTypeTableCompanion {.serverId = id, .name = name,
            .createdAt = QString(), .updatedAt = QString(), .courseLanguageId = de});
    }
    // T1 ends in "_test", so S7 brings in L7; T2 is WORD_PRACTICE, so L8 stays out.
    EXPECT_EQ(serverIdsOf(db().fetchLessonDataFromLocalDb(de, LessonListCategory::test)), QStringList {"L7"});
    // The parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping and would split the macro's arguments at the comma.
    EXPECT_EQ(serverIdsOf(db().fetchLessonDataFromLocalDb(de, LessonListCategory::all)), (QStringList {"L7", "L8"}));
    EXPECT_TRUE(db().fetchLessonDataFromLocalDb(de, LessonListCategory::games).isEmpty());
}

TEST_F(LessonTreeQueryTest, LessonTypesAreLoadedOnceEach)
{
    // The entry "old" is planted to show that loading replaces the list and does not append to it.
    Constants::listOfLessonType = {LessonTypeTableData {.serverId = QStringLiteral("old")}};
    ASSERT_TRUE(db().fetchListOfLessonTypeObject(QStringLiteral("MR")));
    QList<LessonTypeTableData> expected;
    // 206 stands before 205, so the types are expected in the order in which they are stored and
    // not sorted by id.
    for (const auto& [id, name] : std::vector<std::pair<QString, QString>> {{"201", "KEY_ACQUAINTANCE"},
             {"202", "CHARACTER_PRACTICE"}, {"203", "CHARACTER_TEST"}, {"204", "WORD_TEST"}, {"206", "WORD_PRACTICE"},
             {"205", "HELP"}}) {
        expected.append(LessonTypeTableData {.serverId = id, .name = QStringLiteral("LessonTypeName.") + name,
            .createdAt = QString(), .updatedAt = QString(), .courseLanguageId = QStringLiteral("MR")});
    }
    EXPECT_EQ(Constants::listOfLessonType, expected);

    // A language without lesson types empties the list.
    ASSERT_TRUE(db().fetchListOfLessonTypeObject(QStringLiteral("EN")));
    EXPECT_TRUE(Constants::listOfLessonType.isEmpty());
}

TEST_F(LessonTreeQueryTest, LessonTypesDropOnlyRowsEqualInEveryFieldAndKeepTheFirstInPlace)
{
    const QString de = QStringLiteral("DE");
    const auto type = [&](const char* id, const char* name, const char* updatedAt) {
        return LessonTypeTableData {.serverId = QLatin1String(id), .name = QLatin1String(name), .createdAt = QStringLiteral("c"),
            .updatedAt = QLatin1String(updatedAt), .courseLanguageId = de};
    };
    // The third, sixth and eighth rows repeat an earlier one in every field and are dropped, which
    // leaves five of eight. "later" differs in updatedAt and "a" in the case of the name, so both
    // stay although their id 1 is already there. An id can thus occur more than once in the loaded
    // list.
    const QList<LessonTypeTableData> stored {type("1", "A", "u"), type("2", "B", "u"), type("1", "A", "u"),
        type("1", "A", "later"), type("1", "a", "u"), type("2", "B", "u"), type("3", "C", "u"), type("1", "A", "u")};
    for (const LessonTypeTableData& row : stored)
        db().insert(db().lessonTypeTable(), LessonTypeTableCompanion {.serverId = row.serverId, .name = row.name,
            .createdAt = row.createdAt, .updatedAt = row.updatedAt, .courseLanguageId = row.courseLanguageId});
    ASSERT_TRUE(db().fetchListOfLessonTypeObject(de));
    // The survivors keep the order of their first appearance: "1", "2", then the two variants of
    // "1", then "3".
    EXPECT_EQ(Constants::listOfLessonType,
        (QList<LessonTypeTableData> {type("1", "A", "u"), type("2", "B", "u"), type("1", "A", "later"), type("1", "a", "u"),
            type("3", "C", "u")}));
}

TEST_F(LessonTreeQueryTest, LessonTypesKeepTheFormerListWhenTheReadFails)
{
    ASSERT_TRUE(db().fetchListOfLessonTypeObject(QStringLiteral("MR")));
    // QList shares its data until one side is changed, so this copy keeps the old content even if
    // the shared list is altered afterwards.
    const QList<LessonTypeTableData> before = Constants::listOfLessonType;
    local.breakDatabaseFile();
    // "HI" differs from the language loaded before, so a list that was emptied or partly filled
    // before the failure would not equal the former one.
    EXPECT_FALSE(db().fetchListOfLessonTypeObject(QStringLiteral("HI")));
    EXPECT_EQ(Constants::listOfLessonType, before);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Error accur in fetchListOfLessonTypeObject The database file could not be opened: unable to open database file")));
}

TEST_F(LessonTreeQueryTest, ExpectedInputTypesAreAddedAndNeverReplaced)
{
    // Unlike the lesson types, this map is added to: the planted entry 999 has to survive the
    // load.
    Constants::expectedInputTypeWithIdMap = {{QStringLiteral("999"), QStringLiteral("from before")}};
    db().fetchExpectedInputTypeWithItsId(QStringLiteral("MR"));
    // "null" and "" ids add nothing; of two rows with id 501 the first names it.
    const QHash<QString, QString> afterMr {
        {QStringLiteral("999"), QStringLiteral("from before")},
        {QStringLiteral("501"), QStringLiteral("LessonTypeName.EXACT")},
        {QStringLiteral("502"), QStringLiteral("LessonTypeName.ATLEAST_OF")},
    };
    EXPECT_EQ(Constants::expectedInputTypeWithIdMap, afterMr);
    // The line prints the whole map, the earlier entry 999 included, and not just what was read.
    // The ids come in ascending order, which QHash itself does not promise, so the text must be
    // put in order before it is logged.
    EXPECT_TRUE(log.contains(QStringLiteral("Data of expected input type with its id :- "
                                            "{501: LessonTypeName.EXACT, 502: LessonTypeName.ATLEAST_OF, 999: from before}")));

    // Another language with the same ids keeps the entries already there.
    db().fetchExpectedInputTypeWithItsId(QStringLiteral("HI"));
    // An id already in the map keeps its name, so the language loaded first decides.
    EXPECT_EQ(Constants::expectedInputTypeWithIdMap, afterMr);
}

// The table holds a row for every sub-task: the types are read one per id, through the index, and
// never by going over the rows.
TEST_F(LessonTreeQueryTest, ExpectedInputTypesAreReadOnePerTypeThroughTheIndex)
{
    // readExpectedInputTypes returns its result to the caller, while
    // fetchExpectedInputTypeWithItsId merges into the shared map. Both leave out the "null" and
    // empty ids.
    EXPECT_EQ(db().readExpectedInputTypes(QStringLiteral("MR")),
        (QHash<QString, QString> {{QStringLiteral("501"), QStringLiteral("LessonTypeName.EXACT")},
            {QStringLiteral("502"), QStringLiteral("LessonTypeName.ATLEAST_OF")}}));
    EXPECT_TRUE(db().readExpectedInputTypes(QStringLiteral("DE")).isEmpty());
    // This holds only if the map was empty when the test began, as the test does not clear it
    // itself.
    EXPECT_TRUE(Constants::expectedInputTypeWithIdMap.isEmpty()) << "the read alone touches no shared state";

    QStringList plan;
    // EXPLAIN QUERY PLAN makes SQLite describe its steps instead of running the query, one step to
    // a row with the text in "detail". The language is bound three times, once for each
    // placeholder in the query.
    for (const db::SqlRow& row : db().customSelect(QStringLiteral("EXPLAIN QUERY PLAN ") + HomeRemoteDatasource::distinctExpectedInputTypesQuery,
             {QStringLiteral("MR"), QStringLiteral("MR"), QStringLiteral("MR")}))
        plan << row.value(QStringLiteral("detail")).toString();
    const QStringList onTheTable = plan.filter(QStringLiteral("expected_input_type_table"));
    // The query reaches the table in three places, and each has to be a step of its own in the
    // plan. A change to the query may alter this count even if its result stays the same.
    EXPECT_EQ(onTheTable.size(), 3) << plan.join(u'\n').toStdString();
    // SEARCH means that SQLite goes to matching entries, where SCAN would go over the rows. The
    // index name is looked for with contains because SQLite may write COVERING before INDEX.
    // "course_language_id=?" shows that the search starts from the language.
    for (const QString& step : onTheTable)
        EXPECT_TRUE(step.startsWith(QStringLiteral("SEARCH expected_input_type_table USING "))
            && step.contains(QStringLiteral("INDEX expected_input_type_table_course_language_id_server_id (course_language_id=?")))
            << step.toStdString();
}

TEST_F(LessonTreeQueryTest, TheUserTableIsReadById)
{
    // On an empty table the read gives no value and does not throw.
    EXPECT_FALSE(db().fetchUserDetails(1).has_value());
    // The inserts name no id, so the database numbers the rows: Asha becomes 1 and Ravi 2, while 3
    // remains unknown.
    for (const char* name : {"Asha", "Ravi"}) {
        db().customStatement(QStringLiteral("INSERT INTO user_table (user_type, user_name, user_mobile_no, user_email, "
                                            "user_gender, user_pin, server_id, user_state, user_dob, created_at, "
                                            "device_id, user_theme, last_lesson_completed, latitude, longitude) "
                                            "VALUES ('individual', ?, '', '', '', '', '', '', '', '', '', '', '', '', '')"),
            {QString::fromLatin1(name)});
    }
    const std::optional<UserTableData> second = db().fetchUserDetails(2);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->userName, QStringLiteral("Ravi"));
    EXPECT_FALSE(db().fetchUserDetails(3).has_value());
}

// These reads do not catch the exception, so a caller must be ready for it and cannot take an
// empty list as a sign of failure. The task read gets as far as the database only because a course
// language is stored; without one it would return an empty list.
TEST_F(LessonTreeQueryTest, ReadFailuresReachTheCaller)
{
    local.breakDatabaseFile();
    EXPECT_THROW(db().getSubLessonsDetailsById(QStringLiteral("MR"), QStringLiteral("101")), db::DatabaseException);
    EXPECT_THROW(db().getListOfTaskFromLocalDb(QStringLiteral("1011")), db::DatabaseException);
    EXPECT_THROW(db().fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::games), db::DatabaseException);
    EXPECT_THROW(db().fetchExpectedInputTypeWithItsId(QStringLiteral("MR")), db::DatabaseException);
}
