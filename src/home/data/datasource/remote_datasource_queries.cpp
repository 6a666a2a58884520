// The lesson tree: lessons of a list category, sub-lessons, tasks, sub-tasks, lesson types,
// expected input types and the stored user.

#include "home/data/datasource/remote_datasource.h"

#include "core/platform/log.h"
#include "core/util/constant.h"
#include "home/data/datasource/local_data_support.h"


using local_data::toList;

// Both the lesson and the course language must match. No sort is requested, so callers should not
// count on an order, and an exception from the read passes to the caller.
QList<SubLessonTableData> HomeRemoteDatasource::getSubLessonsDetailsById(const QString& courseLanguage,
    const QString& lessonId)
{
    const SubLessonTableTable& subLessons = subLessonTable();
    return toList(select(subLessons,
        db::equals(subLessons.lessonId(), lessonId) && db::equals(subLessons.courseLanguageId(), courseLanguage)));
}

// Filters by lesson type instead of lesson, so one result can mix sub-lessons that belong to
// different lessons.
QList<SubLessonTableData> HomeRemoteDatasource::getSubLessonsDetailsOfHelpById(const QString& courseLanguage,
    const QString& lessonTypeId)
{
    const SubLessonTableTable& subLessons = subLessonTable();
    return toList(select(subLessons,
        db::equals(subLessons.lessonTypeId(), lessonTypeId) && db::equals(subLessons.courseLanguageId(), courseLanguage)));
}

QList<TaskTableData> HomeRemoteDatasource::getListOfTaskFromLocalDb(const QString& subLessonId)
{
    // The language comes from local storage, not from the caller. Without a stored one the result
    // is an empty list, which looks the same to the caller as a sub-lesson without tasks.
    const std::optional<QString> courseLanguage = local_data::storedCourseLanguage();
    if (!courseLanguage)
        return {};
    const TaskTableTable& tasks = taskTable();
    return toList(select(tasks,
        db::equals(tasks.subLessonId(), subLessonId) && db::equals(tasks.courseLanguageId(), *courseLanguage)));
}

QList<SubTaskTableData> HomeRemoteDatasource::getListOfSubTaskFromLocalDb(const QString& taskId)
{
    // Same rule as for tasks: with no stored course language the table is not read and the list is
    // empty.
    const std::optional<QString> courseLanguage = local_data::storedCourseLanguage();
    if (!courseLanguage)
        return {};
    const SubTaskTableTable& subTasks = subTaskTable();
    return toList(select(subTasks,
        db::equals(subTasks.taskId(), taskId) && db::equals(subTasks.courseLanguageId(), *courseLanguage)));
}

QList<LessonTableData> HomeRemoteDatasource::fetchLessonDataFromLocalDb(const QString& courseLanguage,
    LessonListCategory category)
{
    const LessonTableTable& lessons = lessonTable();
    // For the category all this stays default-constructed, yet it is still joined to the language
    // test in the final select. That query relies on an empty condition restricting nothing.
    db::Condition ofCategory;
    switch (category) {
    case LessonListCategory::practice:
        ofCategory = db::equals(lessons.practiceOnly(), true);
        break;
    case LessonListCategory::games: {
        // A lesson is a game when a game carries its number; a number that is no whole number
        // stands for no lesson.
        const OtherMasterGamesTableTable& games = otherMasterGamesTable();
        QList<qint64> numbers;
        for (const OtherMasterGamesTableData& game : select(games, db::equals(games.courseLanguageId(), courseLanguage))) {
            // Text that does not parse becomes -1, which works as "no lesson" only while no lesson
            // is numbered -1. Games numbered 3, 3 and an unparsable text leave the list 3, -1.
            const qint64 number = local_data::parseWholeNumber(game.number).value_or(-1);
            if (!numbers.contains(number))
                numbers.append(number);
        }
        ofCategory = db::isIn(lessons.number(), numbers);
        break;
    }
    case LessonListCategory::test: {
        // A lesson is a test when one of its sub-lessons is of a lesson type named ...TEST...
        const LessonTypeTableTable& types = lessonTypeTable();
        QList<QString> testTypeIds;
        // The pattern matches TEST anywhere in the name. SQLite's LIKE ignores ASCII case by
        // default, so a name such as "Contest" would then count too.
        for (const LessonTypeTableData& type : select(types,
                 db::equals(types.courseLanguageId(), courseLanguage) && db::like(types.name(), QStringLiteral("%TEST%")))) {
            if (!testTypeIds.contains(type.serverId))
                testTypeIds.append(type.serverId);
        }
        QList<QString> lessonIds;
        // Without a test type the sub-lesson read is skipped and lessonIds stays empty.
        if (!testTypeIds.isEmpty()) {
            const SubLessonTableTable& subLessons = subLessonTable();
            for (const SubLessonTableData& subLesson : select(subLessons,
                     db::equals(subLessons.courseLanguageId(), courseLanguage)
                         && db::isIn(subLessons.lessonTypeId(), testTypeIds))) {
                // A lesson with several test sub-lessons is collected once.
                if (!lessonIds.contains(subLesson.lessonId))
                    lessonIds.append(subLesson.lessonId);
            }
        }
        ofCategory = db::isIn(lessons.serverId(), lessonIds);
        break;
    }
    case LessonListCategory::all:
        break;
    }
    // The language test applies to every category, and the lessons come back by ascending number.
    return toList(select(lessons, db::equals(lessons.courseLanguageId(), courseLanguage) && ofCategory,
        {db::ascending(lessons.number())}));
}

