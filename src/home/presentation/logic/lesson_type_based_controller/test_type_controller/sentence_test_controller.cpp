#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/sentence_test_controller.h"

SentenceTestController::SentenceTestController(
    FetchListOfSubTaskUsecase fetchListOfSubTaskUsecase, FetchListOfTaskUsecase fetchListOfTaskUsecase, QObject* parent)
    : TestRunner(typeCounters(), std::move(fetchListOfSubTaskUsecase), std::move(fetchListOfTaskUsecase),
        Kind {.echoDelayMs = 300, .refocusAfterWrongAnswer = false, .unblockAfterJudging = true}, parent)
{
    init();
}

LessonCounters& SentenceTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
