#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"


CharacterPracticeController::CharacterPracticeController(FetchListOfSubTaskUsecase fetchListOfSubTaskUsecase,
    FetchListOfTaskUsecase fetchListOfTaskUsecase, QObject* parent)
    : LessonRunner(typeCounters(), std::move(fetchListOfSubTaskUsecase), std::move(fetchListOfTaskUsecase),
        LessonRunnerTraits {.positionGuidance = true}, {}, parent)
{
    init();
}

LessonCounters& CharacterPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
