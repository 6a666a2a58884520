#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_controller.h"

WordPracticeController::WordPracticeController(
    FetchListOfSubTaskUsecase fetchListOfSubTaskUsecase, FetchListOfTaskUsecase fetchListOfTaskUsecase, QObject* parent)
    : WordLessonController(typeCounters(), std::move(fetchListOfSubTaskUsecase), std::move(fetchListOfTaskUsecase), parent)
{
    init();
}

LessonCounters& WordPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
