/*
 * Runs a lesson with position guidance switched on and no policies of its own, on one set of
 * counters that all instances share.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"


CharacterPracticeController::CharacterPracticeController(const UseCases& useCases, QObject* parent)
    : LessonRunner(typeCounters(), useCases,
        LessonRunnerTraits {.positionGuidance = true}, {}, parent)
{
    init();
}

LessonCounters& CharacterPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
