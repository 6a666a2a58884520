#pragma once

#include "core/util/enum_values.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// The screens that shared steps (the shortcut keys, the next-lesson step) open but that belong
// to the lesson-list screens. The lesson-list code installs the builders at start-up; until a
// builder is installed the error page stands in for its screen.
struct ScreenFactories {
    // Screen names under which the navigator keeps them.
    static inline const QString welcomeToSubLessonScreenName = QStringLiteral("WelcomeToSubLEssonScreen");
    static inline const QString gameAndTestTypeLessonListScreenName = QStringLiteral("GameAndTestTypeLessonListScreen");
    static inline const QString lessonListRouteName = QStringLiteral("Lesson list screen");

    // startsNewLesson: true when a lesson starts, false for the next sub-lesson of the same lesson.
    static inline std::function<std::unique_ptr<QWidget>(bool startsNewLesson)> welcomeToSubLessonScreen;
    // category: LessonListCategory::games or LessonListCategory::test.
    static inline std::function<std::unique_ptr<QWidget>(LessonListCategory category)> gameAndTestTypeLessonListScreen;

    static std::unique_ptr<QWidget> makeWelcomeToSubLessonScreen(bool startsNewLesson);
    static std::unique_ptr<QWidget> makeGameAndTestTypeLessonListScreen(LessonListCategory category);
};
