/*
 * Checks how the local database stores the progress of sub-lessons and finds the place at which a
 * lesson resumes. Events are written as short Start and Complete values; companionOf turns them
 * into the row to store and rowOf builds the row expected back, so both use the same lesson and
 * clock. Within a test, rows, stored language and log carry over from one step to the next, so the
 * loops over cases first reset what they depend on. Other tests make the store fail and then look
 * at the log and the file of pending rows.
 */
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using ProgressStoreTest = SeededCourseTest;

// Times are small offsets from this base, so at(5) is 1'700'000'005 seconds after the Unix epoch.
constexpr qint64 kEpoch = 1'700'000'000;

QDateTime at(int second)
{
    return QDateTime::fromSecsSinceEpoch(kEpoch + second, Qt::LocalTime);
}

// A sub-lesson's start, as the welcome screen stores it.
struct Start {
    int second;
    const char* language = "mr";
    const char* subLesson = "1012";
};
// A sub-lesson's end, as the shared progress routine stores it.
struct Complete {
    // The cases fill these fields by position, so their order matters: Complete {5, 30, 90, 8, 1}
    // is second 5, speed 30, accuracy 90, score 8 and lessonCompleted 1. In Row, lessonCompleted
    // comes before the speed instead.
    int second;
    double speed = 0;
    double accuracy = 0;
    double score = 0;
    qint64 lessonCompleted = 0;
    const char* language = "mr";
    const char* subLesson = "1012";
};
using Event = std::variant<Start, Complete>;

// The id stays unset, so the database numbers the row. A start keeps the zero results set here,
// while a completion overwrites them.
UserProgressTableCompanion companionOf(const Event& event)
{
    UserProgressTableCompanion companion {
        .lesson_id = QStringLiteral("101"),
        .lesson_name = QStringLiteral("Keys"),
        .lesson_completed = 0,
        .speed = 0.0,
        .accuracy = 0.0,
        .score = 0.0,
    };
    if (const auto* start = std::get_if<Start>(&event)) {
        companion.language = QString::fromLatin1(start->language);
        companion.status = QStringLiteral("in_progress");
        companion.sublesson_id = QString::fromLatin1(start->subLesson);
        companion.last_update_at_server = std::optional<QDateTime>(at(start->second));
        companion.last_update_at_local = std::optional<QDateTime>(at(start->second));
    } else {
        // Event has two alternatives, so this get cannot throw once the event is known to be no
        // Start. A third alternative would need a branch of its own, or std::get would throw
        // std::bad_variant_access.
        const auto& complete = std::get<Complete>(event);
        companion.language = QString::fromLatin1(complete.language);
        companion.status = QStringLiteral("completed");
        companion.sublesson_id = QString::fromLatin1(complete.subLesson);
        companion.lesson_completed = complete.lessonCompleted;
        companion.last_update_at_server = std::optional<QDateTime>(at(complete.second));
        companion.last_update_at_local = std::optional<QDateTime>(at(complete.second));
        companion.speed = complete.speed;
        companion.accuracy = complete.accuracy;
        companion.score = complete.score;
    }
    return companion;
}

// A stored row as the test expects it.
struct Row {
    const char* status;
    // The two times are kept apart because a repeated start moves the local one alone:
    // {"in_progress", 1, 7} was begun at second 1 and started again at second 7.
    int serverSecond;
    int localSecond;
    qint64 lessonCompleted = 0;
    double speed = 0;
    double accuracy = 0;
    double score = 0;
    const char* language = "mr";
    const char* subLesson = "1012";
};

// The id is passed separately, as it depends on the order of insertion and not on the event.
UserProgressTableData rowOf(qint64 id, const Row& row)
{
    return UserProgressTableData {
        .id = id,
        .lesson_id = QStringLiteral("101"),
        .lesson_name = QStringLiteral("Keys"),
        .language = QString::fromLatin1(row.language),
        .status = QString::fromLatin1(row.status),
        .sublesson_id = QString::fromLatin1(row.subLesson),
        .lesson_completed = row.lessonCompleted,
        .last_update_at_server = at(row.serverSecond),
        .last_update_at_local = at(row.localSecond),
        .speed = row.speed,
        .accuracy = row.accuracy,
        .score = row.score,
    };
}

