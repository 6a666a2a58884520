/*
 * Runs the word navigation test on the shared field screen, with the success info placed both
 * above and below the field.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/word_navigation_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_navigation_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

// Layout names only infoSuccess, so its other members keep their defaults.
WordNavigationTest::WordNavigationTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordNavigationTest"), std::make_unique<WordNavigationTestController>(useCases),
        Layout {.infoSuccess = InfoSuccessShown::aboveAndBelowField}, parent)
{
    answerField()->setFixedWidth(640);
}
