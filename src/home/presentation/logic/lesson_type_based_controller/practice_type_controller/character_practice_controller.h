#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

using CharacterPracticeViewState = LessonViewState;

// The character practice: one key per sub-task, with spoken guidance to the key's position after
// repeated wrong keys.
class CharacterPracticeController final : public LessonRunner {
    Q_OBJECT
public:
    CharacterPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one character practice screen to the next.
    static LessonCounters& typeCounters();
};
