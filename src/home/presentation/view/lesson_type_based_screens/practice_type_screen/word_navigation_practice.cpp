/*
 * Runs WordNavigationPracticeController on the shared field screen, with no layout or width of its
 * own: the base's settings stand as they are.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_navigation_practice.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_navigation_practice_controller.h"

WordNavigationPractice::WordNavigationPractice(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordNavigationPractice"), std::make_unique<WordNavigationPracticeController>(useCases), false, parent)
{
}
