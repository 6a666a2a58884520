#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

using CharacterTestViewState = LessonViewState;

// The character test: characters or short sequences, each heard 30 ms after its key went down; a
// wrong answer gives the field its focus back.
class CharacterTestController final : public TestRunner {
    Q_OBJECT
public:
    CharacterTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();
};