// Every column is NOT NULL text of a binary collation: rows grouped by all of them are the rows
// equal in every field.
const QString HomeRemoteDatasource::firstOfEqualLessonTypesQuery = QStringLiteral(
    "SELECT * FROM lesson_type_table WHERE rowid IN ("
    " SELECT MIN(rowid) FROM lesson_type_table WHERE course_language_id = ?"
    " GROUP BY server_id, name, created_at, updated_at)"
    " ORDER BY rowid");

// Returns true when the read succeeds, even if it finds no lesson type; false means that an
// exception was caught and logged.
bool HomeRemoteDatasource::fetchListOfLessonTypeObject(const QString& courseLanguage)
{
    try {
        const LessonTypeTableTable& types = lessonTypeTable();
        // The import writes one lesson type row per sub-lesson: the first of equal rows is kept,
        // picked by SQLite, so that a course of thousands of sub-lessons reads a handful of rows.
        QList<LessonTypeTableData> distinct;
        // If rows 1 and 3 are equal and row 2 differs, the query yields rows 1 and 2, in rowid
        // order.
        for (const db::SqlRow& row : customSelect(firstOfEqualLessonTypesQuery, {courseLanguage}))
            distinct.append(types.map(row));
        // Assigned only after the last row is mapped, so a failure midway leaves the shared list
        // as it was.
        Constants::listOfLessonType = distinct;
        return true;
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Error accur in fetchListOfLessonTypeObject ") + local_data::errorText(error));
        return false;
    }
}

void HomeRemoteDatasource::fetchExpectedInputTypeWithItsId(const QString& courseLanguage)
{
    // The read finishes before the shared types are touched. Nothing is caught here, so a failing
    // read reaches the caller.
    Constants::addExpectedInputTypes(readExpectedInputTypes(courseLanguage));
}

// A handful of index look-ups however many sub-tasks name the types.
const QString HomeRemoteDatasource::distinctExpectedInputTypesQuery = QStringLiteral(
    "WITH RECURSIVE ids(id) AS ("
    " SELECT MIN(server_id) FROM expected_input_type_table WHERE course_language_id = ?"
    " UNION ALL"
    " SELECT (SELECT MIN(server_id) FROM expected_input_type_table WHERE course_language_id = ? AND server_id > ids.id)"
    " FROM ids WHERE ids.id IS NOT NULL)"
    " SELECT id, (SELECT name FROM expected_input_type_table WHERE course_language_id = ? AND server_id = ids.id"
    " ORDER BY rowid LIMIT 1) AS name"
    " FROM ids WHERE id IS NOT NULL");

// The query starts at the smallest server_id and steps to the next larger one until MIN finds none
// and gives NULL, which ends the recursion and is filtered out. Stored ids a, a, b give a, b, NULL
// and so two entries, each named by its row of lowest rowid. A language without rows gives an
// empty hash.
QHash<QString, QString> HomeRemoteDatasource::readExpectedInputTypes(const QString& courseLanguage)
{
    QHash<QString, QString> types;
    // The language is bound three times, once for each placeholder in the query.
    for (const db::SqlRow& row : customSelect(distinctExpectedInputTypesQuery, {courseLanguage, courseLanguage, courseLanguage})) {
        const QString id = row.value(QStringLiteral("id")).toString();
        // An id that is empty or the literal text "null" names no type and gets no entry.
        if (id == QLatin1String("null") || id.isEmpty())
            continue;
        types.insert(id, row.value(QStringLiteral("name")).toString());
    }
    return types;
}

std::optional<UserTableData> HomeRemoteDatasource::fetchUserDetails(qint64 userId)
{
    const UserTableTable& users = userTable();
    // Not const, so that the row can be moved out below.
    std::vector<UserTableData> rows = select(users, db::equals(users.id(), userId));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}
