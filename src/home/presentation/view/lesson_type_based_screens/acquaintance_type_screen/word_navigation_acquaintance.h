/*
 * Ties the shared text-only lesson body to the word navigation controller; drawing and key
 * handling are inherited.
 */
#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/word_navigation_acquaintance_controller.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/acquaintance_text_screen.h"

// The word navigation acquaintance screen: its instructions and success texts.
class WordNavigationAcquaintance final : public AcquaintanceTextScreen<WordNavigationAcquaintanceController> {
    Q_OBJECT
public:
    // Without a parent, the caller must delete the screen.
    explicit WordNavigationAcquaintance(const UseCases& useCases, QWidget* parent = nullptr);
};
