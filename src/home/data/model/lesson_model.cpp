/*
 * Reads a lesson body into a tree of lessons, sub-lessons, tasks and sub-tasks, and chains the
 * failure texts on the way up. The whole-body entry points, whether they collect the lessons, hand
 * them on or just check them, meet in readLessons, where a ContentStream decodes one lesson at a
 * time and readLesson descends into it. The record readers run inside guarded, which puts the
 * model's source name before a failure. A NullTypesLog value is passed down the tree so that a
 * check can read without writing to the log. The stream holds reading failures back, so its finish
 * call has to come last to bring them out.
 */
#include "home/data/model/lesson_model.h"

#include "core/platform/log.h"

#include <QJsonDocument>

#include <stdexcept>
#include <utility>

namespace lesson_model {

namespace {

using namespace Qt::StringLiterals;

// Whether reading says so in the log when a type record is null ("json is null in types").
enum class NullTypesLog { Written, Quiet };

// Reads one model inside its guard: every failure is raised again, prefixed with the model's
// source name; a nested model's failure is quoted as "Exception: " and its message. A body that
// is not JSON fails as such, unprefixed.
template <typename Read>
auto guarded(const char* sourceName, Read&& read)
{
    // A lambda, so that the text is built on the failure path alone and a record that reads well
    // costs no string work.
    const auto prefix = [sourceName] {
        return QStringLiteral("Exception occur in ") + QLatin1String(sourceName) + QStringLiteral(" in parsing json ");
    };
    // The order of the handlers matters: JsonDecodeException is also a ContentJsonException and
    // would get a prefix if it were not caught first.
    try {
        return read();
    } catch (const JsonDecodeException&) {
        throw;
    } catch (const ModelParseException& nested) {
        // Prefixes pile up from the inside out. A failure M in a sub-task leaves its task as
        // "Exception occur in task in parsing json Exception: Exception occur in sub_task in
        // parsing json M".
        throw ModelParseException(prefix() + QStringLiteral("Exception: ") + nested.message());
    } catch (const ContentJsonException& failure) {
        throw ModelParseException(prefix() + failure.message());
    } catch (const std::exception& failure) {
        // Other standard exceptions, such as std::bad_alloc, lose their type here too and go on as
        // a ModelParseException with their what() text.
        throw ModelParseException(prefix() + QString::fromUtf8(failure.what()));
    }
}

Types readTypes(const std::optional<ContentObject>& json, NullTypesLog log)
{
    return guarded("type", [&] {
        Types types;
        if (!json) {
            // A null record is a normal result, not a failure: the caller gets a record without id
            // and name, and the mode decides just about the log line.
            if (log == NullTypesLog::Written)
                Log::write(QStringLiteral("json is null in types"));
            return types;
        }
        const JsonFields fields(*json, "Types");
        types.id = fields.integer("id"_L1);
        types.name = fields.enumeration("name"_L1, lessonTypeNameValues());
        return types;
    });
}

// A type record under `key`: an object, or null/absent for an empty record.
Types typesAt(const JsonFields& fields, QLatin1StringView key, NullTypesLog log)
{
    // objectOrNone runs before the "type" guard is entered. A text in place of the object is
    // therefore reported by the owner's guard, such as sub_task, while a bad id inside the object
    // gets the "type" prefix first.
    return readTypes(fields.objectOrNone(key), log);
}

// A sub-lesson's lesson type: a lesson type name, or else one of the four game kinds.
Types lessonTypeAt(const JsonFields& fields, NullTypesLog log)
{
    const std::optional<ContentObject> json = fields.objectOrNone("lesson_type"_L1);
    Types types = readTypes(json, log);
    // A known lesson type name wins, and without an object there is no name to try a second time.
    if (types.name || !json)
        return types;
    // The same object is read again with the difficulty names, because readTypes drops a name it
    // does not know. The record's name stays empty then, and gameKind carries the result.
    const auto kind = JsonFields(*json, "Types").enumeration("name"_L1, difficultyTypeNameValues());
    // A difficulty name without a game type is ignored, so name and gameKind can both end up empty
    // and the sub-lesson still reads.
    if (kind && gameTypeFromDifficultyName(toString(*kind)))
        types.gameKind = kind;
    return types;
}

SubTask readSubTask(const ContentObject& json, NullTypesLog log)
{
    return guarded("sub_task", [&] {
        const JsonFields fields(json, "SubTask");
        SubTask subTask;
        // The numbers may be null or missing; a fraction, an exponent or a text fails the
        // sub-task, and with it the lesson around it.
        subTask.id = fields.integer("id"_L1);
        subTask.taskId = fields.integer("task_id"_L1);
        subTask.characterTypeId = fields.integer("character_type_id"_L1);
        subTask.expectedInputTypeId = fields.integer("expected_input_type_id"_L1);
        subTask.number = fields.integer("number"_L1);
        subTask.startingCursorPos = fields.integer("starting_cursor_pos"_L1);
        subTask.expectedCursorPos = fields.integer("expected_cursor_pos"_L1);
        fields.flag("dictation_applicable"_L1); // read for its kind, not held
        subTask.keystrokesCount = fields.integer("keystrokes_count"_L1);
        subTask.instruction = fields.text("instruction"_L1);
        // Either type may be null, which gives an empty record and, in the Written mode, one log
        // line for each.
        subTask.characterType = typesAt(fields, "character_type"_L1, log);
        subTask.expectedInputType = typesAt(fields, "expected_input_type"_L1, log);
        subTask.expectedInput = fields.text("expected_input"_L1);
        subTask.typingFeedbackSupplement
            = fields.enumeration("typing_feedback_supplement"_L1, typingFeedbackSupplementValues());
        subTask.infoSuccess = fields.text("info_success"_L1);
        subTask.instructionAudio = fields.text("instruction_audio"_L1);
        subTask.feedbackAudio = fields.text("feedback_audio"_L1);
        subTask.infoSuccessAudio = fields.text("info_success_audio"_L1);
        return subTask;
    });
}

Task readTask(const ContentObject& json, NullTypesLog log)
{
    return guarded("task", [&] {
        const JsonFields fields(json, "Task");
        Task task;
        task.id = fields.integer("id"_L1);
        task.subLessonId = fields.integer("sub_lesson_id"_L1);
        task.number = fields.integer("number"_L1);
        task.reinforcementApplicable = fields.flag("reinforcement_applicable"_L1);
        task.reinforcementCount = fields.integer("reinforcement_count"_L1);
        task.languageId = fields.integer("language_id"_L1);
        task.instruction = fields.text("instruction"_L1);
        task.preloadedText = fields.text("preloaded_text"_L1);
        task.instructionAudio = fields.text("instruction_audio"_L1);
        task.preloadedTextAudio = fields.any("preloaded_text_audio"_L1);
        // This reader takes no log argument, since neither ReinforcementType nor Reinforcement
        // reads a type record.
        task.reinforcementTypes
            = fields.list<ReinforcementTypeBaseEntity>("reinforcement_types"_L1, ReinforcementType::fromJson);
        // JsonFields::list gives its reader the element alone, so the lambda carries the log
        // choice down to the sub-tasks.
        task.subTasks = fields.list<SubTaskBaseEntity>(
            "sub_tasks"_L1, [log](const ContentObject& item) { return readSubTask(item, log); });
        return task;
    });
}

SubLesson readSubLesson(const ContentObject& json, NullTypesLog log)
{
    return guarded("sub_lesson", [&] {
        const JsonFields fields(json, "SubLesson");
        SubLesson subLesson;
        subLesson.id = fields.integer("id"_L1);
        subLesson.lessonId = fields.integer("lesson_id"_L1);
        subLesson.lessonTypeId = fields.integer("lesson_type_id"_L1);
        subLesson.number = fields.integer("number"_L1);
        fields.integer("language_id"_L1); // read for its kind, not held
        subLesson.title = fields.text("title"_L1);
        subLesson.lessonType = lessonTypeAt(fields, log);
        subLesson.instruction = fields.text("instruction"_L1);
        subLesson.infoSuccess = fields.text("info_success"_L1);
        // Kept as it came for a sub-lesson, while readLesson matches the same key against an
        // enumeration.
        subLesson.infoQuitting = fields.any("info_quitting"_L1);
        subLesson.titleAudio = fields.any("title_audio"_L1);
        subLesson.instructionAudio = fields.text("instruction_audio"_L1);
        subLesson.infoSuccessAudio = fields.text("info_success_audio"_L1);
        subLesson.infoQuittingAudio = fields.any("info_quitting_audio"_L1);
        subLesson.tasks
            = fields.list<TaskBaseEntity>("tasks"_L1, [log](const ContentObject& item) { return readTask(item, log); });
        return subLesson;
    });
}

Lesson readLesson(const ContentObject& json, NullTypesLog log)
{
    return guarded("lesson", [&] {
        const JsonFields fields(json, "Lesson");
        Lesson lesson;
        lesson.id = fields.integer("id"_L1);
        lesson.number = fields.integer("number"_L1);
        lesson.name = fields.text("name"_L1);
        // An unknown text gives nothing here, so it is not kept and does not fail the lesson.
        lesson.infoQuitting = fields.enumeration("info_quitting"_L1, infoQuittingValues());
        lesson.infoSuccess = fields.any("info_success"_L1);
        lesson.nameAudio = fields.text("name_audio"_L1);
        lesson.infoQuittingAudio = fields.text("info_quitting_audio"_L1);
        lesson.infoSuccessAudio = fields.any("info_success_audio"_L1);
        // Sub-lessons are read with their whole subtree before the remaining keys, so a fault deep
        // in a task is reported ahead of a wrong published or practice_only.
        lesson.subLessons = fields.list<SublessonBaseEntity>(
            "sub_lessons"_L1, [log](const ContentObject& item) { return readSubLesson(item, log); });
        fields.flag("published"_L1); // read for its kind, not held
        lesson.practiceOnly = fields.flag("practice_only"_L1);
        lesson.lessonTypeName = fields.text("lesson_type_name"_L1);
        // A missing or null flag means unlocked; a value that is not a boolean still fails.
        lesson.isLocked = fields.flag("is_locked"_L1).value_or(false);
        return lesson;
    });
}

} // namespace

Types Types::fromJson(const std::optional<ContentObject>& json)
{
    // The public readers use the Written mode; Quiet is reached through LessonModel::check alone.
    return readTypes(json, NullTypesLog::Written);
}

Reinforcement Reinforcement::fromJson(const ContentObject& json)
{
    return guarded("reinforcement", [&] {
        const JsonFields fields(json, "Reinforcement");
        Reinforcement reinforcement;
        reinforcement.id = fields.integer("id"_L1);
        reinforcement.instruction = fields.text("instruction"_L1);
        reinforcement.instructionAudio = fields.text("instruction_audio"_L1);
        return reinforcement;
    });
}

ReinforcementType ReinforcementType::fromJson(const ContentObject& json)
{
    return guarded("reinforcement_type", [&] {
        const JsonFields fields(json, "ReinforcementType");
        ReinforcementType type;
        fields.integer("id"_L1); // read for its kind, not held
        type.name = fields.enumeration("name"_L1, reinforcementTypeNameValues());
        // Reinforcement::fromJson has a guard of its own, so a failure below carries both
        // prefixes, with reinforcement_type on the outside.
        type.reinforcements = fields.list<ReinforcementBaseEntity>("reinforcements"_L1, Reinforcement::fromJson);
        return type;
    });
}

SubTask SubTask::fromJson(const ContentObject& json)
{
    return readSubTask(json, NullTypesLog::Written);
}

Task Task::fromJson(const ContentObject& json)
{
    return readTask(json, NullTypesLog::Written);
}

SubLesson SubLesson::fromJson(const ContentObject& json)
{
    return readSubLesson(json, NullTypesLog::Written);
}

Lesson Lesson::fromJson(const ContentObject& json)
{
    return readLesson(json, NullTypesLog::Written);
}

LessonModel LessonModel::fromJson(const QJsonObject& body)
{
    // The object is written out as text and decoded again, so that it passes through the same
    // readers as a body that came as text. The temporary bytes live until decode returns, which is
    // as long as its view needs them.
    return decode(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

LessonModel LessonModel::decode(QByteArrayView text)
{
    QByteArray copy;
    // The view may have no readable bytes after its end. Reserving the padding in this copy spares
    // the stream from making a second one.
    copy.reserve(text.size() + kJsonPadding);
    copy.append(text);
    LessonModel model;
    // The count arrives before the first lesson, so the list is sized once. If reading fails, the
    // exception leaves from here and the lessons gathered so far are dropped with the model.
    readEach(std::move(copy), [&](qsizetype count) { model.lessons.reserve(count); },
        [&](const LessonBaseEntity& lesson) { model.lessons.append(lesson); });
    return model;
}

namespace {

void readLessons(QByteArray text, const std::function<void(qsizetype count)>& begin,
    const std::function<void(const LessonBaseEntity& lesson)>& take, NullTypesLog log)
{
    ContentStream stream({std::move(text)}, "LessonModel");
    // Lessons are taken while the rest of the body is still undecoded, so take may have run for
    // several of them before a later one fails. A caller that stores lessons as they come has to
    // discard them when this function throws.
    stream.list("lessons"_L1, begin, [&](const ContentObject& json) { take(readLesson(json, log)); });
    // The failures of reading (held by the stream until the whole body is decoded) are chained
    // under the body's model; what begin and take throw has passed on as it was.
    guarded("lesson_model", [&] { stream.finish(); });
}

} // namespace

void LessonModel::readEach(QByteArray text, const std::function<void(qsizetype count)>& begin,
    const std::function<void(const LessonBaseEntity& lesson)>& take)
{
    // Text and callbacks go straight through; begin and take run on the calling thread, before
    // this returns.
    readLessons(std::move(text), begin, take, NullTypesLog::Written);
}

qsizetype LessonModel::check(QByteArray text, const std::function<bool()>& stopped)
{
    // Set from the length of the list before the lessons are read, and returned only if the whole
    // body then reads without a failure.
    qsizetype count = 0;
    readLessons(
        std::move(text), [&](qsizetype total) { count = total; },
        [&](const LessonBaseEntity&) {
            // Asked after each lesson that was read, so a stop waits for the current lesson to
            // end. The exception must not be a ContentJsonException: the stream would hold that
            // one and decode the rest of the body, while a std::runtime_error ends the reading at
            // once and reaches the caller without a prefix.
            if (stopped && stopped())
                throw std::runtime_error("The check of the lessons was stopped");
        },
        NullTypesLog::Quiet);
    return count;
}

} // namespace lesson_model
