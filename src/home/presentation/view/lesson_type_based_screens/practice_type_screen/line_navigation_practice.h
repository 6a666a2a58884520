/*
 * Declares an answer field screen that adds only a constructor choosing its controller.
 */
#pragma once

#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/field_practice_screen.h"

class LineNavigationPractice final : public FieldPracticeScreen {
    Q_OBJECT
public:
    explicit LineNavigationPractice(const UseCases& useCases, QWidget* parent = nullptr);
};
