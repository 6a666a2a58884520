#pragma once

#include "home/presentation/logic/lesson_type_based_controller/help_type_controller/help_controller.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/acquaintance_text_screen.h"

// The help lesson screen: its instructions and success texts.
class Help final : public AcquaintanceTextScreen<HelpController> {
    Q_OBJECT
public:
    explicit Help(const UseCases& useCases, QWidget* parent = nullptr);
};
