/*
 * Ties the shared text-only lesson body to the character editing controller; drawing and key
 * handling are inherited.
 */
#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_editing_acquaintance_controller.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/acquaintance_text_screen.h"

// The character editing acquaintance screen: its instructions and success texts.
class CharacterEditingAcquaintance final : public AcquaintanceTextScreen<CharacterEditingAcquaintanceController> {
    Q_OBJECT
public:
    // Without a parent, the caller owns the screen.
    explicit CharacterEditingAcquaintance(const UseCases& useCases, QWidget* parent = nullptr);
};
