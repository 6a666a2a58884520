/*
 * Turns lesson, sub-lesson, task and sub-task entities into rows of the local tables, one insert
 * per call. The caller's course language goes into every row, and the fields pass through the
 * content_form helpers on their way. Parent links are the server ids that the entities already
 * carry, so no writer needs the row id of an earlier insert. The type records nested in
 * sub-lessons and sub-tasks are written by separate calls that share one row template.
 */
#include "home/data/datasource/content_value_forms.h"
#include "home/data/datasource/content_writers.h"

using namespace content_form;

// Both members are built from the parameter, so neither relies on the other being initialised
// first.
ContentWriters::ContentWriters(HomeRemoteDatasource& database)
    : database_(database)
    , inserter_(database)
{
}

ContentWriters::~ContentWriters() = default;

qint64 ContentWriters::fillDataInLessonTable(const QString& courseLanguage, const LessonBaseEntity& lesson)
{
    // The lambda captures the arguments by reference, so it has to run before this method returns
    // and must not be kept for later.
    return guardedInsert([&] {
        // Designated initialisers must follow the order in which the companion declares its
        // fields, and a field left out takes its default without a word. The helper differs by
        // column, so choose it for a new column instead of copying the neighbour's. The weightage
        // is written as 0 whatever the lesson holds.
        return inserter_.insert(database_.lessonTable(),
            LessonTableCompanion {
                .serverId = textForm(lesson.id),
                .number = integerOrZero(lesson.number),
                .name = textOrEmpty(lesson.name),
                .createdAt = textForm(lesson.createdAt),
                .updatedAt = textForm(lesson.updatedAt),
                .infoQuitting = textForm(lesson.infoQuitting),
                .infoSuccess = textForm(lesson.infoSuccess),
                .nameAudio = textForm(lesson.nameAudio),
                .infoQuittingAudio = textForm(lesson.infoQuittingAudio),
                .infoSuccessAudio = textForm(lesson.infoSuccessAudio),
                .practiceOnly = flagOrFalse(lesson.practiceOnly),
                .courseLanguageId = courseLanguage,
                .lesson_type_name = textOrEmpty(lesson.lessonTypeName),
                .weightage = 0,
            });
    });
}

// Writes the sub-lesson alone. The lesson type nested in the same entity reaches its own table
// only through fillLessonTypeTable.
qint64 ContentWriters::fillDataInSubLessonTable(const QString& courseLanguage, const SublessonBaseEntity& subLesson)
{
    // Both times are written as kNull here, while the lesson row copies the times of its entity.
    return inserter_.insert(database_.subLessonTable(),
        SubLessonTableCompanion {
            .serverId = textForm(subLesson.id),
            .lessonId = textForm(subLesson.lessonId),
            .lessonTypeId = textForm(subLesson.lessonTypeId),
            .number = integerOrZero(subLesson.number),
            .createdAt = kNull,
            .updatedAt = kNull,
            .title = textForm(subLesson.title),
            .instruction = textForm(subLesson.instruction),
            .infoSuccess = textForm(subLesson.infoSuccess),
            .infoQuitting = textForm(subLesson.infoQuitting),
            .titleAudio = textForm(subLesson.titleAudio),
            .instructionAudio = textForm(subLesson.instructionAudio),
            .infoSuccessAudio = textForm(subLesson.infoSuccessAudio),
            .infoQuittingAudio = textForm(subLesson.infoQuittingAudio),
            .courseLanguageId = courseLanguage,
        });
}

