#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_without_kana_matra_practice_controller.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

// The screen of the character practice without vowel signs: the expected key is drawn in the font
// family the controller chose for it, and only while one is chosen.
class CharacterWithoutKanaMatraPractice final : public LessonScreen<CharacterWithoutKanaMatraPracticeController> {
    Q_OBJECT
public:
    explicit CharacterWithoutKanaMatraPractice(const UseCases& useCases, QWidget* parent = nullptr);

    // The family of the expected key as drawn now; empty when it is not drawn.
    QString expectedInputFontFamily() const { return expectedInputFontFamily_; }

protected:
    void drawBody(QVBoxLayout& body) override;

private:
    QString expectedInputFontFamily_;
};
