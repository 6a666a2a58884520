#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

// The runner's view state with the framed item of the simulated three-item list: 1 to 3, or 0
// when no list is shown (the first sub-task of a sub-lesson). The reinforcement fields stay unset.
struct NavigationPracticeViewState : LessonViewState {
    int focusedItem = 1;
};
