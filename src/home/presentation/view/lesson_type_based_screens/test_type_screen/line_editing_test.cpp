/*
 * Runs the line editing test on the shared field screen: the field appears with the task text, and
 * the success info is never shown.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/line_editing_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_editing_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

LineEditingTest::LineEditingTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("LineEditingTest"), std::make_unique<LineEditingTestController>(useCases),
        Layout {.field = FieldShown::withTaskText, .infoSuccess = InfoSuccessShown::never}, parent)
{
    // Only the width is fixed; the height stays with the base.
    answerField()->setFixedWidth(500);
}
