// The form drop-downs and the compulsory-fields note.
#include "core/util/constant.h"
#include "home/presentation/view/common/dialog_frame.h"
#include "home/presentation/view/components/date_of_birth_dropdown.h"
#include "home/presentation/view/components/fields_marked_with_star_text_widget.h"
#include "home/presentation/view/components/gender_dropdown.h"
#include "home/presentation/view/components/reason_dropdown.h"
#include "home/presentation/view/components/state_dropdown.h"

#include <QHBoxLayout>

namespace {

// Only the profile editor shows the stored value, even an empty one. On any other screen a stored
// "12" is passed over and the placeholder, such as "Date", is shown.
QString shownValue(Screen screen, const QString& profileValue, const QString& placeholder)
{
    return screen == Screen::editProfile ? profileValue : placeholder;
}

} // namespace

StateDropDown::StateDropDown(Screen screen, const QString& profileValue, std::function<void(const QString&)> onChosen,
    QWidget* parent)
    : TextDropDown(QStringLiteral("*State"), Constants().stateList,
          shownValue(screen, profileValue, QStringLiteral("Select")), std::move(onChosen), parent)
{
    setObjectName(QStringLiteral("StateDropDown"));
}

GenderDropDown::GenderDropDown(Screen screen, const QString& profileValue, std::function<void(const QString&)> onChosen,
    QWidget* parent)
    : TextDropDown(QStringLiteral("*Gender"), Constants().genderList,
          shownValue(screen, profileValue, QStringLiteral("Select")), std::move(onChosen), parent)
{
    setObjectName(QStringLiteral("GenderDropDown"));
}

// Takes no screen and no stored value, so it starts with "Select" wherever it is used.
ReasonDropdown::ReasonDropdown(std::function<void(const QString&)> onChosen, QWidget* parent)
    : TextDropDown(QStringLiteral("*Reason with star"), Constants().complaintReasonList, QStringLiteral("Select"),
          std::move(onChosen), parent)
{
    setObjectName(QStringLiteral("ReasonDropdown"));
}

// Each callback is moved out of the by-value onChosen into its own drop-down, which then reports
// its picks by itself; the group keeps no copy of the values.
DateOfBirthDropDown::DateOfBirthDropDown(Screen screen, const Values& profileValues, OnChosen onChosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DateOfBirthDropDown"));
    const Constants constants;
    date_ = new TextDropDown(QString(), constants.dateList, shownValue(screen, profileValues.date, QStringLiteral("Date")),
        std::move(onChosen.date), this);
    month_ = new TextDropDown(QString(), constants.monthList,
        shownValue(screen, profileValues.month, QStringLiteral("Month")), std::move(onChosen.month), this);
    year_ = new TextDropDown(QString(), constants.yearList, shownValue(screen, profileValues.year, QStringLiteral("Year")),
        std::move(onChosen.year), this);
    date_->setObjectName(QStringLiteral("date"));
    month_->setObjectName(QStringLiteral("month"));
    year_->setObjectName(QStringLiteral("year"));
    // No labels are shown; a screen reader names each by what it holds.
    date_->setSpokenName(QStringLiteral("Date"));
    month_->setSpokenName(QStringLiteral("Month"));
    year_->setSpokenName(QStringLiteral("Year"));
    date_->choosesByTypedNumber();
    month_->choosesByTypedNumber();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Worked out once, at construction, by whole-number division: a width of 1366 gives gaps of
    // 136 pixels, and a later resize does not change them.
    layout->setSpacing(DialogFrame::screenSize().width() / 10);
    // Equal stretch factors share the remaining width evenly among the three.
    layout->addWidget(date_, 1);
    layout->addWidget(month_, 1);
    layout->addWidget(year_, 1);
    // Focus given to the group goes to the date, the first field in reading order. A form can thus
    // call setFocus on the group without knowing its parts.
    setFocusProxy(date_);
}

// The flag is only stored here; the focus is taken in showEvent, when the note is on its way to
// the screen.
FieldsMarkedWithStarTextWidget::FieldsMarkedWithStarTextWidget(bool autofocus, QWidget* parent)
    : AnnouncedField(note, 1, parent)
    , autofocus_(autofocus)
{
    setObjectName(QStringLiteral("FieldsMarkedWithStarTextWidget"));
    setTextAlignment(Qt::AlignLeft);
}

void FieldsMarkedWithStarTextWidget::showEvent(QShowEvent* event)
{
    AnnouncedField::showEvent(event);
    if (autofocus_ && !shownOnce_)
        setFocus();
    // Set on the first show whether or not the focus was taken. Later show events, as after a
    // minimised window is restored, therefore leave the focus where the learner has put it.
    shownOnce_ = true;
}
