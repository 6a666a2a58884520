#pragma once

#include "home/presentation/view/components/text_drop_down.h"

// "*Reason with star": the reasons of a contact request, "Select" at first.
class ReasonDropdown final : public TextDropDown {
    Q_OBJECT
public:
    explicit ReasonDropdown(std::function<void(const QString&)> onChosen, QWidget* parent = nullptr);
};