// Sorting by id gives the order of insertion, which lets the caller compare with its expected list
// index by index.
std::vector<UserProgressTableData> allProgressRows(HomeRemoteDatasource& db)
{
    return db.select(db.userProgressTable(), {}, {db::ascending(db.userProgressTable().id())});
}

} // namespace

TEST_F(ProgressStoreTest, StartsAndCompletionsOfASubLesson)
{
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Row> rows;
    };
    // In "another language" the "hi" completion at second 3 closes row 2, begun at second 2, and
    // leaves the "mr" row 1 open. In "complete twice" the second completion still reports inTable
    // although it changes nothing: its 99, 99 and 9 do not appear in the row.
    const Case cases[] = {
        {"start", {Start {1}}, {{"in_progress", 1, 1}}},
        // The completion closes the open row with its flag, times and results.
        {"start and complete", {Start {1}, Complete {5, 30, 90, 8, 1}}, {{"completed", 5, 5, 1, 30, 90, 8}}},
        // Starting again only refreshes the open row's local time.
        {"start twice", {Start {1}, Start {7}}, {{"in_progress", 1, 7}}},
        {"start, complete, start, complete",
            {Start {1}, Complete {2, 10, 50, 2}, Start {3}, Complete {4, 20, 60, 3}},
            {{"completed", 2, 2, 0, 10, 50, 2}, {"completed", 4, 4, 0, 20, 60, 3}}},
        {"complete alone", {Complete {3, 25, 80, 4, 1}}, {{"completed", 3, 3, 1, 25, 80, 4}}},
        {"complete twice", {Complete {3, 25, 80, 4}, Complete {9, 99, 99, 9}}, {{"completed", 3, 3, 0, 25, 80, 4}}},
        // The language is part of the key.
        {"another language",
            {Start {1}, Start {2, "hi"}, Complete {3, 40, 100, 5, 0, "hi"}},
            {{"in_progress", 1, 1}, {"completed", 3, 3, 0, 40, 100, 5, "hi"}}},
        {"another sub-lesson",
            {Start {1}, Start {2, "mr", "1013"}},
            {{"in_progress", 1, 1}, {"in_progress", 2, 2, 0, 0, 0, 0, "mr", "1013"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and a row left by the former case could be taken for the
        // open or completed row of the next.
        db().deleteWhere(db().userProgressTable());
        // SQLite remembers the last AUTOINCREMENT id here even when the rows are gone. Without
        // this reset the second case would start at id 2, while rowOf is given 1 for its first
        // row.
        db().customStatement(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'user_progress_table'"));
        for (const Event& event : c.events)
            EXPECT_EQ(db().fillUserProgressTable(companionOf(event)), ProgressSaving::inTable);
        std::vector<UserProgressTableData> expected;
        for (const Row& row : c.rows)
            expected.push_back(rowOf(static_cast<qint64>(expected.size()) + 1, row));
        // Ids run on in the order of insertion; an update keeps its row's id.
        const auto stored = allProgressRows(db());
        // The loop below indexes both lists up to stored.size(), so a difference in size has to
        // end the test here.
        ASSERT_EQ(stored.size(), expected.size());
        for (std::size_t i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i], expected[i]) << stored[i].toString().toStdString();
    }
}

TEST_F(ProgressStoreTest, AStoreThatFailsIsLoggedAndItsRowKeptAside)
{
    // An event without its lesson id cannot be keyed: it is no row to keep.
    UserProgressTableCompanion keyless = companionOf(Start {1});
    keyless.lesson_id.reset();
    EXPECT_EQ(db().fillUserProgressTable(keyless), ProgressSaving::rejected);
    EXPECT_EQ(db().markSublessonToCompletedFromLocalDB(keyless), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Error: The progress event has no lesson_id")));
    // This store is made before the failures below and asked again after them, so rowsOf has to
    // return what has been written since.
    const PendingProgressStore pending(fake().platform.folders->applicationSupport());
    EXPECT_TRUE(pending.rowsOf(std::nullopt).isEmpty());

    // SQLite's own refusal is logged as such, and the row is not lost: nobody is signed in, so it
    // is nobody known's.
    db().customStatement(QStringLiteral("DROP TABLE user_progress_table"));
    // Drops the messages about the keyless event, so that the count below covers just the next two
    // calls.
    log.clear();
    EXPECT_EQ(db().fillUserProgressTable(companionOf(Start {1})), ProgressSaving::inPendingFile);
    // Only the start is put aside: the completion at second 2 returns 0 and adds no row, which is
    // why one row is expected from two failed calls.
    EXPECT_EQ(db().markSublessonToCompletedFromLocalDB(companionOf(Complete {2})), 0);
    const QStringList failures = log.lines().filter(QStringLiteral("Exception"));
    ASSERT_EQ(failures.size(), 2) << log.lines().join(u'\n').toStdString();
    for (const QString& line : failures)
        EXPECT_TRUE(line.startsWith(QStringLiteral("SQLite Exception: no such table: user_progress_table"))) << line.toStdString();
    const QList<UserProgressTableData> kept = pending.rowsOf(std::nullopt);
    // first() needs a list that is not empty, hence the assertion before it.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().sublesson_id, QStringLiteral("1012"));
    EXPECT_EQ(kept.first().status, QStringLiteral("in_progress"));
    EXPECT_EQ(kept.first().last_update_at_local, at(1));
}

TEST_F(ProgressStoreTest, TheRowsOfTheCurrentLanguageAndTheirDeletion)
{
    // Five events make four rows: the completion at second 3 closes row 1, "hi" is row 2, "1013"
    // is row 3 and "en_mr" is row 4.
    for (const Event& event : std::vector<Event> {Start {1}, Start {2, "hi"}, Complete {3, 10, 20, 30},
             Start {4, "mr", "1013"}, Start {5, "en_mr"}})
        ASSERT_EQ(db().fillUserProgressTable(companionOf(event)), ProgressSaving::inTable);

    // The stored "MR" reads the rows written under "mr", in the order they were written.
    const QList<UserProgressTableData> current = db().getProgressOfCurrentUser();
    ASSERT_EQ(current.size(), 2);
    // The ids 1 and 3 show that the "hi" row between them was left out.
    EXPECT_EQ(current.at(0), rowOf(1, {"completed", 3, 3, 0, 10, 20, 30}));
    EXPECT_EQ(current.at(1), rowOf(3, {"in_progress", 4, 4, 0, 0, 0, 0, "mr", "1013"}));

    // The code has to match as a whole: "EN_MR" finds the single "en_mr" row and none of the "mr"
    // rows.
    local.setCourseLanguage(QStringLiteral("EN_MR"));
    EXPECT_EQ(db().getProgressOfCurrentUser().size(), 1);

    // Without a stored language this read throws, unlike fetchLessonProgressFromDB, which falls
    // back to "mr".
    local.clearCourseLanguage();
    EXPECT_THROW(db().getProgressOfCurrentUser(), db::DatabaseException);

    // The deletion depends on no course language: the rows of all three languages go, although the
    // stored one was just cleared. A second call finds nothing and returns 0.
    EXPECT_EQ(db().deleteAllProgressAfterLogout(), 4);
    EXPECT_TRUE(allProgressRows(db()).empty());
    EXPECT_EQ(db().deleteAllProgressAfterLogout(), 0);
}

// The newest row in the course language decides. An open one resumes at its own sub-lesson and a
// completed one at the next; after the last sub-lesson, or without any progress, the lesson begins
// at its first.
TEST_F(ProgressStoreTest, TheSubLessonAtWhichALessonResumes)
{
    struct Progress {
        const char* status;
        const char* subLesson;
        int second;
        const char* language = "mr";
    };
    struct Case {
        const char* name;
        std::vector<Progress> rows; // in the order written
        const char* lesson;
        std::optional<QString> stored;
        std::optional<QString> resume; // server id, or nothing
    };
    // Lesson 101 has 1011, 1012 and 1013 in this order. In "newest counts", going by the row
    // written last would give 1012, the one after 1011. In "other language ignored", counting the
    // "hi" row would give 1013. The unknown id 7777 leads back to the first sub-lesson when
    // completed, but to nothing when open.
    const Case cases[] = {
        {"no progress", {}, "101", QStringLiteral("MR"), QStringLiteral("1011")},
        {"open", {{"in_progress", "1012", 5}}, "101", QStringLiteral("MR"), QStringLiteral("1012")},
        {"completed", {{"completed", "1012", 5}}, "101", QStringLiteral("MR"), QStringLiteral("1013")},
        {"last completed", {{"completed", "1013", 5}}, "101", QStringLiteral("MR"), QStringLiteral("1011")},
        // The newest by local time, not by order of writing.
        {"newest counts", {{"in_progress", "1013", 9}, {"completed", "1011", 4}}, "101", QStringLiteral("MR"),
            QStringLiteral("1013")},
        // Of two rows of the same second, the one written later.
        {"same second", {{"completed", "1011", 4}, {"in_progress", "1012", 4}}, "101", QStringLiteral("MR"),
            QStringLiteral("1012")},
        {"other language ignored", {{"completed", "1011", 4}, {"completed", "1012", 9, "hi"}}, "101",
            QStringLiteral("MR"), QStringLiteral("1012")},
        {"unknown completed", {{"completed", "7777", 5}}, "101", QStringLiteral("MR"), QStringLiteral("1011")},
        {"unknown open", {{"in_progress", "7777", 5}}, "101", QStringLiteral("MR"), std::nullopt},
        {"no sub-lessons", {}, "103", QStringLiteral("MR"), std::nullopt},
        // Without a stored language: the rows of "mr" and the sub-lessons of "MR".
        {"no language", {{"completed", "1011", 5}, {"completed", "1012", 9, "hi"}}, "101", std::nullopt,
            QStringLiteral("1012")},
        {"hindi", {{"in_progress", "1013", 5, "hi"}}, "101", QStringLiteral("HI"), QStringLiteral("1013")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().deleteWhere(db().userProgressTable());
        for (const Progress& progress : c.rows) {
            // Rows are inserted directly and not through fillUserProgressTable, so that times may
            // run backwards and a completed row needs no start. The Start supplies key and times,
            // and the next line replaces its status.
            UserProgressTableCompanion row = companionOf(Start {progress.second, progress.language, progress.subLesson});
            row.status = QString::fromLatin1(progress.status);
            db().insert(db().userProgressTable(), row);
        }
        // The stored language outlives a case, so each case has to set or clear it.
        if (c.stored)
            local.setCourseLanguage(*c.stored);
        else
            local.clearCourseLanguage();
        // Otherwise a message from an earlier case could satisfy the check in the else branch.
        log.clear();
        const std::optional<SubLessonTableData> resume = db().fetchLessonProgressFromDB(QString::fromLatin1(c.lesson));
        // Once both sides agree, *c.resume below is sure to hold a value.
        ASSERT_EQ(resume.has_value(), c.resume.has_value());
        if (resume) {
            EXPECT_EQ(resume->serverId, *c.resume);
            EXPECT_EQ(resume->courseLanguageId, c.stored.value_or(QStringLiteral("MR")));
        } else {
            EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Exception occur in creating user on server ")));
        }
    }
}

TEST_F(ProgressStoreTest, AResumeOnABrokenDatabaseGivesNothing)
{
    local.breakDatabaseFile();
    EXPECT_FALSE(db().fetchLessonProgressFromDB(QStringLiteral("101")).has_value());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Exception occur in creating user on server The database file could not be opened: unable to open database file")));
    // A file that cannot be opened is logged with "Error:", while a statement refused by SQLite,
    // as with the dropped table above, is logged with "SQLite Exception:". The row goes to the
    // pending file in both cases.
    EXPECT_EQ(db().fillUserProgressTable(companionOf(Start {1})), ProgressSaving::inPendingFile);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Error: The database file could not be opened: unable to open database file")));
}
