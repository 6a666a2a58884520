/*
 * Sets up the base test with a short echo and refocusing; answers are judged by TestRunner's exact
 * comparison of the text.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_test_controller.h"

CharacterTestController::CharacterTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 30, .refocusAfterWrongAnswer = true, .unblockAfterJudging = false}, parent)
{
    init();
}

LessonCounters& CharacterTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
