#pragma once

// The lesson content body of a course language (the lessons request, or Lesson.txt of a picked
// archive) parsed into the lesson tree. Each model reads its object inside a guard: any failure
// becomes a ModelParseException whose message names the model ("Exception occur in lesson in
// parsing json ..."), so a failure deep in the tree names every level down to the bad value.

#include "home/data/model/content_json.h"
#include "home/domain/entity/lesson_model_base_entity.h"

#include <QJsonObject>

#include <functional>
#include <optional>

// A lesson-tree model could not be read; the message chains the levels.
class ModelParseException : public ContentJsonException {
    using ContentJsonException::ContentJsonException;
};

namespace lesson_model {

// The lesson tree's type record (the game content has its own record of the same name).
struct Types : TypeBaseEntity {
    // Null gives a record without values and the log line "json is null in types".
    static Types fromJson(const std::optional<ContentObject>& json);
};

struct Reinforcement : ReinforcementBaseEntity {
    static Reinforcement fromJson(const ContentObject& json);
};

struct ReinforcementType : ReinforcementTypeBaseEntity {
    static ReinforcementType fromJson(const ContentObject& json);
};

struct SubTask : SubTaskBaseEntity {
    static SubTask fromJson(const ContentObject& json);
};

struct Task : TaskBaseEntity {
    static Task fromJson(const ContentObject& json);
};

struct SubLesson : SublessonBaseEntity {
    static SubLesson fromJson(const ContentObject& json);
};

struct Lesson : LessonBaseEntity {
    static Lesson fromJson(const ContentObject& json);
};

struct LessonModel : LessonModelBaseEntity {
    // A body decoded by Qt, where a number written as 12.0 has already become 12.
    static LessonModel fromJson(const QJsonObject& body);
    // Decodes a body and reads it. Throws ContentJsonException.
    static LessonModel decode(QByteArrayView text);

    // Reads a body one lesson at a time (see ContentStream): `begin` gets the number of lessons,
    // then `take` each lesson as soon as it is read, so that only one lesson is held. Throws as
    // decode does, with the same message, once the whole body is decoded; what was handed on
    // before is not taken back (so a caller that stores it does so in a transaction). Any other
    // exception of `begin` or `take` ends the reading at once.
    static void readEach(QByteArray text, const std::function<void(qsizetype count)>& begin,
        const std::function<void(const LessonBaseEntity& lesson)>& take);
    // Reads a body as decode does, keeping nothing but the number of its lessons. It does not log
    // the type records that are null: a body is checked before it is stored, and storing reads it
    // again. Once `stopped` gives true (asked after each lesson) it throws, ending the reading.
    static qsizetype check(QByteArray text, const std::function<bool()>& stopped = {});
};

} // namespace lesson_model
