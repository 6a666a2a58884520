#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_controller.h"

using CharacterNavigationPracticeViewState = LessonViewState;

// Moving the cursor through a line one character at a time, by ear. The field holds the task's
// preloaded text with the cursor at the sub-task's starting position before the instructions
// start; after a right key the syllable after the cursor is spoken, or a beep sounds at the end.
class CharacterNavigationPracticeController final : public FieldPracticeController {
    Q_OBJECT
public:
    CharacterNavigationPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();

    // Puts the field to the start of the current sub-task: the task's text and the sub-task's cursor.
    void adjustTextFieldValue();

protected:
    void onSubTaskShown() override { adjustTextFieldValue(); }
    void onRight() override;
};
