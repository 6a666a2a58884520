#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

// The character practice screen: the instructions and the expected key in large type.
class CharacterPractice final : public LessonScreen<CharacterPracticeController> {
    Q_OBJECT
public:
    explicit CharacterPractice(const UseCases& useCases, QWidget* parent = nullptr);

protected:
    void drawBody(QVBoxLayout& body) override;
};
