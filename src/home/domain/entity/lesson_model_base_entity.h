#pragma once

// The lesson tree of a course language as the repository and the use cases pass it: lessons,
// their sub-lessons, tasks, sub-tasks, type records and reinforcements. The JSON models of the
// data layer derive from these and add only their parsing. Every field that the body may leave
// out holds no value then.

#include "core/util/enum_values.h"

#include <QCborValue>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The type record of a sub-lesson (lesson type) or a sub-task (character and expected-input type).
struct TypeBaseEntity {
    std::optional<qint64> id;
    std::optional<LessonTypeName> name {};
    // A sub-lesson's lesson type may name a game kind instead ("Character Falling"): the sub-lesson
    // then opens that game kind's walker screen, whose route is the kind's text form.
    std::optional<DifficultyTypeName> gameKind {};
};

struct ReinforcementBaseEntity {
    std::optional<qint64> id;
    std::optional<QString> instruction {};
    std::optional<QString> instructionAudio {};
};

struct ReinforcementTypeBaseEntity {
    std::optional<ReinforcementTypeName> name {};
    QList<ReinforcementBaseEntity> reinforcements {};
};

struct SubTaskBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> taskId;
    std::optional<qint64> characterTypeId;
    std::optional<qint64> expectedInputTypeId;
    std::optional<qint64> number;
    std::optional<qint64> startingCursorPos;
    std::optional<qint64> expectedCursorPos;
    std::optional<qint64> keystrokesCount;
    std::optional<QString> instruction {};
    TypeBaseEntity characterType {};
    TypeBaseEntity expectedInputType {};
    std::optional<QString> expectedInput {};
    std::optional<TypingFeedbackSupplement> typingFeedbackSupplement {};
    std::optional<QString> infoSuccess {};
    std::optional<QString> instructionAudio {};
    std::optional<QString> feedbackAudio {};
    std::optional<QString> infoSuccessAudio {};
};

struct TaskBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> subLessonId;
    std::optional<qint64> number;
    std::optional<bool> reinforcementApplicable {};
    std::optional<qint64> reinforcementCount;
    std::optional<qint64> languageId;
    std::optional<QString> instruction {};
    std::optional<QString> preloadedText {};
    std::optional<QString> instructionAudio {};
    QCborValue preloadedTextAudio {}; // any JSON value
    QList<ReinforcementTypeBaseEntity> reinforcementTypes {};
    QList<SubTaskBaseEntity> subTasks {};
};

struct SublessonBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> lessonId;
    std::optional<qint64> lessonTypeId;
    std::optional<qint64> number;
    std::optional<QString> title {};
    TypeBaseEntity lessonType {};
    std::optional<QString> instruction {};
    std::optional<QString> infoSuccess {};
    QCborValue infoQuitting {}; // any JSON value
    QCborValue titleAudio {}; // any JSON value
    std::optional<QString> instructionAudio {};
    std::optional<QString> infoSuccessAudio {};
    QCborValue infoQuittingAudio {}; // any JSON value
    QList<TaskBaseEntity> tasks {};
};

struct LessonBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> number;
    std::optional<QString> name {};
    std::optional<InfoQuitting> infoQuitting {};
    QCborValue infoSuccess {}; // any JSON value
    std::optional<QString> nameAudio {};
    std::optional<QString> infoQuittingAudio {};
    QCborValue infoSuccessAudio {}; // any JSON value
    QList<SublessonBaseEntity> subLessons {};
    std::optional<bool> practiceOnly {};
    std::optional<QString> lessonTypeName {};
    // Parsing always sets it (false when the body has none); the lesson list changes it later.
    std::optional<bool> isLocked {};
    // Never set by parsing; the lesson list sets them on lessons built from stored rows.
    std::optional<QDateTime> createdAt {};
    std::optional<QDateTime> updatedAt {};
};

struct LessonModelBaseEntity {
    QList<LessonBaseEntity> lessons {};
};
