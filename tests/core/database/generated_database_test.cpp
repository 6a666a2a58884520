/*
 * Runs inserts, updates, deletes, selects and transactions on a temporary SQLite database and
 * checks both the returned numbers and what is then stored. Each test makes its own TempDatabase
 * and works through its db member, so ids start at 1 and no row carries over from another test.
 * Companions hold the values to write, table objects name the columns for conditions and
 * orderings, and select gives typed rows back. countRows goes round the typed select with plain
 * SQL where the number of rows is enough.
 */
#include "core/database/test_database.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// An aggregate without GROUP BY gives one row even for an empty table, so front() has a row to
// read and the answer is then 0.
int countRows(TestDatabase& d, const db::TableInfo& table)
{
    return d.customSelect(QStringLiteral("SELECT count(*) AS n FROM \"") + table.aliasedName() + u'"')
        .front()
        .value(QStringLiteral("n"))
        .toInt();
}

} // namespace

TEST(GeneratedDatabase, InsertRefusedByTheIntegrityReportWritesNothing)
{
    TempDatabase temp;
    auto& d = temp.db;
    // keystrokesCount is the one required field left out. The texts "null" are ordinary
    // four-letter strings, not SQL NULL, so they satisfy NOT NULL. expectedInputAudio is
    // deliberately a null QString.
    SubTaskTableCompanion subTask {
        .serverId = QStringLiteral("1"),
        .taskId = QStringLiteral("2"),
        .characterTypeId = QStringLiteral("3"),
        .expectedInputTypeId = QStringLiteral("4"),
        .number = 1,
        .instruction = QStringLiteral("Press a"),
        .startingCursorPos = 0,
        .expectedCursorPos = 0,
        .createdAt = QStringLiteral("null"),
        .updatedAt = QStringLiteral("null"),
        .expectedInput = QStringLiteral("a"),
        .typingFeedbackSupplement = QStringLiteral("null"),
        .infoSuccess = QStringLiteral("Right"),
        .instructionAudio = QStringLiteral("null"),
        .expectedInputAudio = QString(),
        .feedbackAudio = QStringLiteral("null"),
        .infoSuccessAudio = QStringLiteral("null"),
        .courseLanguageId = QStringLiteral("MR"),
    };
    // Caught by hand instead of with EXPECT_THROW, because the message itself is examined.
    try {
        d.insert(d.subTasks, subTask);
        FAIL() << "an insert without keystrokesCount went through";
    } catch (const db::InvalidDataException& error) {
        const QStringList lines = error.message().split(u'\n');
        EXPECT_TRUE(lines.first().contains(QStringLiteral("SubTaskTableCompanion(serverId: Value(1), ")));
        // The first line shows the companion, then comes a line for a reported field. Two lines in
        // all mean that keystrokesCount was the only finding.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("keystrokesCount: "))) << error.what();
    }
    // The refusal came before anything was stored.
    EXPECT_EQ(countRows(d, d.subTasks), 0);

    // The same companion, now complete, goes through; insert returns the id of the new row, 1 in
    // an empty table.
    subTask.keystrokesCount = QStringLiteral("null");
    EXPECT_EQ(d.insert(d.subTasks, subTask), 1);
    const SubTaskTableData row = d.select(d.subTasks).front();
    EXPECT_EQ(row.keystrokesCount, QStringLiteral("null"));
    // An empty text stays an empty text, also when it is a null QString.
    EXPECT_EQ(row.expectedInputAudio, QString(QLatin1String("")));
    // QString's == takes null and empty as equal, so the comparison above cannot tell them apart;
    // this check can.
    EXPECT_FALSE(row.expectedInputAudio.isNull());
}

TEST(GeneratedDatabase, UpdateWithoutPresentValuesRunsNoStatement)
{
    TempDatabase temp;
    auto& d = temp.db;
    // Nothing to write: no statement, so the file is not even opened.
    EXPECT_EQ(d.update(d.progress, UserProgressTableCompanion {}), 0);
    // Holds only while nothing before it in this test touches the file: the inserts below open the
    // connection.
    EXPECT_FALSE(d.connection().isOpen());

    // Ids 1, 2 and 3, with sublesson 101 on the first and the last.
    d.insert(d.progress, progressCompanion(QStringLiteral("101")));
    d.insert(d.progress, progressCompanion(QStringLiteral("102")));
    d.insert(d.progress, progressCompanion(QStringLiteral("101")));
    // Both conditions must hold, which picks ids 1 and 3. Columns absent from the companion keep
    // their values, so lesson_name is still "Home row" afterwards.
    const int changed = d.update(d.progress,
        UserProgressTableCompanion {.status = QStringLiteral("completed"), .lesson_completed = 1},
        db::equals(d.progress.sublesson_id(), QStringLiteral("101")) && db::equals(d.progress.status(), QStringLiteral("in_progress")));
    EXPECT_EQ(changed, 2);
    QStringList statuses;
    // Ordered by id, so the list follows the order of the inserts and the untouched row stands in
    // the middle.
    for (const UserProgressTableData& row : d.select(d.progress, {}, {db::ascending(d.progress.id())}))
        statuses.append(row.status + u'/' + QString::number(row.lesson_completed) + u'/' + row.lesson_name);
    EXPECT_EQ(statuses,
        QStringList({QStringLiteral("completed/1/Home row"), QStringLiteral("in_progress/0/Home row"),
            QStringLiteral("completed/1/Home row")}));
}

