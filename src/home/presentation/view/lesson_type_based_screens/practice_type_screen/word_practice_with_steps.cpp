/*
 * Puts WordPracticeWithStepsController behind the shared field screen; the constructor body is
 * empty because the base has already built the whole screen.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice_with_steps.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_with_steps_controller.h"

WordPracticeWithSteps::WordPracticeWithSteps(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordPracticeWithSteps"), std::make_unique<WordPracticeWithStepsController>(useCases), false, parent)
{
}
