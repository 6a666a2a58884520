#pragma once

#include "core/util/enum_values.h"
#include "home/presentation/view/components/text_drop_down.h"

// "*Gender": the genders; "Select" on sign-up, the profile's stored gender on the profile editor.
class GenderDropDown final : public TextDropDown {
    Q_OBJECT
public:
    GenderDropDown(Screen screen, const QString& profileValue, std::function<void(const QString&)> onChosen,
        QWidget* parent = nullptr);
};