TEST(GeneratedDatabase, AutoincrementIdsAreNeverReused)
{
    TempDatabase temp;
    auto& d = temp.db;
    EXPECT_EQ(d.insert(d.progress, progressCompanion(QStringLiteral("1"))), 1);
    EXPECT_EQ(d.insert(d.progress, progressCompanion(QStringLiteral("2"))), 2);
    EXPECT_EQ(d.insert(d.progress, progressCompanion(QStringLiteral("3"))), 3);
    // Without a condition the whole table is emptied; the result is the number of rows removed.
    EXPECT_EQ(d.deleteWhere(d.progress), 3);
    // AUTOINCREMENT remembers the largest id ever given, even when the table is empty. A plain
    // rowid would start again at 1 here.
    EXPECT_EQ(d.insert(d.progress, progressCompanion(QStringLiteral("4"))), 4);
    const std::vector<UserProgressTableData> rows = d.select(d.progress);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().id, 4);
    EXPECT_TRUE(d.select(d.users, db::equals(d.users.id(), 4)).empty());
}

TEST(GeneratedDatabase, SelectsFilterAndOrderWithBoundValues)
{
    TempDatabase temp;
    auto& d = temp.db;
    // Ids 12, 10, 11 get numbers 2, 9, 1, so the stored order, the order by number and the order
    // by id all differ and cannot be mistaken for one another.
    d.insert(d.lessons, lessonCompanion(QStringLiteral("12"), 2));
    d.insert(d.lessons, lessonCompanion(QStringLiteral("10"), 9, true));
    d.insert(d.lessons, lessonCompanion(QStringLiteral("11"), 1, true));
    LessonTableCompanion otherLanguage = lessonCompanion(QStringLiteral("13"), 0);
    otherLanguage.courseLanguageId = QStringLiteral("HI");
    d.insert(d.lessons, otherLanguage);

    auto ids = [](const std::vector<LessonTableData>& rows) {
        QStringList list;
        for (const LessonTableData& row : rows)
            list.append(row.serverId);
        return list;
    };
    // Stored order without an ordering; by number when asked.
    EXPECT_EQ(ids(d.select(d.lessons, db::equals(d.lessons.courseLanguageId(), "MR"))),
        QStringList({QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_EQ(ids(d.select(d.lessons, db::equals(d.lessons.courseLanguageId(), "MR"), {db::ascending(d.lessons.number())})),
        QStringList({QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("10")}));
    EXPECT_EQ(ids(d.select(d.lessons, db::equals(d.lessons.practiceOnly(), true), {db::descending(d.lessons.number())})),
        QStringList({QStringLiteral("10"), QStringLiteral("11")}));
    // The order of the list given to isIn does not matter: 11 was stored before 13 and comes
    // first.
    EXPECT_EQ(ids(d.select(d.lessons, db::isIn(d.lessons.serverId(), QStringList({QStringLiteral("13"), QStringLiteral("11")})))),
        QStringList({QStringLiteral("11"), QStringLiteral("13")}));
    // An empty list matches no row; it is not taken as "no condition".
    EXPECT_TRUE(d.select(d.lessons, db::isIn(d.lessons.serverId(), QStringList())).empty());
    // SQLite's LIKE ignores the case of ASCII letters, so the lower-case pattern finds the stored
    // WORD in all four rows.
    EXPECT_EQ(ids(d.select(d.lessons, db::like(d.lessons.lesson_type_name(), QStringLiteral("%word%")))).size(), 4);
    EXPECT_EQ(ids(d.select(d.lessons, !db::equals(d.lessons.courseLanguageId(), "MR"))), QStringList({QStringLiteral("13")}));

    // A value that looks like SQL is only ever a value.
    const QString hostile = QStringLiteral("MR' OR '1'='1");
    // Pasted into the statement, this text would make the condition true for all rows. Bound, it
    // is compared as one string and equals no language.
    EXPECT_TRUE(d.select(d.lessons, db::equals(d.lessons.courseLanguageId(), hostile)).empty());
    EXPECT_EQ(d.deleteWhere(d.lessons, db::equals(d.lessons.courseLanguageId(), hostile)), 0);
    EXPECT_EQ(d.deleteWhere(d.lessons, db::equals(d.lessons.courseLanguageId(), "HI")), 1);
    // Four lessons less the HI one.
    EXPECT_EQ(countRows(d, d.lessons), 3);
}

TEST(GeneratedDatabase, TransactionCommitsOrRollsBackAsAWhole)
{
    TempDatabase temp;
    auto& d = temp.db;
    // The inner transaction ends well, but its row still belongs to the outer one. When the third
    // insert throws, the exception leaves the outer lambda, so lessons 1 and 2 are both undone and
    // the caller gets the same exception type.
    EXPECT_THROW(d.transaction([&] {
        d.insert(d.lessons, lessonCompanion(QStringLiteral("1"), 1));
        d.transaction([&] { d.insert(d.lessons, lessonCompanion(QStringLiteral("2"), 2)); });
        d.insert(d.lessons, LessonTableCompanion {.serverId = QStringLiteral("3")}); // refused
    }),
        db::InvalidDataException);
    EXPECT_EQ(countRows(d, d.lessons), 0);

    // The lambda's result becomes the result of transaction. The id is 2 because the rolled back
    // rows used up no rowid.
    const qint64 id = d.transaction([&] {
        d.insert(d.lessons, lessonCompanion(QStringLiteral("1"), 1));
        return d.insert(d.lessons, lessonCompanion(QStringLiteral("2"), 2));
    });
    EXPECT_EQ(id, 2);
    EXPECT_EQ(countRows(d, d.lessons), 2);
}
