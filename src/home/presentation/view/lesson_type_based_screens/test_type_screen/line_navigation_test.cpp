/*
 * Runs the line navigation test with the same layout choices as the line editing test, but leaves
 * the field at the width the base gives it.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/line_navigation_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_navigation_test_controller.h"

LineNavigationTest::LineNavigationTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("LineNavigationTest"), std::make_unique<LineNavigationTestController>(useCases),
        Layout {.field = FieldShown::withTaskText, .infoSuccess = InfoSuccessShown::never}, parent)
{
}
