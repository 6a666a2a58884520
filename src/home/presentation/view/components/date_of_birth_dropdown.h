#pragma once

#include "core/util/enum_values.h"

#include <QWidget>

#include <functional>

class TextDropDown;

// Date, month and year of birth side by side, a tenth of the window's width apart, without labels.
// Sign-up shows "Date", "Month" and "Year"; the profile editor shows the stored values.
class DateOfBirthDropDown final : public QWidget {
    Q_OBJECT
public:
    struct Values {
        QString date;
        QString month;
        QString year;
    };
    struct OnChosen {
        std::function<void(const QString&)> date;
        std::function<void(const QString&)> month;
        std::function<void(const QString&)> year;
    };

    DateOfBirthDropDown(Screen screen, const Values& profileValues, OnChosen onChosen, QWidget* parent = nullptr);

    TextDropDown& date() const { return *date_; }
    TextDropDown& month() const { return *month_; }
    TextDropDown& year() const { return *year_; }

private:
    TextDropDown* date_;
    TextDropDown* month_;
    TextDropDown* year_;
};
