/*
 * Sets up the base test with a 300 ms echo and keys freed after judging; answers are judged by
 * TestRunner's exact comparison of the text.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/sentence_test_controller.h"

SentenceTestController::SentenceTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 300, .refocusAfterWrongAnswer = false, .unblockAfterJudging = true}, parent)
{
    init();
}

LessonCounters& SentenceTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
