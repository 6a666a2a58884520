/*
 * Ties the shared text-only lesson body to the navigation controller; drawing and key handling are
 * inherited.
 */
#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/navigation_acquaintance_controller.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/acquaintance_text_screen.h"

// The navigation acquaintance screen: its instructions and success texts.
class NavigationAcquaintance final : public AcquaintanceTextScreen<NavigationAcquaintanceController> {
    Q_OBJECT
public:
    // Without a parent, the caller owns the screen.
    explicit NavigationAcquaintance(const UseCases& useCases, QWidget* parent = nullptr);
};
