// Tab and Shift+Tab, Down and Up on the account forms: every field and button, in the order the learner reads them.
#include "account_form_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/base_screens/change_password_screen.h"
#include "home/presentation/view/base_screens/edit_profile_screen.h"
#include "home/presentation/view/base_screens/forgot_pin_screen.h"
#include "home/presentation/view/base_screens/login_screen.h"
#include "home/presentation/view/base_screens/sign_up_screen.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// What a learner would call the focused element: its object name, or for a drop-down its label.
QString nameOf(const QWidget* widget)
{
    // A null focus gets a printable mark, so a lost focus shows up in the list of names instead of
    // being dereferenced.
    if (!widget)
        return QStringLiteral("<none>");
    // Drop-downs are told apart by their label before the object name is looked at, because the
    // expected lists name them that way, as in "*Gender", "Date" and "Month".
    if (qobject_cast<const QComboBox*>(widget))
        return widget->accessibleName();
    return widget->objectName().isEmpty() ? widget->accessibleName() : widget->objectName();
}

// The focused elements met by pressing the key from the first one until the focus comes back
// (at most 40 presses).
QStringList round(QWidget& form, QWidget& first, Qt::Key key)
{
    // QWidget::focusWidget() gives the child of the form that last took the focus, even when the
    // window is not active, so the round does not depend on window activation.
    first.setFocus();
    QStringList met {nameOf(form.focusWidget())};
    for (int press = 0; press < 40; ++press) {
        // Each press goes to the element that has the focus now, so the round continues from where
        // the last press led. Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both
        // are sent together.
        QTest::keyClick(form.focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // The round ends before the first element is added again, so it stands in the list once,
        // at index 0. The callers rely on that when they reverse the rest.
        if (form.focusWidget() == &first)
            return met;
        met << nameOf(form.focusWidget());
    }
    // Reached only after 40 presses without meeting the first element again. The list then holds
    // 42 entries with this mark last; reversed from index 1, the mark comes second, so an endless
    // backward round cannot equal an endless forward one.
    met << QStringLiteral("<no way back>");
    return met;
}

// Tells whether the expected names appear in met in the given order, with other names allowed in
// between. For met {heading, name, email} and expected {heading, email}, heading is found at 0,
// the search goes on from 1 and finds email at 2, so the answer is true.
bool isInOrder(const QStringList& met, const QStringList& expected)
{
    qsizetype from = 0;
    for (const QString& name : expected) {
        from = met.indexOf(name, from);
        if (from < 0)
            return false;
        // Stepping past the match keeps one element from serving two equal expected names.
        ++from;
    }
    return true;
}

// The user sits under data and user, the shape in which the tests hand it to createUserSession.
// Latitude is a number and longitude a string here, so the session store is given both kinds.
const char* storedUser = R"json({"data":{"user":{"id":7,"name":"Asha","mobile":"9800000001","email":"asha@example.org",
    "gender":"Female","state":"Goa (GA)","dob":"1990-03-05T00:00:00.000Z","user_type":"Individual",
    "latitude":18.5,"longitude":"73.8","topics":[]}}})json";

} // namespace

