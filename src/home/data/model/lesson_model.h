#pragma once

// The lesson content body of a course language (the lessons request, or Lesson.txt of a picked
// archive) parsed into the lesson tree. Each model reads its object inside a guard: any failure
// becomes a ModelParseException whose message names the model ("Exception occur in lesson in
// parsing json ..."), so a failure deep in the tree names every level down to the bad value.

#include "home/data/model/content_json.h"
#include "home/domain/entity/lesson_model_base_entity.h"

#include <QCborMap>
#include <QJsonObject>

#include <optional>

// A lesson-tree model could not be read; the message chains the levels.
class ModelParseException : public ContentJsonException {
    using ContentJsonException::ContentJsonException;
};

namespace lesson_model {

// The lesson tree's type record (the game content has its own record of the same name).
struct Types : TypeBaseEntity {
    // Null gives a record without values and the log line "json is null in types".
    static Types fromJson(const std::optional<QCborMap>& json);
};

struct Reinforcement : ReinforcementBaseEntity {
    static Reinforcement fromJson(const QCborMap& json);
};

struct ReinforcementType : ReinforcementTypeBaseEntity {
    static ReinforcementType fromJson(const QCborMap& json);
};

struct SubTask : SubTaskBaseEntity {
    static SubTask fromJson(const QCborMap& json);
};

struct Task : TaskBaseEntity {
    static Task fromJson(const QCborMap& json);
};

struct SubLesson : SublessonBaseEntity {
    static SubLesson fromJson(const QCborMap& json);
};

struct Lesson : LessonBaseEntity {
    static Lesson fromJson(const QCborMap& json);
};

struct LessonModel : LessonModelBaseEntity {
    static LessonModel fromJson(const QCborMap& body);
    // A body decoded by Qt, where a number written as 12.0 has already become 12.
    static LessonModel fromJson(const QJsonObject& body);
};

} // namespace lesson_model
