#pragma once

#include "support/lesson_runner_fixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

// Logical key ids the practice scenarios press.
namespace practice_keys {
constexpr quint64 k = 107;
constexpr quint64 l = 108;
constexpr quint64 backslash = 92;
constexpr quint64 enter = 4294967309ULL;
constexpr quint64 f3 = 4294969347ULL;
constexpr quint64 f4 = 4294969348ULL;
constexpr quint64 f6 = 4294969350ULL;
} // namespace practice_keys

// A practice lesson of one type over its own sub-lesson rows.
template <typename Controller>
class PracticeLessonTest : public LessonRunnerTest<Controller> {
protected:
    using Base = LessonRunnerTest<Controller>;
    using Base::controller;
    using Base::fake;
    using Base::subLesson;

    // A lesson type row as the content import writes it, loaded as the lesson list loads the types:
    // the welcome screen names the route of a sub-lesson of this type with it.
    static void addLessonType(HomeRemoteDatasource& datasource, const QString& id, const QString& name)
    {
        datasource.insert(datasource.lessonTypeTable(), LessonTypeTableCompanion {
            .serverId = id, .name = name, .createdAt = QString(), .updatedAt = QString(),
            .courseLanguageId = QStringLiteral("MR"),
        });
        datasource.fetchListOfLessonTypeObject(QStringLiteral("MR"));
    }
    static SubLessonTableData subLessonOfType(const QString& id, const QString& lessonTypeId)
    {
        SubLessonTableData row = subLesson(id);
        row.lessonTypeId = lessonTypeId;
        return row;
    }
    void addTask(const QString& id, const QString& subLessonId, int number, bool reinforcement = false)
    {
        this->insertTask({.id = id, .subLessonId = subLessonId, .number = number, .reinforcement = reinforcement});
    }
    // The sub-task's instruction is "Type <expected>" unless given, its success text "Good <id>".
    void addSubTask(const QString& id, const QString& taskId, const QString& expected, int number,
        const QString& keystrokesCount = QStringLiteral("null"), const std::optional<QString>& instruction = {},
        const QString& instructionAudio = QStringLiteral("null"))
    {
        this->insertSubTask({.id = id, .taskId = taskId, .expected = expected, .number = number,
            .keystrokesCount = keystrokesCount, .instruction = instruction, .instructionAudio = instructionAudio});
    }

    // A recorded sub-task instruction in the content folder; returns its path.
    static QString writeSubTaskRecording(const QString& name)
    {
        const QString folder = Constants::getSubTaskInstructionsFilePath();
        QDir().mkpath(folder);
        QFile file(folder + name);
        if (file.open(QIODevice::WriteOnly))
            file.write("sound");
        return folder + name;
    }

    void advance(qint64 ms) { fake().scheduler.advance(ms); }
    // The spoken texts and the dialogs so far, in order; the transcript starts afresh.
    QStringList heard()
    {
        QStringList kept;
        for (const QString& line : fake().transcript.take()) {
            if (line.startsWith(QLatin1String("say "))) {
                const qsizetype quote = line.indexOf(u'"');
                kept << line.mid(quote + 1, line.size() - quote - 2);
            } else if (line.contains(QLatin1String("dialog")) || line.startsWith(QLatin1String("replace"))
                || line.startsWith(QLatin1String("pop"))) {
                kept << line;
            }
        }
        return kept;
    }
};