// The Tab round is the reference: it alone is checked against the reading order, and the other
// rounds are compared with it element by element. An extra stop is therefore allowed, but it has
// to be met in both directions.
TEST(AccountForms, TabAndDownGoThroughTheFieldsAndButtonsInReadingOrderShiftTabAndUpBack)
{
    struct Case {
        const char* form;
        // A factory and not a finished form, because each form needs the use cases of a harness
        // that is built anew for its case.
        std::function<std::unique_ptr<QWidget>(ServerHarness&)> make;
        QStringList readingOrder; // the elements every round must meet, in this order
        bool downMovesTheFocus = false; // Down and Up go the way Tab and Shift+Tab go
    };
    // A case that leaves out the last value keeps false, so login, forgot PIN and change PIN are
    // checked with Tab and Shift+Tab only.
    const Case cases[] = {
        {"sign-up page 1",
            [](ServerHarness& h) { return std::make_unique<SignUpScreen1>(accountUseCases(h)); },
            {QStringLiteral("heading"), QStringLiteral("FieldsMarkedWithStarTextWidget"), QStringLiteral("name"),
                QStringLiteral("mobile"), QStringLiteral("email"), QStringLiteral("*Gender"), QStringLiteral("next")},
            true},
        {"sign-up page 2",
            [](ServerHarness& h) {
                // Page 2 takes over what page 1 collected, so the entries of page 1 are made here
                // without going through its form.
                return std::make_unique<SignUpScreen2>(SignUpScreenController::saveUserSignUpData1(QStringLiteral("Asha"),
                                                           QStringLiteral("9800000001"), QStringLiteral("asha@example.org"),
                                                           QStringLiteral("Female")),
                    accountUseCases(h));
            },
            {QStringLiteral("heading"), QStringLiteral("FieldsMarkedWithStarTextWidget"), QStringLiteral("userName"),
                QStringLiteral("pin"), QStringLiteral("confirmPin"), QStringLiteral("*Date of birth with star"),
                QStringLiteral("Date"), QStringLiteral("Month"), QStringLiteral("Year"), QStringLiteral("*State"),
                QStringLiteral("signUp")},
            true},
        {"login",
            [](ServerHarness& h) { return std::make_unique<LoginScreen>(accountUseCases(h)); },
            {QStringLiteral("logoDescription"), QStringLiteral("userName"), QStringLiteral("pin"), QStringLiteral("login"),
                QStringLiteral("clear"), QStringLiteral("signUp"), QStringLiteral("forgotPin")}},
        {"forgot PIN",
            [](ServerHarness& h) { return std::make_unique<ForgotPinScreen>(accountUseCases(h)); },
            {QStringLiteral("heading"), QStringLiteral("userName"), QStringLiteral("submit"), QStringLiteral("close")}},
        {"change PIN",
            [](ServerHarness& h) { return std::make_unique<ChangePasswordScreen>(accountUseCases(h)); },
            {QStringLiteral("heading"), QStringLiteral("pin"), QStringLiteral("confirmPin"),
                QStringLiteral("changePassword")}},
        {"edit profile",
            [](ServerHarness& h) {
                // The session is written before the form is constructed, so the stored user is
                // there from its first moment.
                LocalSfStorage().createUserSession(jsonOf(storedUser));
                return std::make_unique<EditProfileScreen>(accountUseCases(h), [] {});
            },
            {QStringLiteral("heading"), QStringLiteral("name"), QStringLiteral("email"),
                QStringLiteral("*Date of birth with star"), QStringLiteral("Date"), QStringLiteral("Month"),
                QStringLiteral("Year"), QStringLiteral("*Gender"), QStringLiteral("*State"), QStringLiteral("update")},
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Declared before the form so that it is destroyed after it; the form works on the
        // harness's use cases.
        AccountHarness h;
        std::unique_ptr<QWidget> form = c.make(h);
        form->resize(1280, 720);
        form->show();
        QCoreApplication::processEvents();
        QWidget* first = nullptr;
        // The start must take the focus by Tab and have no focus proxy: setFocus() on a widget
        // with a proxy goes to the proxy, so the round would never see its first element again.
        // There is no break, so the last match wins.
        for (QWidget* w : form->findChildren<QWidget*>())
            if (nameOf(w) == c.readingOrder.first() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                first = w;
        // A failed ASSERT leaves the whole test, so the forms after this one are not tried.
        ASSERT_NE(first, nullptr);

        const QStringList forward = round(*form, *first, Qt::Key_Tab);
        EXPECT_TRUE(isInOrder(forward, c.readingOrder)) << forward.join(u',').toStdString();
        QStringList backward = round(*form, *first, Qt::Key_Backtab);
        ASSERT_FALSE(backward.isEmpty());
        // Both rounds begin with the same element, so only the rest is turned round. Backward
        // {heading, close, submit, userName} becomes {heading, userName, submit, close}, which is
        // the forward order.
        std::reverse(backward.begin() + 1, backward.end());
        EXPECT_EQ(backward, forward) << "Shift+Tab goes the same way back";
        if (c.downMovesTheFocus) {
            // The lists are joined to one text so that a failure prints both orders in full.
            EXPECT_EQ(round(*form, *first, Qt::Key_Down).join(u',').toStdString(), forward.join(u',').toStdString()) << "Down goes the way Tab goes";
            QStringList up = round(*form, *first, Qt::Key_Up);
            ASSERT_FALSE(up.isEmpty());
            std::reverse(up.begin() + 1, up.end());
            EXPECT_EQ(up.join(u',').toStdString(), forward.join(u',').toStdString()) << "Up goes the same way back";
        }
    }
}

// Every form pushed over another goes back with Escape, from any of its fields or drop-downs: the
// profile and the change of PIN over the lesson list, which have no back button, and the sign-up
// pages and the forgot-PIN screen over the login screen (page 2 back to page 1).
TEST(AccountForms, EscapeGoesBackFromEveryFormPushedOverAnother)
{
    struct Case {
        const char* form;
        std::function<std::unique_ptr<QWidget>(ServerHarness&)> make;
        // The object name of the element that has the focus when Escape is pressed; "options"
        // stands for a drop-down.
        const char* field;
    };
    const Case cases[] = {
        {"edit profile",
            [](ServerHarness& h) {
                LocalSfStorage().createUserSession(jsonOf(storedUser));
                return std::make_unique<EditProfileScreen>(accountUseCases(h), [] {});
            },
            "name"},
        {"change PIN", [](ServerHarness& h) { return std::make_unique<ChangePasswordScreen>(accountUseCases(h)); }, "pin"},
        {"sign-up page 1", [](ServerHarness& h) { return std::make_unique<SignUpScreen1>(accountUseCases(h)); }, "email"},
        {"sign-up page 1, its gender", [](ServerHarness& h) { return std::make_unique<SignUpScreen1>(accountUseCases(h)); }, "options"},
        {"sign-up page 2", [](ServerHarness& h) { return std::make_unique<SignUpScreen2>(UserDetailsEntity {}, accountUseCases(h)); },
            "userName"},
        {"forgot PIN", [](ServerHarness& h) { return std::make_unique<ForgotPinScreen>(accountUseCases(h)); }, "userName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        AccountHarness h;
        std::unique_ptr<QWidget> form = c.make(h);
        form->show();
        auto* field = form->findChild<QWidget*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Cleared after the form is built and focused, so only what Escape causes is left to read.
        h.fake.transcript.clear();
        QTest::keyClick(field, Qt::Key_Escape);
        // The filter keeps every line that contains "pop", and exactly one plain "pop" must
        // remain: no pop, a second one or one with something added fails.
        EXPECT_EQ(h.fake.transcript.lines().filter(QStringLiteral("pop")), QStringList {QStringLiteral("pop")});
    }
}
