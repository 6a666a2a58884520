/*
 * Builds a word lesson on wordTraits() with two round flags switched on; the remaining behaviour
 * is inherited.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_reinforcement_controller.h"

namespace {

// Works on its own copy, so every other trait passes through as wordTraits() set it.
LessonRunnerTraits withRounds(LessonRunnerTraits traits)
{
    traits.reinforcementRounds = true;
    traits.roundKeepsTaskOfSilentSubTask = true;
    return traits;
}

} // namespace

WordPracticeReinforcementController::WordPracticeReinforcementController(const UseCases& useCases, QObject* parent)
    : WordLessonController(typeCounters(), useCases, withRounds(wordTraits()), characterSoundDelayMs, parent)
{
    init();
}

LessonCounters& WordPracticeReinforcementController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
