/*
 * Checks how the JSON text of a lesson body becomes a tree of lessons, sub-lessons, tasks and
 * sub-tasks, and how a bad value in it is reported. Small builders wrap a few fields in the least
 * JSON that reaches the wanted level, and the result goes through parse, or through failureOf when
 * the message is what matters. The prefix constants are joined from the outermost level inwards to
 * spell the expected message. Further tests compare the other ways in with the plain decode: one
 * lesson at a time, a check that only counts, and an object already decoded by Qt. Expected ids
 * and counts taken from content/lessons.json depend on that fixture, so the two must change
 * together.
 */
#include "home/data/model/lesson_model.h"

#include "home/data/content_test_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <stdexcept>

namespace {

using namespace content_test;

using lesson_model::Lesson;
using lesson_model::LessonModel;

LessonModel parse(const QByteArray& text)
{
    return LessonModel::decode(text);
}

// Turns a failed parse into its message, so a test can compare plain strings. A body that parses
// gives "<parsed>", which matches no expected message. An exception that is not a
// ModelParseException passes through and fails the calling test.
QString failureOf(const QByteArray& text)
{
    try {
        parse(text);
    } catch (const ModelParseException& failure) {
        return failure.message();
    }
    return QStringLiteral("<parsed>");
}

// A lesson wrapped in the smallest body around it.
QByteArray bodyWithLesson(const QByteArray& lessonFields)
{
    // The fields are pasted in as raw JSON, so the caller writes the quotes and commas. The empty
    // sub_lessons is there because a lesson without that list is refused, which would hide the
    // fault under test.
    return R"({"lessons": [{"sub_lessons": [], )" + lessonFields + "}]}";
}
QByteArray bodyWithSubLesson(const QByteArray& subLessonFields)
{
    return R"({"lessons": [{"sub_lessons": [{"tasks": [], )" + subLessonFields + "}]}]}";
}
QByteArray bodyWithTask(const QByteArray& taskFields)
{
    // Unlike the other builders, this one supplies no list of its own: a task needs both
    // reinforcement_types and sub_tasks, and the tests leave out one or the other to see it
    // reported.
    return R"({"lessons": [{"sub_lessons": [{"tasks": [{)" + taskFields + "}]}]}]}";
}
QByteArray bodyWithSubTask(const QByteArray& subTaskFields)
{
    return R"({"lessons": [{"sub_lessons": [{"tasks": [{"reinforcement_types": [], "sub_tasks": [{)" + subTaskFields
        + "}]}]}]}]}";
}

// The outermost prefix has no leading "Exception: ". The inner ones have it, because each level
// puts its own words in front of the whole failure that came from below.
const QString kLessonModel = QStringLiteral("Exception occur in lesson_model in parsing json ");
const QString kLesson = QStringLiteral("Exception: Exception occur in lesson in parsing json ");
const QString kSubLesson = QStringLiteral("Exception: Exception occur in sub_lesson in parsing json ");
const QString kTask = QStringLiteral("Exception: Exception occur in task in parsing json ");
const QString kSubTask = QStringLiteral("Exception: Exception occur in sub_task in parsing json ");
const QString kReinforcementType = QStringLiteral("Exception: Exception occur in reinforcement_type in parsing json ");
const QString kReinforcement = QStringLiteral("Exception: Exception occur in reinforcement in parsing json ");

TEST(LessonModelTest, ReadsTheWholeTreeOfTheFixture)
{
    // Must exist before the decode, since the lines counted at the end of the test are written
    // while the body is read.
    LogLines log;
    const LessonModel model = LessonModel::decode(readFixture(QStringLiteral("content/lessons.json")));
    // An assertion that stops the test, here and at the sizes below, because the lines after it
    // index into the list.
    ASSERT_EQ(model.lessons.size(), 2);

    const LessonBaseEntity& lesson = model.lessons[0];
    EXPECT_EQ(lesson.id, 11);
    EXPECT_EQ(lesson.name, QStringLiteral("Home row"));
    EXPECT_EQ(lesson.infoQuitting, InfoQuitting::INFO_QUITTING);
    // This field accepts a value of any kind, so the test converts it to an integer itself instead
    // of comparing an optional.
    EXPECT_EQ(lesson.infoSuccess.toInteger(), 5);
    EXPECT_EQ(lesson.infoQuittingAudio, std::nullopt);
    EXPECT_EQ(lesson.practiceOnly, false);
    EXPECT_EQ(lesson.isLocked, false);
    EXPECT_EQ(lesson.createdAt, std::nullopt);
    ASSERT_EQ(lesson.subLessons.size(), 2);

    const SublessonBaseEntity& subLesson = lesson.subLessons[0];
    EXPECT_EQ(subLesson.lessonType.id, 31);
    EXPECT_EQ(subLesson.lessonType.name, LessonTypeName::CHARACTER_PRACTICE);
    EXPECT_EQ(subLesson.infoQuittingAudio.toInteger(), 7);
    ASSERT_EQ(subLesson.tasks.size(), 2);

    const TaskBaseEntity& task = subLesson.tasks[0];
    ASSERT_EQ(task.reinforcementTypes.size(), 3);
    EXPECT_EQ(task.reinforcementTypes[0].name, ReinforcementTypeName::INITIAL);
    EXPECT_EQ(task.reinforcementTypes[0].reinforcements.size(), 4);
    EXPECT_EQ(task.reinforcementTypes[1].name, ReinforcementTypeName::LAST);
    // Names match by exact case, and one that does not match leaves the field empty without
    // failing the body.
    EXPECT_EQ(task.reinforcementTypes[2].name, std::nullopt) << "\"initial\" is not \"Initial\"";
    ASSERT_EQ(task.subTasks.size(), 2);
    EXPECT_EQ(task.subTasks[0].characterType.name, LessonTypeName::CHARACTER);
    EXPECT_EQ(task.subTasks[0].expectedInputType.name, LessonTypeName::EXACT);
    EXPECT_EQ(task.subTasks[0].typingFeedbackSupplement, TypingFeedbackSupplement::EMPTY);
    EXPECT_EQ(task.subTasks[1].typingFeedbackSupplement, TypingFeedbackSupplement::FLUFFY);
    EXPECT_EQ(task.subTasks[1].characterType.id, std::nullopt);
    EXPECT_EQ(subLesson.tasks[1].preloadedTextAudio.toDouble(), 12.5);

    EXPECT_EQ(lesson.subLessons[1].lessonType.id, std::nullopt);
    // EMPTY is a value of its own, distinct from the nullopt that an unrecognised string gives.
    EXPECT_EQ(model.lessons[1].infoQuitting, InfoQuitting::EMPTY);
    EXPECT_EQ(model.lessons[1].name, std::nullopt);
    // A null lesson_type, and the missing and null character and expected-input types of sub-task 52.
    EXPECT_EQ(log.lines().count(QStringLiteral("json is null in types")), 3);
}

TEST(LessonModelTest, ChainsTheFailureOfEveryLevelDownToTheBadValue)
{
    // Five levels wrap this one fault, so five prefixes come before the text that names the key,
    // the expected kind and the value found.
    EXPECT_EQ(failureOf(bodyWithSubTask(R"("id": "51")")),
        kLessonModel + kLesson + kSubLesson + kTask + kSubTask
            + QStringLiteral("SubTask.id: expected an integer or null, found the string \"51\""));
    // sub_tasks is given, so the missing reinforcement_types is the only fault. The task itself
    // reports it, and the chain ends at kTask.
    EXPECT_EQ(failureOf(bodyWithTask(R"("sub_tasks": [])")),
        kLessonModel + kLesson + kSubLesson + kTask
            + QStringLiteral("Task.reinforcement_types: expected a list, found nothing (the key is missing)"));
    // Reinforcements hang under a task beside its sub-tasks, so this chain branches off after
    // kTask and never includes kSubTask.
    EXPECT_EQ(failureOf(bodyWithTask(R"("sub_tasks": [], "reinforcement_types": [{"name": "Initial", "reinforcements": [{"id": 1.5}]}])")),
        kLessonModel + kLesson + kSubLesson + kTask + kReinforcementType + kReinforcement
            + QStringLiteral("Reinforcement.id: expected an integer or null, found the number 1.5"));
    EXPECT_EQ(failureOf("{}"),
        kLessonModel + QStringLiteral("LessonModel.lessons: expected a list, found nothing (the key is missing)"));
    // The element's kind is checked while the list is read, before a lesson is parsed from it.
    // Hence kLesson is absent and the index [0] tells which element is wrong.
    EXPECT_EQ(failureOf(R"({"lessons": [1]})"),
        kLessonModel + QStringLiteral("LessonModel.lessons[0]: expected an object, found the number 1"));
    EXPECT_EQ(failureOf(bodyWithSubLesson(R"("lesson_type": "Word Practice")")),
        kLessonModel + kLesson + kSubLesson
            + QStringLiteral("SubLesson.lesson_type: expected an object or null, found the string \"Word Practice\""));
}

// Bodies that must fail, each with the key that the message names.
TEST(LessonModelTest, RefusesValuesOfTheWrongKind)
{
    // Integers are judged by how they are written: 12.0 and 1e1 are refused although both are
    // whole numbers. Booleans are as strict, so 0 and 1 do not stand for false and true.
    const std::pair<QByteArray, const char*> cases[] = {
        {R"({"lessons": null})", "LessonModel.lessons"},
        {R"({"lessons": [{}]})", "Lesson.sub_lessons"},
        {bodyWithLesson(R"("id": "12")"), "Lesson.id"},
        {bodyWithLesson(R"("id": 12.0)"), "Lesson.id"},
        {bodyWithLesson(R"("number": 1e1)"), "Lesson.number"},
        {bodyWithLesson(R"("name": 3)"), "Lesson.name"},
        {bodyWithLesson(R"("is_locked": 1)"), "Lesson.is_locked"},
        {bodyWithLesson(R"("published": "yes")"), "Lesson.published"},
        {bodyWithLesson(R"("practice_only": 0)"), "Lesson.practice_only"},
        {bodyWithLesson(R"("name_audio": [])"), "Lesson.name_audio"},
        {R"({"lessons": [{"sub_lessons": [{}]}]})", "SubLesson.tasks"},
        {bodyWithSubLesson(R"("info_success": 5)"), "SubLesson.info_success"},
        {bodyWithSubLesson(R"("language_id": "2")"), "SubLesson.language_id"},
        {bodyWithSubLesson(R"("lesson_type": {"id": "31"})"), "Types.id"},
        {bodyWithTask(R"("reinforcement_types": [])"), "Task.sub_tasks"},
        {bodyWithTask(R"("reinforcement_types": [], "sub_tasks": {})"), "Task.sub_tasks"},
        {bodyWithTask(R"("reinforcement_types": [{"name": "Initial"}], "sub_tasks": [])"), "ReinforcementType.reinforcements"},
        {bodyWithTask(R"("reinforcement_types": [{"id": "1", "reinforcements": []}], "sub_tasks": [])"), "ReinforcementType.id"},
        {bodyWithSubTask(R"("dictation_applicable": "no")"), "SubTask.dictation_applicable"},
        {bodyWithSubTask(R"("keystrokes_count": "3")"), "SubTask.keystrokes_count"},
        {bodyWithSubTask(R"("character_type": [])"), "SubTask.character_type"},
    };
    for (const auto& [body, key] : cases) {
        const QString message = failureOf(body);
        EXPECT_TRUE(message.startsWith(kLessonModel)) << message.toStdString();
        // The colon ends the key, so that "Lesson.name:" cannot be satisfied by a message about
        // "Lesson.name_audio:".
        EXPECT_TRUE(message.contains(QLatin1String(key) + u':')) << key << " in " << message.toStdString();
    }
}

TEST(LessonModelTest, AcceptsNullsAnyValuesAndUnknownEnumerationStrings)
{
    EXPECT_TRUE(parse(R"({"lessons": []})").lessons.isEmpty());
    EXPECT_TRUE(parse(bodyWithLesson(R"("id": null)")).lessons[0].subLessons.isEmpty());
    EXPECT_EQ(parse(bodyWithLesson(R"("id": null)")).lessons[0].id, std::nullopt);
    // A null is_locked is read as false, not as an empty optional. A null id, by contrast, stays
    // empty.
    EXPECT_EQ(parse(bodyWithLesson(R"("is_locked": null)")).lessons[0].isLocked, false);
    EXPECT_EQ(parse(bodyWithLesson(R"("is_locked": true)")).lessons[0].isLocked, true);
    EXPECT_EQ(parse(bodyWithLesson(R"("info_quitting": "Bye")")).lessons[0].infoQuitting, std::nullopt);
    // Even a number is tolerated in an enumeration field and gives nullopt, whereas a plain text
    // field such as name refuses one.
    EXPECT_EQ(parse(bodyWithLesson(R"("info_quitting": 0)")).lessons[0].infoQuitting, std::nullopt);
    EXPECT_TRUE(parse(bodyWithLesson(R"("info_success": [1])")).lessons[0].infoSuccess.isArray());
    EXPECT_TRUE(parse(bodyWithLesson(R"("info_success_audio": {"a": 1})")).lessons[0].infoSuccessAudio.isMap());
    EXPECT_TRUE(parse(bodyWithLesson(R"("x_unknown": {"a": 1})")).lessons[0].infoSuccess.isNull());
    // device_id may hold any kind of value; a list does not fail the body.
    EXPECT_EQ(parse(R"({"lessons": [], "device_id": [1, 2]})").lessons.size(), 0);

    // The name is passed as JSON text with its own quotes, which lets the last check below pass
    // the bare number 7.
    const auto typeName = [](const QByteArray& name) {
        return parse(bodyWithSubLesson(R"("lesson_type": {"id": 1, "name": )" + name + "}"))
            .lessons[0]
            .subLessons[0]
            .lessonType.name;
    };
    EXPECT_EQ(typeName(R"("Word Practice with Steps")"), LessonTypeName::WORD_PRACTICE_WITH_STEPS);
    EXPECT_EQ(typeName(R"("With BackSpace")"), LessonTypeName::WITH_BACK_SPACE);
    EXPECT_EQ(typeName(R"("word practice")"), std::nullopt);
    // The trailing space matters: names are compared without trimming.
    EXPECT_EQ(typeName(R"("Word Practice ")"), std::nullopt);
    EXPECT_EQ(typeName("7"), std::nullopt);

    // A game kind names a sub-lesson's lesson type too (its walker screen); the two instruction
    // kinds and anything else do not.
    const auto gameKind = [](const QByteArray& name) {
        // Returns the whole type, since the loop below looks at both gameKind and name.
        return parse(bodyWithSubLesson(R"("lesson_type": {"id": 1, "name": )" + name + "}")).lessons[0].subLessons[0].lessonType;
    };
    const std::pair<const char*, std::optional<DifficultyTypeName>> kinds[] = {
        {R"("Character Falling")", DifficultyTypeName::CHARACTER_FALLING},
        {R"("Character Input")", DifficultyTypeName::CHARACTER_INPUT},
        {R"("Word Input")", DifficultyTypeName::WORD_INPUT},
        {R"("Word Puzzle")", DifficultyTypeName::WORD_PUZZLE},
        {R"("Text")", std::nullopt},
        {R"("Audio")", std::nullopt},
        {R"("word puzzle")", std::nullopt},
        {R"("Word Practice")", std::nullopt},
    };
    for (const auto& [name, kind] : kinds) {
        EXPECT_EQ(gameKind(name).gameKind, kind) << name;
        // The name is checked only for game kinds, where it must stay empty. A string that is no
        // game kind may still be a lesson type's name, so nothing is claimed about it here.
        if (kind) {
            EXPECT_EQ(gameKind(name).name, std::nullopt) << name;
        }
    }

    const SubTaskBaseEntity subTask = parse(bodyWithSubTask(R"("typing_feedback_supplement": "unknown", "dictation_type_id": [1])"))
                                          .lessons[0]
                                          .subLessons[0]
                                          .tasks[0]
                                          .subTasks[0];
    EXPECT_EQ(subTask.typingFeedbackSupplement, std::nullopt);
}

// A body is read one lesson at a time: each lesson is handed on before the next is decoded, and
// a fault further on still fails the body as decode does.
TEST(LessonModelTest, ReadsABodyOneLessonAtATime)
{
    const QByteArray fixture = readFixture(QStringLiteral("content/lessons.json"));
    // The ids go to a list owned by the caller, so those gathered before an exception are still
    // there afterwards. A count left at -1 would mean that the count callback never ran.
    const auto idsOf = [](const QByteArray& text, QList<qint64>& ids) {
        qsizetype count = -1;
        LessonModel::readEach(
            text, [&](qsizetype total) { count = total; }, [&](const LessonBaseEntity& lesson) { ids << lesson.id.value_or(-1); });
        return count;
    };
    QList<qint64> ids;
    EXPECT_EQ(idsOf(fixture, ids), 2);
    QList<qint64> decoded;
    for (const LessonBaseEntity& lesson : parse(fixture).lessons)
        decoded << lesson.id.value_or(-1);
    EXPECT_EQ(ids, decoded);

    // The second lesson is broken: not JSON, or a value of the wrong kind after a fault further on.
    const qsizetype second = fixture.indexOf("\"id\": 12,");
    // indexOf gives -1 when the text is absent, and the replacements below would then not break
    // the second lesson.
    ASSERT_GT(second, 0);
    // The third case has two faults: a string id, then a list with a trailing comma later in the
    // body. The malformed JSON is what gets reported, so a value's failure cannot be thrown before
    // the rest of the text has been decoded.
    const std::pair<QByteArray, const char*> broken[] = {
        {QByteArray(fixture).replace(second, 10, "\"id\": tru,"), "Invalid JSON: "},
        {QByteArray(fixture).replace(second, 10, "\"id\": \"12\","), "Exception occur in lesson_model in parsing json Exception: "},
        {QByteArray(fixture).replace(second, 10, "\"id\": \"12\",").replace("\"device_id\": \"desk-1\"", "\"device_id\": [1,]"),
            "Invalid JSON: "},
    };
    for (const auto& [text, failure] : broken) {
        SCOPED_TRACE(failure);
        // The list is shared by the cases, so ids from an earlier one would spoil the comparison
        // at the end of the loop.
        ids.clear();
        try {
            idsOf(text, ids);
            // Records the failure without leaving the test, so the ids are still compared below.
            ADD_FAILURE() << "read";
        } catch (const ContentJsonException& error) {
            EXPECT_TRUE(error.message().startsWith(QLatin1String(failure))) << error.message().toStdString();
        }
        EXPECT_EQ(ids, QList<qint64> {decoded.first()}) << "the first lesson was handed on before the second was read";
    }

    // What the receiver throws is not a failure of the body.
    EXPECT_THROW(LessonModel::readEach(fixture, {}, [](const LessonBaseEntity&) { throw std::runtime_error("full"); }), std::runtime_error);
}

// A check reads the body as decode does but keeps only the count, and leaves the null types to
// the reading that stores it.
TEST(LessonModelTest, ACheckCountsTheLessonsQuietly)
{
    const QByteArray fixture = readFixture(QStringLiteral("content/lessons.json"));
    LogLines log;
    EXPECT_EQ(LessonModel::check(fixture), 2);
    EXPECT_EQ(LessonModel::check(R"({"lessons": []})"), 0);
    // Has to come before readEach, which writes to the same log. The count of 3 afterwards shows
    // that the fixture does hold null types and that check kept silent about them.
    EXPECT_EQ(log.lines().count(QStringLiteral("json is null in types")), 0);
    LessonModel::readEach(fixture, {}, [](const LessonBaseEntity&) {});
    EXPECT_EQ(log.lines().count(QStringLiteral("json is null in types")), 3);
    // Counting does not skip validation: a wrong value inside a lesson fails the check just as it
    // fails a decode.
    EXPECT_THROW(LessonModel::check(bodyWithLesson(R"("id": 12.0)")), ModelParseException);
    EXPECT_THROW(LessonModel::check("{\"lessons\": []"), JsonDecodeException);
}

TEST(LessonModelTest, ReadsABodyDecodedByQtToo)
{
    const LessonModel model = LessonModel::fromJson(QJsonObject {{QStringLiteral("lessons"), QJsonArray {}}});
    EXPECT_TRUE(model.lessons.isEmpty());
    // An object without the lessons key is refused here with the same exception type as its text
    // form.
    EXPECT_THROW(LessonModel::fromJson(QJsonObject {}), ModelParseException);
}

TEST(LessonModelTest, BuildsALessonFromSomeOfItsFields)
{
    // The inner braces fill the part of Lesson that holds the fields. Designated initializers must
    // follow the order of declaration, so id comes before number.
    Lesson lesson {{.id = 3, .number = 4}};
    EXPECT_EQ(lesson.id, 3);
    EXPECT_EQ(lesson.number, 4);
    EXPECT_EQ(lesson.name, std::nullopt);
    // A field not named stays empty, unlike a decoded lesson, where a null is_locked becomes
    // false.
    EXPECT_EQ(lesson.isLocked, std::nullopt);
    lesson.isLocked = false;
    EXPECT_EQ(lesson.isLocked, false);
}

} // namespace
