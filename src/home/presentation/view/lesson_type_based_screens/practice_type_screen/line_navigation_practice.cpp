/*
 * Runs the line navigation controller on the shared answer field screen.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/line_navigation_practice.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/line_navigation_practice_controller.h"

// Passing true leaves the field out of a redraw while its text is empty.
LineNavigationPractice::LineNavigationPractice(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("LineNavigationPractice"), std::make_unique<LineNavigationPracticeController>(useCases), true, parent)
{
}
