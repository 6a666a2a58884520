#pragma once

#include "home/data/datasource/remote_datasource.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// A progress row of a completed sub-lesson of lesson 3 in the Marathi course, as a lesson's end
// stores it: what tests that keep, set aside or upload progress fill the table with.
inline UserProgressTableCompanion completedSubLessonRow(const QString& lessonName, const QString& subLessonId)
{
    UserProgressTableCompanion row;
    row.lesson_id = QStringLiteral("3");
    row.lesson_name = lessonName;
    row.language = QStringLiteral("mr");
    row.status = QStringLiteral("completed");
    row.sublesson_id = subLessonId;
    row.lesson_completed = 0;
    row.last_update_at_local = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    row.speed = 20;
    row.accuracy = 80;
    row.score = 0;
    return row;
}

// A lesson row of the Marathi course, as the content import writes it.
inline LessonTableCompanion lessonRow(const QString& serverId)
{
    return LessonTableCompanion {
        .serverId = serverId,
        .number = 4,
        .name = QStringLiteral("Words"),
        .createdAt = QStringLiteral("null"),
        .updatedAt = QStringLiteral("null"),
        .infoQuitting = QStringLiteral("Bye"),
        .infoSuccess = QStringLiteral("Done"),
        .nameAudio = QStringLiteral("w.mp3"),
        .infoQuittingAudio = QStringLiteral("null"),
        .infoSuccessAudio = QStringLiteral("null"),
        .practiceOnly = true,
        .courseLanguageId = QStringLiteral("MR"),
        .lesson_type_name = QStringLiteral("WORD_PRACTICE"),
        .weightage = 3,
    };
}
