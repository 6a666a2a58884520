/*
 * Sets up the shared field screen with WordPracticeController; what sets this practice apart
 * therefore lies in that controller.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_controller.h"

WordPractice::WordPractice(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordPractice"), std::make_unique<WordPracticeController>(useCases), false, parent)
{
}
