/*
 * Gives the word lesson its own counters and calls init(); judging, typing and editing all come
 * from WordLessonController.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_controller.h"

WordPracticeController::WordPracticeController(
    const UseCases& useCases, QObject* parent)
    : WordLessonController(typeCounters(), useCases, parent)
{
    init();
}

LessonCounters& WordPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
