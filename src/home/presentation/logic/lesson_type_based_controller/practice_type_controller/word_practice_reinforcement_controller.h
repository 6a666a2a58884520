#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

using WordPracticeReinforcementViewState = LessonViewState;

// Word practice in which a task marked for reinforcement runs again from its first sub-task, in
// rounds announced by a reinforcement message: an "Initial" one before each round but the last,
// a "Last" one before the last. A round hides the task's instruction unless its first sub-task
// has none of its own; then the task's instruction follows a recorded message.
class WordPracticeReinforcementController final : public WordLessonController {
    Q_OBJECT
public:
    WordPracticeReinforcementController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();
};
