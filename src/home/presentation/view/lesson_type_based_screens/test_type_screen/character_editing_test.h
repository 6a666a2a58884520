/*
 * Declares a field screen that differs from its base only in its constructor.
 */
#pragma once

#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/field_practice_screen.h"

class CharacterEditingTest final : public FieldPracticeScreen {
    Q_OBJECT
public:
    explicit CharacterEditingTest(const UseCases& useCases, QWidget* parent = nullptr);
};
