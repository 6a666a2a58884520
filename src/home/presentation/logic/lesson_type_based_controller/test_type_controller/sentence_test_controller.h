#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

using SentenceTestViewState = LessonViewState;

// The sentence test: the keys are free again as soon as an answer is judged, while its success
// message plays (F1, F3, F6 and F10 work then); no answer is taken until the next sub-task.
class SentenceTestController final : public TestRunner {
    Q_OBJECT
public:
    SentenceTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();
};
