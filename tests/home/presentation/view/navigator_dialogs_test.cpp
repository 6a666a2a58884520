// The dialogs port as the program has it: the real dialogs, shown on the (fake) navigator.
#include "home/presentation/view/navigator_dialogs.h"

#include "app_services.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/common/alert_dialog.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/internet_connectivity_dialog.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/change_course_language_dialog.h"
#include "home/presentation/view/components/confirmation_dialog.h"
#include "home/presentation/view/components/dubious_keys_dialog.h"
#include "home/presentation/view/components/font_color_theme_dialog.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <QComboBox>

namespace {

// The members are public because the case table's lambdas reach them through a
// NavigatorDialogsTest reference. TEST_F bodies belong to a derived class, which may not use
// protected members through a reference to its base.
class NavigatorDialogsTest : public ::testing::Test {
public:
    QWidget* shown() const { return fake.navigator.dialogWidget(); }
    // Marks an answer heard while its dialog was still open: every answer comes after the closing.
    QString stillOpen() const { return fake.navigator.hasDialog() ? QStringLiteral(" while open") : QString(); }
    // Clicks the button of the open dialog that has this object name.
    void click(const char* button)
    {
        // A fatal assertion leaves only this helper, not the calling test, so callers check
        // afterwards that the dialog has closed or that the answer arrived.
        ASSERT_NE(shown(), nullptr);
        auto* found = shown()->findChild<ActionButton*>(QLatin1String(button));
        ASSERT_NE(found, nullptr) << button;
        found->click();
    }

