#pragma once

#include "core/database/tables/lesson_table.h"

#include <QList>
#include <QString>

// A course's lessons for the contact form, in list order: 12 comes after 10 and before 3 so that a
// list position is never a lesson number.
inline LessonTableData courseLesson(const char* serverId, int number, const char* name)
{
    LessonTableData row;
    row.serverId = QString::fromLatin1(serverId);
    row.number = number;
    row.name = QString::fromLatin1(name);
    return row;
}

inline QList<LessonTableData> courseLessons()
{
    return {courseLesson("L1", 1, "Home row"), courseLesson("L10", 10, "Tens"), courseLesson("L12", 12, "Basics"),
        courseLesson("L3", 3, "Name")};
}
