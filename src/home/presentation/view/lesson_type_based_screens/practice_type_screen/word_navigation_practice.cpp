#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_navigation_practice.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_navigation_practice_controller.h"

WordNavigationPractice::WordNavigationPractice(QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordNavigationPractice"), newRunner<WordNavigationPracticeController>(), false, parent)
{
}
