#pragma once

#include "core/util/enum_values.h"
#include "home/presentation/view/components/text_drop_down.h"

// "*State": the states; "Select" on sign-up, the profile's stored state on the profile editor.
class StateDropDown final : public TextDropDown {
    Q_OBJECT
public:
    StateDropDown(Screen screen, const QString& profileValue, std::function<void(const QString&)> onChosen,
        QWidget* parent = nullptr);
};
