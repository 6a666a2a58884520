#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_reinforcement_controller.h"

namespace {

LessonRunnerTraits withRounds(LessonRunnerTraits traits)
{
    traits.reinforcementRounds = true;
    traits.roundKeepsTaskOfSilentSubTask = true;
    return traits;
}

} // namespace

WordPracticeReinforcementController::WordPracticeReinforcementController(
    FetchListOfSubTaskUsecase fetchListOfSubTaskUsecase, FetchListOfTaskUsecase fetchListOfTaskUsecase, QObject* parent)
    : WordLessonController(typeCounters(), std::move(fetchListOfSubTaskUsecase), std::move(fetchListOfTaskUsecase), parent,
        withRounds(wordTraits()))
{
    init();
}

LessonCounters& WordPracticeReinforcementController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}
