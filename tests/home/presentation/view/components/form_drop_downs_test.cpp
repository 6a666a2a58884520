#include "home/presentation/view/components/date_of_birth_dropdown.h"
#include "home/presentation/view/components/fields_marked_with_star_text_widget.h"
#include "home/presentation/view/components/gender_dropdown.h"
#include "home/presentation/view/components/reason_dropdown.h"
#include "home/presentation/view/components/state_dropdown.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace {

TEST(FormDropDowns, SignUpShowsThePlaceholdersAndTheProfileItsStoredValues)
{
    FakePlatform fake;
    QStringList chosen;
    const auto record = [&](const char* what) {
        return [&chosen, what](const QString& v) { chosen << QLatin1String(what) + u'=' + v; };
    };

    StateDropDown signUpState(Screen::signUp, QStringLiteral("Goa (GA)"), record("state"));
    EXPECT_EQ(signUpState.value(), QStringLiteral("Select"));
    EXPECT_EQ(signUpState.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("*State"));
    EXPECT_EQ(signUpState.options().value(1), QStringLiteral("Andhra Pradesh (AP)"));

    StateDropDown profileState(Screen::editProfile, QStringLiteral("Goa (GA)"), record("state"));
    EXPECT_EQ(profileState.value(), QStringLiteral("Goa (GA)"));
    profileState.choose(QStringLiteral("Kerala (KL)"));

    GenderDropDown gender(Screen::editProfile, QStringLiteral("Female"), record("gender"));
    EXPECT_EQ(gender.value(), QStringLiteral("Female"));
    EXPECT_EQ(gender.options(), (QStringList {QStringLiteral("Select"), QStringLiteral("Male"), QStringLiteral("Female"),
                                    QStringLiteral("Other")}));

    // A stored value outside the list is shown, not lost.
    GenderDropDown unknown(Screen::editProfile, QStringLiteral("Prefer not to say"), record("gender"));
    EXPECT_EQ(unknown.value(), QStringLiteral("Prefer not to say"));

    ReasonDropdown reason(record("reason"));
    EXPECT_EQ(reason.value(), QStringLiteral("Select"));
    EXPECT_EQ(reason.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("*Reason with star"));
    reason.choose(QStringLiteral("Lesson related issue"));

    DateOfBirthDropDown signUpBirth(Screen::signUp, {QStringLiteral("05"), QStringLiteral("Jan"), QStringLiteral("2001")},
        {record("date"), record("month"), record("year")});
    EXPECT_EQ(signUpBirth.date().value(), QStringLiteral("Date"));
    EXPECT_EQ(signUpBirth.month().value(), QStringLiteral("Month"));
    EXPECT_EQ(signUpBirth.year().value(), QStringLiteral("Year"));
    EXPECT_EQ(signUpBirth.findChild<QLabel*>(QStringLiteral("label")), nullptr) << "no labels";
    signUpBirth.month().choose(QStringLiteral("Mar"));

    DateOfBirthDropDown profileBirth(Screen::editProfile, {QStringLiteral("05"), QStringLiteral("Jan"), QStringLiteral("2001")},
        {record("date"), record("month"), record("year")});
    EXPECT_EQ(profileBirth.date().value(), QStringLiteral("05"));
    EXPECT_EQ(profileBirth.year().value(), QStringLiteral("2001"));

    EXPECT_EQ(chosen, (QStringList {QStringLiteral("state=Kerala (KL)"), QStringLiteral("reason=Lesson related issue"),
                          QStringLiteral("month=Mar")}));
}

TEST(FormDropDowns, TheStarNoteTakesTheFocusOnlyWhenAsked)
{
    for (const bool autofocus : {true, false}) {
        QWidget form;
        auto* note = new FieldsMarkedWithStarTextWidget(autofocus, &form);
        auto* other = new QComboBox(&form);
        other->setFocus();
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        EXPECT_EQ(note->hasFocus(), autofocus);
        EXPECT_EQ(note->accessibleName(), QStringLiteral("Fields marked with * are compulsory."));
        form.hide();
    }
}

} // namespace
