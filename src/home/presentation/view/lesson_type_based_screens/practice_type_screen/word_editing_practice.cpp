/*
 * Joins WordEditingPracticeController to the shared field screen; the controller is handed over to
 * the base, and nothing is changed afterwards.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_editing_practice.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_editing_practice_controller.h"

WordEditingPractice::WordEditingPractice(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordEditingPractice"), std::make_unique<WordEditingPracticeController>(useCases), false, parent)
{
}
