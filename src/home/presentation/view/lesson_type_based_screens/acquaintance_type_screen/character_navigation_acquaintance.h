/*
 * Ties the shared text-only lesson body to the character navigation controller; drawing and key
 * handling are inherited.
 */
#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_navigation_acquaintance_controller.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/acquaintance_text_screen.h"

// The character navigation acquaintance screen: its instructions and success texts.
class CharacterNavigationAcquaintance final : public AcquaintanceTextScreen<CharacterNavigationAcquaintanceController> {
    Q_OBJECT
public:
    // Without a parent, the caller must delete the screen.
    explicit CharacterNavigationAcquaintance(const UseCases& useCases, QWidget* parent = nullptr);
};
