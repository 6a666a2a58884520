/*
 * Sets the shared test runner up with this test's options and one set of counters, which outlives
 * each controller.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_test_controller.h"

WordTestController::WordTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 300, .refocusAfterWrongAnswer = false, .unblockAfterJudging = false}, parent)
{
    init();
}

LessonCounters& WordTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