    FakePlatform fake;
    AppServices services;
    FontColorThemeController theme;
    // Built from the three members above it, so it has to be declared after them.
    NavigatorDialogs dialogs {fake.navigator, services.useCases(), &theme};
    // Passed as the owner of the callbacks; the last test shows that an answer is dropped once
    // such an object is gone.
    QObject opener;
    QStringList heard;
};

// Each dialog is shown under the name that the fake dialogs of the controller tests write, is the
// widget it should be, and tells its opener what the learner chose once it has closed.
TEST_F(NavigatorDialogsTest, EachDialogIsShownUnderItsNameAndAnswersOnceClosed)
{
    using Open = std::function<void(NavigatorDialogsTest&)>;
    using Answer = std::function<void(NavigatorDialogsTest&)>;
    // One row per dialog and answer: open shows the dialog, name and type say what must then be on
    // the navigator, answer plays the learner, and heard lists what the callback must have
    // recorded. An answer given too early would read "Yes while open" and fail the comparison.
    const struct {
        const char* what;
        Open open;
        QString name;
        const QMetaObject* type;
        Answer answer;
        QStringList heard;
    } cases[] = {
        {"confirmation",
            [](auto& t) {
                t.dialogs.confirm(QStringLiteral("Are you sure, you want to logout"), &t.opener,
                    [&t](const QString& a) { t.heard << a + t.stillOpen(); });
            },
            Dialogs::confirmationDialogName, &ConfirmationDialog::staticMetaObject, [](auto& t) { t.click("yes"); },
            {QStringLiteral("Yes")}},
        {"download offer, download",
            [](auto& t) {
                t.dialogs.offerDownload(QStringLiteral("Would you like to download the certificate now?"), &t.opener,
                    [&t](const QString& a) { t.heard << a + t.stillOpen(); });
            },
            Dialogs::confirmationDialogName, &ConfirmationDialog::staticMetaObject,
            [](auto& t) {
                // The buttons of the offer name what they do; the answers are those of the question.
                auto* yes = t.shown()->template findChild<ActionButton*>(QStringLiteral("yes"));
                // The lambda's parameter is auto, so the type of t.shown() depends on a template
                // parameter, and the compiler needs the word template to read findChild<...> as a
                // call.
                auto* no = t.shown()->template findChild<ActionButton*>(QStringLiteral("no"));
                ASSERT_TRUE(yes && no);
                EXPECT_EQ(yes->text(), QStringLiteral("Download"));
                EXPECT_EQ(no->text(), QStringLiteral("Cancel"));
                t.click("yes");
            },
            {QStringLiteral("Yes")}},
        {"download offer, cancel",
            [](auto& t) {
                t.dialogs.offerDownload(QStringLiteral("Would you like to download the certificate now?"), &t.opener,
                    [&t](const QString& a) { t.heard << a + t.stillOpen(); });
            },
            Dialogs::confirmationDialogName, &ConfirmationDialog::staticMetaObject, [](auto& t) { t.click("no"); },
            {QStringLiteral("No")}},
        {"alert",
            [](auto& t) {
                t.dialogs.showAlert(false, QStringLiteral("Please enter name"), &t.opener,
                    [&t] { t.heard << QStringLiteral("closed") + t.stillOpen(); });
            },
            Dialogs::alertDialogName, &ShowAlertDialog::staticMetaObject, [](auto& t) { t.click("okay"); },
            {QStringLiteral("closed")}},
        {"no lessons",
            [](auto& t) { t.dialogs.showNoLessons(&t.opener, [&t] { t.heard << QStringLiteral("okay") + t.stillOpen(); }); },
            Dialogs::noLessonsDialogName, &ShowAlertDialog::staticMetaObject, [](auto& t) { t.click("okay"); },
            {QStringLiteral("okay")}},
        {"connectivity, retry",
            [](auto& t) {
                // Both callbacks write to heard, so calling the wrong one, or both, shows up as a
                // difference from the single "retry" expected. The next case does the same for
                // closing.
                t.dialogs.showInternetConnectivity(&t.opener, [&t] { t.heard << QStringLiteral("close"); },
                    [&t] { t.heard << QStringLiteral("retry") + t.stillOpen(); });
            },
            Dialogs::internetConnectivityDialogName, &InternetConnectivityDialog::staticMetaObject,
            [](auto& t) { t.click("retry"); }, {QStringLiteral("retry")}},
        {"connectivity, close",
            [](auto& t) {
                t.dialogs.showInternetConnectivity(&t.opener, [&t] { t.heard << QStringLiteral("close") + t.stillOpen(); },
                    [&t] { t.heard << QStringLiteral("retry"); });
            },
            Dialogs::internetConnectivityDialogName, &InternetConnectivityDialog::staticMetaObject,
            [](auto& t) { t.click("close"); }, {QStringLiteral("close")}},
        {"course language",
            [](auto& t) {
                t.dialogs.chooseCourseLanguage(false, &t.opener, [&t](const QString& code) { t.heard << code + t.stillOpen(); });
            },
            Dialogs::courseLanguageDialogName, &ChangeCourseLanguageDialog::staticMetaObject,
            [](auto& t) {
                auto* dialog = qobject_cast<ChangeCourseLanguageDialog*>(t.shown());
                ASSERT_NE(dialog, nullptr);
                const auto hindi = dialog->languages().findItems(QStringLiteral("Hindi"), Qt::MatchExactly);
                ASSERT_EQ(hindi.size(), 1);
                // Choosing the row is not an answer yet; the opener hears the choice only after
                // "ok", and as the code "HI", not as the name in the list.
                dialog->languages().setCurrentItem(hindi.first());
                t.click("ok");
            },
            {QStringLiteral("HI")}},
        {"dubious keys",
            [](auto& t) { t.dialogs.openDubiousKeys(&t.opener, [&t] { t.heard << QStringLiteral("left") + t.stillOpen(); }); },
            Dialogs::dubiousKeysDialogName, &DubiousKeysDialog::staticMetaObject,
            [](auto& t) { t.fake.navigator.closeDialog(QVariant()); }, {QStringLiteral("left")}},
        {"theme", [](auto& t) { t.dialogs.openThemeDialog(); }, Dialogs::themeDialogName,
            &FontColorThemeDialog::staticMetaObject, [](auto& t) { t.fake.navigator.closeDialog(QVariant()); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run on the same fixture, so what the previous dialog left behind is cleared
        // before the next one opens.
        heard.clear();
        fake.transcript.clear();
        c.open(*this);
        // Comparing the whole stack also shows that no dialog of an earlier case is still open
        // beneath this one.
        EXPECT_EQ(fake.navigator.dialogStack(), QStringList {c.name});
        ASSERT_NE(shown(), nullptr);
        // Goes by class name through the meta-object, so a subclass of the expected dialog would
        // pass as well.
        EXPECT_TRUE(shown()->inherits(c.type->className())) << shown()->metaObject()->className();
        EXPECT_TRUE(heard.isEmpty()) << "nothing before the learner answers";
        // Assertions inside the answer lambda end only that lambda. If one fails, the dialog stays
        // open and the checks below report it too.
        c.answer(*this);
        EXPECT_FALSE(fake.navigator.hasDialog());
        EXPECT_EQ(heard, c.heard);
    }
    // The choice was made in the course-language case; reading it after the loop shows that it was
    // stored and that no later dialog changed it.
    EXPECT_EQ(LocalSfStorage().getCurrentCourseLanguage(), QStringLiteral("HI")) << "the course-language dialog stores the choice";
}

TEST_F(NavigatorDialogsTest, TheAlertIsTitledAndColouredByItsOutcome)
{
    for (const bool success : {true, false}) {
        // An empty callback is allowed: the click on "okay" below still has to close the dialog.
        dialogs.showAlert(success, QStringLiteral("Profile updated"), &opener, {});
        auto* alert = qobject_cast<ShowAlertDialog*>(shown());
        ASSERT_NE(alert, nullptr);
        ASSERT_NE(alert->title(), nullptr);
        EXPECT_EQ(alert->title()->toPlainText(), success ? QStringLiteral("Success") : QStringLiteral("Alert"));
        EXPECT_EQ(alert->message().toPlainText(), QStringLiteral("Profile updated"));
        EXPECT_EQ(alert->palette().color(QPalette::Window).rgba(),
            success ? ShowAlertDialog::successColor : ShowAlertDialog::failureColor);
        click("okay");
        EXPECT_FALSE(fake.navigator.hasDialog());
    }
    // The notice is the same widget class as the alert but is built without a title, so title()
    // returns null here, while the alert above must have one.
    dialogs.showNoLessons(&opener, {});
    auto* notice = qobject_cast<ShowAlertDialog*>(shown());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title(), nullptr) << "the notice has no title";
    EXPECT_EQ(notice->message().toPlainText(), QStringLiteral("No lessons available."));
    EXPECT_EQ(notice->findChild<ActionButton*>(QStringLiteral("okay"))->text(), QStringLiteral("OKAY"));
}

TEST_F(NavigatorDialogsTest, AnOpenerThatIsGoneHearsNothingAndTheThemeDialogNeedsItsController)
{
    {
        // The opener is destroyed at the end of this block while its question is still open. The
        // later click on "yes" must find the button, yet the callback may not run.
        QObject leaving;
        dialogs.confirm(QStringLiteral("Are you sure, you want to logout"), &leaving, [&](const QString& a) { heard << a; });
    }
    click("yes");
    EXPECT_TRUE(heard.isEmpty());

    // The theme controller is an optional pointer: with none, the request is ignored and nothing
    // is put on the navigator.
    NavigatorDialogs withoutTheme {fake.navigator, services.useCases(), nullptr};
    withoutTheme.openThemeDialog();
    EXPECT_FALSE(fake.navigator.hasDialog());
}

} // namespace
