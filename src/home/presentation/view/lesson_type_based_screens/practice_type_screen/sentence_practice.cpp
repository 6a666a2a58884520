/*
 * Builds the sentence practice on the shared field screen: this class supplies only the name, the
 * controller and the width of the field, and the rest comes from FieldPracticeScreen.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/sentence_practice.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/sentence_practice_controller.h"
#include "home/presentation/view/components/answer_field.h"

SentencePractice::SentencePractice(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("SentencePractice"), std::make_unique<SentencePracticeController>(useCases), false, parent)
{
    // A sentence needs a wider field than a word.
    answerField()->setFixedWidth(600);
}
