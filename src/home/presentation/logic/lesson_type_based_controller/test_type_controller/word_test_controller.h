#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

using WordTestViewState = LessonViewState;

// The word test: type the word the instruction names, then Enter.
class WordTestController final : public TestRunner {
    Q_OBJECT
public:
    WordTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();
};