// The row holds two languages from different sources: languageId comes from the task itself and
// courseLanguageId from the caller, so the two may differ.
qint64 ContentWriters::fillDataInTaskTable(const QString& courseLanguage, const TaskBaseEntity& task)
{
    return inserter_.insert(database_.taskTable(),
        TaskTableCompanion {
            .serverId = textForm(task.id),
            .subLessonId = textForm(task.subLessonId),
            .number = integerOrZero(task.number),
            .reinforcementApplicable = flagOrFalse(task.reinforcementApplicable),
            .reinforcementCount = integerOrZero(task.reinforcementCount),
            .createdAt = kNull,
            .updatedAt = kNull,
            .instruction = textForm(task.instruction),
            .preloadedText = textForm(task.preloadedText),
            .instructionAudio = textForm(task.instructionAudio),
            .preloadedTextAudio = textForm(task.preloadedTextAudio),
            .languageId = textForm(task.languageId),
            .courseLanguageId = courseLanguage,
        });
}

// Storing a sub-task with both of its types takes three calls: this one,
// fillDataInCharacterTypeTable and fillDataInExpectedInputTypeTable. This row holds only the ids
// of the two types.
qint64 ContentWriters::fillDataInSubTaskTable(const QString& courseLanguage, const SubTaskBaseEntity& subTask)
{
    // The keystroke count goes through textForm like the texts, while the number and both cursor
    // positions go through integerOrZero.
    return inserter_.insert(database_.subTaskTable(),
        SubTaskTableCompanion {
            .serverId = textForm(subTask.id),
            .taskId = textForm(subTask.taskId),
            .characterTypeId = textForm(subTask.characterTypeId),
            .expectedInputTypeId = textForm(subTask.expectedInputTypeId),
            .number = integerOrZero(subTask.number),
            .instruction = textForm(subTask.instruction),
            .startingCursorPos = integerOrZero(subTask.startingCursorPos),
            .expectedCursorPos = integerOrZero(subTask.expectedCursorPos),
            .createdAt = kNull,
            .updatedAt = kNull,
            .expectedInput = textForm(subTask.expectedInput),
            .keystrokesCount = textForm(subTask.keystrokesCount),
            .typingFeedbackSupplement = textForm(subTask.typingFeedbackSupplement),
            .infoSuccess = textForm(subTask.infoSuccess),
            .instructionAudio = textForm(subTask.instructionAudio),
            .expectedInputAudio = QString(),
            .feedbackAudio = textForm(subTask.feedbackAudio),
            .infoSuccessAudio = textForm(subTask.infoSuccessAudio),
            .courseLanguageId = courseLanguage,
        });
}

namespace {

// The three type tables share one shape; the type rows carry empty times, unlike every other table.
template <typename Companion>
Companion typeRow(const QString& courseLanguage, const TypeBaseEntity& type)
{
    // A game kind, when present, wins over the name: a type with name "A" and game kind "B" is
    // stored as "B". The companion needs these five fields in this order, otherwise the template
    // does not compile for it.
    return Companion {
        .serverId = textForm(type.id),
        .name = type.gameKind ? textForm(*type.gameKind) : textForm(type.name),
        .createdAt = QString(),
        .updatedAt = QString(),
        .courseLanguageId = courseLanguage,
    };
}

} // namespace

// One row goes out per call, so two sub-lessons of the same type pass the same server id twice.
// How a repeated id is treated is left to the inserter.
qint64 ContentWriters::fillLessonTypeTable(const QString& courseLanguage, const SublessonBaseEntity& subLesson)
{
    return inserter_.insert(
        database_.lessonTypeTable(), typeRow<LessonTypeTableCompanion>(courseLanguage, subLesson.lessonType));
}

qint64 ContentWriters::fillDataInCharacterTypeTable(const QString& courseLanguage, const SubTaskBaseEntity& subTask)
{
    return inserter_.insert(
        database_.characterTypeTable(), typeRow<CharacterTypeTableCompanion>(courseLanguage, subTask.characterType));
}

qint64 ContentWriters::fillDataInExpectedInputTypeTable(const QString& courseLanguage, const SubTaskBaseEntity& subTask)
{
    return inserter_.insert(database_.expectedInputTypeTable(),
        typeRow<ExpectedInputTypeTableCompanion>(courseLanguage, subTask.expectedInputType));
}
