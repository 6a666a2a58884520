#pragma once

#include <QList>
#include <QString>

// One row of the lesson list.
struct Lesson {
    int id = 0;
    int number = 0;
    QString name;
    QString nameAudio;
    bool isLocked = false;

    // What is spoken for the row and becomes the lesson title when it opens.
    QString titleLine() const { return QString::number(number) + QStringLiteral(". ") + name; }
    bool operator==(const Lesson&) const = default;
};

// What the lesson list screen draws.
struct LessonListViewState {
    bool isStarted = false;
    bool isReadingLocalData = false;
    bool isDataReady = false;
    // Lessons loaded for the course language (in the loaded order).
    int loadedLessonCount = 0;
    QList<Lesson> displayedLessons;
    QString searchText;
    QString courseLanguageName;
    QString userName;
    // The third More Options entry: "Practice lessons" or "All lessons".
    QString practiceMenuEntry = QStringLiteral("Practice lessons");

    bool operator==(const LessonListViewState&) const = default;
};
