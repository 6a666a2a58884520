#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_controller.h"

using CharacterEditingPracticeViewState = LessonViewState;

// Typing and correcting a line by ear. Each sub-task asks for one key: a typed key is written at
// the end of the field, wherever the cursor stands; Backspace and Delete speak what they removed;
// the arrows speak the syllable after the cursor, or beep at the end and at a second Left at the
// start. The text grows over the whole sub-lesson.
class CharacterEditingPracticeController final : public FieldPracticeController {
    Q_OBJECT
public:
    CharacterEditingPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();
    // The field's text after the last right key, for this lesson type.
    static QString& savedAnswerText();

    int leftArrowAtStartCount() const { return leftArrowAtStartCount_; }
    void playCharSoundDeletedByEditingKeys(const QString& text);

protected:
    void onRight() override;

private:
    int leftArrowAtStartCount_ = 0;
};
