// The smaller shared dialogs: the alert, the progress box and the confirmation question.
#include "app_services.h"
#include "core/platform/keyboard_hub.h"
#include "core/util/form_validator.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/alert_dialog.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/downloading_dialog.h"
#include "home/presentation/view/common/internet_connectivity_dialog.h"
#include "home/presentation/view/common/show_progress_dialog.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/confirmation_dialog.h"
#include "support/fakes.h"
#include "support/real_dialogs.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGlyphRun>
#include <QTextLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// The real dialogs, opened on the fake navigator (built, not shown) for a caller.
struct RealDialogsOnAFakeNavigator {
    // The cast gives null both when no dialog is open and when the open widget is not a
    // DialogFrame, so the tests assert on the result before they use it.
    DialogFrame* dialog() const { return qobject_cast<DialogFrame*>(fake.navigator.dialogWidget()); }

    // The order of the members matters: dialogs is built from fake.platform and
    // services.useCases(), so both have to be declared above it. Destruction runs the other way,
    // and the dialogs go before the platform they were built on.
    FakePlatform fake;
    AppServices services;
    RealDialogs dialogs {fake.platform, services.useCases()};
    // Handed to every dialog as the object that asked for it. Declared last, it is destroyed
    // first, while the fake and the dialogs still exist.
    QObject caller;
};

// The answer follows the button's object name, not its text: in the download variant the button
// named "yes" reads "Download" and still answers "Yes". A caller can therefore compare with "Yes"
// and "No" in both variants.
TEST(ConfirmationDialog, GivesYesForTheFirstButtonAndNoForTheSecondWhateverTheyRead)
{
    const struct {
        bool download;
        // The object name findChild looks for; it is the same in both variants, while the label
        // changes.
        const char* button;
        const char* label;
        const char* answer;
    } cases[] = {
        {true, "yes", "Download", "Yes"},
        {true, "no", "Cancel", "No"},
        {false, "yes", "Yes", "Yes"},
        {false, "no", "No", "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new platform for each case, so a dialog left open by one case cannot be taken for the
        // next one's.
        FakePlatform fake;
        QObject caller;
        // Unset until the callback runs. An unset optional is unequal to any string, so the
        // comparison after the click also proves that an answer was given.
        std::optional<QString> answer;
        const QString question = QStringLiteral(
            "Would you like to download the certificate now?\n\nPlease Note:this will require active internet connection");
        ConfirmationDialog::open(fake.navigator, question, c.download, &caller, [&](const QString& a) { answer = a; });
        auto* dialog = qobject_cast<ConfirmationDialog*>(fake.navigator.dialogWidget());
        ASSERT_NE(dialog, nullptr);
        // The width is a share of the 1280 pixel wide fake window: 1280 * 0.6 = 768 for the
        // download offer, 1280 * 0.4 = 512 for a plain question.
        EXPECT_EQ(dialog->width(), int(1280 * (c.download ? 0.6 : 0.4)));
        EXPECT_EQ(dialog->question().toPlainText(), question);
        EXPECT_EQ(dialog->focusProxy(), &dialog->question());
        // close() returns false when the widget refuses its close event. The dialog has to survive
        // this call, because the button clicked below belongs to it.
        EXPECT_FALSE(dialog->close()) << "only its buttons close it";
        auto* button = dialog->findChild<ActionButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(c.label));
        // click() runs the button's handler before it returns, so the answer and the closed dialog
        // can be checked at once, without an event loop.
        button->click();
        EXPECT_EQ(answer, QLatin1String(c.answer));
        EXPECT_FALSE(fake.navigator.hasDialog());
    }
}

// The learner hears the text that has the focus and answers with Enter, without moving the focus.
TEST(SharedDialogs, EnterOnTheAnnouncedTextActivatesTheDefaultButton)
{
    // Every case opens one dialog and names the answer its default button gives. Where a dialog
    // has two buttons the two answers differ, so the text shows which button Enter pressed.
    const struct {
        const char* name;
        // Opens the dialog on the fake navigator; the dialog's answer is written to the text.
        std::function<void(FakePlatform&, QObject&, QString&)> open;
        const char* answer;
    } cases[] = {
        {"success alert",
            [](FakePlatform&, QObject& caller, QString& answer) {
                // No navigator is passed here, yet on.dialog() looks for the result on the fake
                // one. The struct with the real dialogs therefore has to exist before open is
                // called.
                FormValidator::showDialogBox(&caller, true, QStringLiteral("Registered successfully"), false,
                    [&answer](bool closed) { answer = closed ? QStringLiteral("closed") : QStringLiteral("not closed"); });
            },
            "closed"},
        {"failure alert",
            [](FakePlatform&, QObject& caller, QString& answer) {
                FormValidator::showDialogBox(&caller, false, QStringLiteral("Please enter name"), false,
                    [&answer](bool closed) { answer = closed ? QStringLiteral("closed") : QStringLiteral("not closed"); });
            },
            "closed"},
        {"confirmation",
            [](FakePlatform& fake, QObject& caller, QString& answer) {
                // With false the question has the Yes and No buttons, and Enter on the question
                // has to mean Yes.
                ConfirmationDialog::open(fake.navigator, QStringLiteral("Are you sure, you want to logout"), false,
                    &caller, [&answer](const QString& a) { answer = a; });
            },
            "Yes"},
        {"no connection",
            [](FakePlatform& fake, QObject& caller, QString& answer) {
                // The two callbacks write different words: "retry" shows that Enter chose the
                // second one and did not merely close the prompt.
                InternetConnectivityDialog::show(
                    fake.navigator, &caller, [&answer] { answer = QStringLiteral("close"); },
                    [&answer] { answer = QStringLiteral("retry"); });
            },
            "retry"},
        {"too many attempts",
            [](FakePlatform& fake, QObject& caller, QString& answer) {
                DownloadingDialog::showHumanHelpNotice(
                    fake.navigator, &caller, [&answer](bool r) { answer = r ? QStringLiteral("true") : QStringLiteral("false"); });
            },
            "true"},
        {"request submitted",
            [](FakePlatform&, QObject& caller, QString& answer) {
                // Goes through the current platform's dialogs, the way code without a navigator at
                // hand reaches them.
                Platform::current().dialogs->showAcknowledgement(QStringLiteral("Request Submitted Successfully"), &caller,
                    [&answer](bool okay) { answer = okay ? QStringLiteral("OK") : QStringLiteral("not OK"); });
            },
            "OK"},
        {"profile updated",
            [](FakePlatform& fake, QObject&, QString& answer) {
                // This box takes no callback, so the case writes its own answer. What proves that
                // Enter worked here is the check that the navigator has no dialog left.
                ShowProgressDialog::open(fake.navigator, {false, true}, QStringLiteral("Profile updated"));
                answer = QStringLiteral("opened");
            },
            "opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built before open runs and new for each case, so that every dialog appears on an empty
        // navigator.
        RealDialogsOnAFakeNavigator on;
        QString answer;
        c.open(on.fake, on.caller, answer);
        DialogFrame* dialog = on.dialog();
        ASSERT_NE(dialog, nullptr);
        // The focus stays on the text a screen reader announces first.
        auto* text = qobject_cast<AnnouncedField*>(dialog->focusProxy());
        // Null also when the focus proxy is some other kind of widget. ASSERT ends the whole test,
        // so the cases after a failing one are not run.
        ASSERT_NE(text, nullptr);
        // The key event is sent straight to the text, so the dialog needs neither to be shown nor
        // to have the real keyboard focus.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_FALSE(on.fake.navigator.hasDialog()) << "Enter on the text closes the dialog";
        EXPECT_EQ(answer, QLatin1String(c.answer));
    }
}

// What a screen reader says as each dialog opens: the text that takes the focus, read once as a
// label (not a read-only field, whose name and line would both be said), with the dialog's message
// after its title. The dialogs are read by the screen reader; none of them is hidden from it.
TEST(SharedDialogs, EveryDialogIsHeardByItsTitleOnceWithItsMessage)
{
    using Open = std::function<void(Dialogs&, Navigator&, QObject&)>;
    // Makes the opener for an alert. The message pointer is captured by value, which is enough
    // because the cases pass string literals, and those live as long as the program.
    const auto alert = [](bool success, const char* message) -> Open {
        return [success, message](Dialogs&, Navigator&, QObject& caller) {
            FormValidator::showDialogBox(&caller, success, QString::fromUtf8(message), false, [](bool) {});
        };
    };
    // Serves both as the question asked and as the name expected, so the two cannot drift apart.
    // The case captures it by reference, so it must outlive the table.
    const QString certificate = QStringLiteral("Would you like to download the certificate now?");
    const struct {
        const char* name;
        Open open;
        QString heard; // the focused text's name
        // Empty when the dialog has a single text. The expected role hangs on it as well:
        // StaticText when it is empty, Client when there is a message to say after the title.
        QString thenHeard; // its description: the message said with the title
    } cases[] = {
        {"success alert", alert(true, "User Registered Successfully"), "Success", "User Registered Successfully"},
        {"failure alert", alert(false, "Please enter name"), "Alert", "Please enter name"},
        {"logout question", [](Dialogs& d, Navigator&, QObject& c) { d.confirm(QStringLiteral("Are you sure, you want to logout"), &c, {}); },
            "Are you sure, you want to logout", ""},
        {"certificate offer", [&](Dialogs& d, Navigator&, QObject& c) { d.offerDownload(certificate, &c, {}); }, certificate, ""},
        {"no connection", [](Dialogs& d, Navigator&, QObject& c) { d.showInternetConnectivity(&c, {}, {}); }, "No Internet Connection",
            "Please check your internet connection and try again."},
        {"too many attempts", [](Dialogs& d, Navigator&, QObject& c) { d.showHumanHelpNotice(&c, {}); },
            DownloadingDialog::humanHelpText, ""},
        {"request submitted",
            [](Dialogs& d, Navigator&, QObject& c) { d.showAcknowledgement(QStringLiteral("Request Submitted Successfully"), &c, {}); },
            "Request Submitted Successfully", ""},
        {"no lessons", [](Dialogs& d, Navigator&, QObject& c) { d.showNoLessons(&c, {}); }, "No lessons available.", ""},
        {"notification",
            [](Dialogs& d, Navigator&, QObject& c) { d.showNotificationAlert(QStringLiteral("You have completed lesson 1."), &c, {}); },
            "Notification Alert", "You have completed lesson 1."},
        {"course language", [](Dialogs& d, Navigator&, QObject& c) { d.chooseCourseLanguage(false, &c, {}); }, "Course Language Option",
            ""},
        {"dubious keys", [](Dialogs& d, Navigator&, QObject& c) { d.openDubiousKeys(&c, {}); }, "Dubious Key Row Position", ""},
        {"profile updated",
            [](Dialogs&, Navigator& n, QObject&) { ShowProgressDialog::open(n, {false, true}, QStringLiteral("Profile updated")); },
            "Profile updated", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RealDialogsOnAFakeNavigator on;
        // Opened through the port stored in the platform, so the path from the port to the
        // navigator is tested along with the dialog.
        c.open(*on.fake.platform.dialogs, on.fake.navigator, on.caller);
        DialogFrame* dialog = on.dialog();
        ASSERT_NE(dialog, nullptr);
        // The dialog has to count as part of the dialogs for the voice and still remain visible to
        // the screen reader, which the next check covers.
        EXPECT_EQ(voicedPartOf(dialog), ScreenPart::dialogs);
        EXPECT_FALSE(isKeptOutOfAccessibilityTree(dialog));
        // The proxy receives the focus when the dialog is given it, so this is the widget a screen
        // reader announces on opening.
        QWidget* first = dialog->focusProxy();
        ASSERT_NE(first, nullptr);
        // Qt keeps and owns the interface it returns, so the test must not delete it.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(first);
        ASSERT_NE(told, nullptr);
        // For the success alert the name is "Success" and the description "User Registered
        // Successfully". If the message were in the name too, it would be said twice.
        EXPECT_EQ(told->text(QAccessible::Name), c.heard);
        EXPECT_EQ(told->text(QAccessible::Description), c.thenHeard);
        EXPECT_EQ(told->textInterface(), nullptr) << "a text field's line would repeat its name";
        // A label says its text once; a description is said only after a text without a role name.
        EXPECT_EQ(told->role(), c.thenHeard.isEmpty() ? QAccessible::StaticText : QAccessible::Client);
    }
}

// On a desktop Escape is a dialog's cancelling button: No on a question, Cancel, the one button of
// an alert; the Dubious Keys close without saving. The connectivity prompt closes only by its two
// buttons, and the first choice of a course language has no way out.
TEST(SharedDialogs, EscapePressesTheCancellingButton)
{
    using Open = std::function<void(Dialogs&, Navigator&, QObject&, QString&)>;
    // The brackets make an empty answer visible: leaving the course language gives "[]", while a
    // callback that was not called leaves the text empty.
    const auto answered = [](QString& answer) { return [&answer](const QString& a) { answer = u'[' + a + u']'; }; };
    // For callbacks without an argument. The connectivity prompt gets it for both of its buttons,
    // so a call to either one would show up in the answer.
    const auto closed = [](QString& answer) { return [&answer] { answer = QStringLiteral("closed"); }; };
    // Writes the flag out as a word, so that Escape on a notice with one button is seen to count
    // as pressing it, not as a refusal.
    const auto okay = [](QString& answer) { return [&answer](bool ok) { answer = ok ? QStringLiteral("okay") : QStringLiteral("not okay"); }; };
    const struct {
        const char* name;
        Open open;
        // A null pointer stands for two expectations: the navigator still has its dialog, and no
        // callback has written to the answer.
        const char* answer; // nothing: the dialog stays open
    } cases[] = {
        {"failure alert", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.showAlert(false, QStringLiteral("Please enter name"), &c, closed(a)); },
            "closed"},
        {"success alert",
            [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.showAlert(true, QStringLiteral("User Registered Successfully"), &c, closed(a)); },
            "closed"},
        {"logout question", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.confirm(QStringLiteral("Are you sure, you want to logout"), &c, answered(a)); },
            "[No]"},
        {"certificate offer", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.offerDownload(QStringLiteral("Download?"), &c, answered(a)); },
            "[No]"},
        {"course language from the menu", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.chooseCourseLanguage(false, &c, answered(a)); },
            "[]"},
        {"notification alert", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.showNotificationAlert(QStringLiteral("Hello"), &c, okay(a)); },
            "okay"},
        {"acknowledgement",
            [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.showAcknowledgement(QStringLiteral("Request Submitted Successfully"), &c, okay(a)); },
            "okay"},
        {"no lessons", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.showNoLessons(&c, closed(a)); }, "closed"},
        {"dubious keys", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.openDubiousKeys(&c, closed(a)); }, "closed"},
        {"profile updated",
            [](Dialogs&, Navigator& n, QObject&, QString& a) {
                // There is no callback to wait for, so the answer is set here, and the closing is
                // proved by the navigator alone.
                ShowProgressDialog::open(n, {false, true}, QStringLiteral("Profile updated"));
                a = QStringLiteral("opened");
            },
            "opened"},
        {"connectivity prompt", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.showInternetConnectivity(&c, closed(a), closed(a)); },
            nullptr},
        {"first course language", [&](Dialogs& d, Navigator&, QObject& c, QString& a) { d.chooseCourseLanguage(true, &c, answered(a)); },
            nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RealDialogsOnAFakeNavigator on;
        QString answer;
        c.open(*on.fake.platform.dialogs, on.fake.navigator, on.caller, answer);
        // Without this check a dialog that did not open would look like one that Escape had
        // closed.
        ASSERT_TRUE(on.fake.navigator.hasDialog());
        // The key goes through the platform's keyboard hub and not to a widget, so it does not
        // matter which part of the dialog has the focus.
        KeyEvent escape;
        escape.logicalKey = LogicalKeys::escape;
        // Press and release are sent separately to pin down which one acts: after the press the
        // dialog must still be there, and the same event, changed to a release, may close it.
        escape.type = KeyEvent::Type::Down;
        on.fake.platform.keyboard->dispatch(escape);
        EXPECT_TRUE(on.fake.navigator.hasDialog()) << "the release closes it, as a key's release does everywhere";
        escape.type = KeyEvent::Type::Up;
        on.fake.platform.keyboard->dispatch(escape);
        // Both sides are booleans: a case with an answer expects no dialog, and a case with a null
        // answer expects it to be open still.
        EXPECT_EQ(on.fake.navigator.hasDialog(), c.answer == nullptr);
        if (c.answer)
            EXPECT_EQ(answer, QLatin1String(c.answer));
        else
            EXPECT_EQ(answer, QString());
    }
}

// The counterpart of Enter on the text: with the focus on No, Enter must give "No". Were the
// default button to take the key here too, the answer would be "Yes".
TEST(SharedDialogs, EnterOnAButtonActivatesThatButtonAndOtherKeysOnTheTextDoNothing)
{
    // The services are not needed, because ConfirmationDialog::open takes the navigator directly.
    FakePlatform fake;
    QObject caller;
    QString answer;
    ConfirmationDialog::open(fake.navigator, QStringLiteral("Are you sure, you want to logout"), false, &caller,
        [&answer](const QString& a) { answer = a; });
    auto* dialog = qobject_cast<ConfirmationDialog*>(fake.navigator.dialogWidget());
    ASSERT_NE(dialog, nullptr);
    // Neither a letter nor Space may answer for the learner. Space is the likelier slip, since it
    // presses a button that has the focus.
    QTest::keyClick(&dialog->question(), Qt::Key_A);
    QTest::keyClick(&dialog->question(), Qt::Key_Space);
    EXPECT_TRUE(fake.navigator.hasDialog());
    // Key_Enter is the key of the number pad, while the test of the default button sends
    // Key_Return. Between them the two tests cover both keys.
    QTest::keyClick(dialog->findChild<ActionButton*>(QStringLiteral("no")), Qt::Key_Enter);
    EXPECT_FALSE(fake.navigator.hasDialog());
    EXPECT_EQ(answer, QStringLiteral("No"));

    // An alert without buttons has nothing for Enter to do.
    ShowAlertDialog alert(QStringLiteral("Alert"), QStringLiteral("x"), {}, false);
    // Code that handles Enter has to expect a null default button when the list of actions is
    // empty.
    EXPECT_EQ(alert.defaultButton(), nullptr);
}

// The alerts are built directly on the stack, without the navigator. They take their size from the
// fake window, so the platform has to exist before them.
TEST(ShowAlertDialog, ShowsATitleAndButtonsOnlyWhenGiven)
{
    FakePlatform fake;
    {
        // An empty title makes no title widget at all, so title() is null and the focus falls to
        // the message.
        ShowAlertDialog alert(QString(), QStringLiteral("Request Submitted Successfully"), {}, true);
        EXPECT_EQ(alert.title(), nullptr);
        EXPECT_EQ(alert.focusProxy(), &alert.message()) << "the message is what the learner hears first";
        EXPECT_EQ(alert.actionCount(), 0);
        // isHidden() is used because the alert is not shown: isVisible() would be false for the
        // row in any case, whereas isHidden() tells whether the row itself was hidden.
        EXPECT_TRUE(alert.findChild<QWidget*>(QStringLiteral("actions"))->isHidden());
        EXPECT_EQ(alert.message().accessibleName(), QStringLiteral("Request Submitted Successfully"));
        EXPECT_EQ(alert.palette().color(QPalette::Window).rgba(), ShowAlertDialog::successColor);
        // 720 * 0.6 gives 432 pixels for the landscape window; the portrait window at the end of
        // the test gives 900 * 0.3 = 270.
        EXPECT_EQ(alert.height(), int(720 * 0.6)) << "a landscape window gives a taller box";
    }
    {
        // The buttons are held by unique_ptr, which cannot be copied, so the vector is filled with
        // push_back and then moved. After the move the alert owns them and the vector must not be
        // relied on.
        std::vector<std::unique_ptr<QWidget>> actions;
        actions.push_back(std::make_unique<ActionButton>(QStringLiteral("Okay"), [] {}));
        ShowAlertDialog alert(QStringLiteral("Alert"), QStringLiteral("Please select state"), std::move(actions), false);
        // Checked first, because the next comparison would also hold if the title and the focus
        // proxy were both null.
        ASSERT_NE(alert.title(), nullptr);
        EXPECT_EQ(alert.focusProxy(), alert.title());
        EXPECT_EQ(alert.actionCount(), 1);
        EXPECT_FALSE(alert.findChild<QWidget*>(QStringLiteral("actions"))->isHidden());
        EXPECT_EQ(alert.palette().color(QPalette::Window).rgba(), ShowAlertDialog::failureColor);
        EXPECT_EQ(alert.message().maxLines(), ShowAlertDialog::maxMessageLines);
    }
    // Changed before the next alert is built, so that its height is worked out from the portrait
    // window.
    fake.window.rect = QRect(0, 0, 600, 900);
    ShowAlertDialog portrait(QString(), QStringLiteral("x"), {}, false);
    EXPECT_EQ(portrait.height(), int(900 * 0.3));
}

TEST(ShowAlertDialog, TheWholeMessageFitsHoweverLongTheRule)
{
    FakePlatform fake;
    // A narrow window: the PIN rule runs over many lines of the box's width.
    const QString rule = FormValidator::uniquePinFailure(QStringLiteral("a")).value_or(QString());
    // value_or gives an empty text if the validator accepts "a", and an empty text would fit in
    // any box. More than 60 characters makes sure that the rule really has to wrap.
    ASSERT_GT(rule.size(), 60) << rule.toStdString();
    // One landscape and two portrait windows. The last is the hardest, as it leaves the least
    // width for the lines and the least height for the box.
    for (const QRect& window : {QRect(0, 0, 1280, 720), QRect(0, 0, 600, 900), QRect(0, 0, 400, 500)}) {
        SCOPED_TRACE(window.width());
        fake.window.rect = window;
        std::vector<std::unique_ptr<QWidget>> actions;
        actions.push_back(std::make_unique<ActionButton>(QStringLiteral("Okay"), [] {}));
        ShowAlertDialog alert(QStringLiteral("Alert"), rule, std::move(actions), false);
        // The positions and sizes read below are settled by the layout, which runs when the alert
        // is shown and its events are processed. Before that the geometry would say nothing about
        // the fit.
        alert.show();
        QCoreApplication::processEvents();
        AnnouncedField& message = alert.message();
        const QFontMetrics metrics(message.font());
        // The width left for the letters: the document margin and the frame are taken off on both
        // sides. With a margin of 4 and a frame of 1, a field 300 pixels wide leaves 300 - 8 - 2 =
        // 290.
        const int textWidth = message.width() - 2 * int(message.document()->documentMargin()) - 2 * message.frameWidth();
        // Measures the wrapped rule apart from the dialog. The rectangle is 1 << 20, about a
        // million pixels, high, so the height that comes back depends on the wrapping alone.
        const QRect needed = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), int(Qt::TextWordWrap), rule);
        EXPECT_GE(message.height(), needed.height()) << "every line of the message is shown";
        // geometry() is relative to the parent widget, while rect() starts at 0, 0 of the alert.
        // The two can be compared as long as the message sits directly in the alert, and the same
        // goes for the row of actions below.
        EXPECT_TRUE(alert.rect().contains(message.geometry())) << "inside the box";
        const QWidget* actionRow = alert.findChild<QWidget*>(QStringLiteral("actions"));
        EXPECT_TRUE(alert.rect().contains(actionRow->geometry())) << "the button too";
    }
}

// The two flags decide what the box holds: {true, false} gives the busy bar and no okay button,
// {false, true} the okay button and no bar.
TEST(ShowProgressDialog, ShowsTheStateItWasOpenedWith)
{
    FakePlatform fake;
    ShowProgressDialog::open(fake.navigator, {true, false}, QStringLiteral("Updating profile"));
    auto* loading = fake.navigator.dialogWidget();
    ASSERT_NE(loading, nullptr);
    EXPECT_NE(loading->findChild<QProgressBar*>(QStringLiteral("busy")), nullptr);
    EXPECT_EQ(loading->findChild<QPushButton*>(QStringLiteral("okay")), nullptr);
    // The busy box has no okay button to click, so the navigator closes it and is free for the
    // second one. The loading pointer must not be used from here on.
    fake.navigator.closeDialog({});

    ShowProgressDialog::open(fake.navigator, {false, true}, QStringLiteral("Profile updated"));
    auto* done = fake.navigator.dialogWidget();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->findChild<QProgressBar*>(QStringLiteral("busy")), nullptr);
    done->findChild<QPushButton*>(QStringLiteral("okay"))->click();
    EXPECT_FALSE(fake.navigator.hasDialog());
}

TEST(AnnouncedField, IsAReadOnlyFieldReadAsALabelOfItsText)
{
    // The second argument is the greatest number of lines shown; the height checks at the end of
    // the test count on it being 2.
    AnnouncedField field(QStringLiteral("Too many attempts"), 2);
    EXPECT_TRUE(field.isReadOnly());
    // StrongFocus lets the text be reached with Tab as well as with a click, which a plain label
    // does not offer.
    EXPECT_EQ(field.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("Too many attempts"));
    // Its text once: as a read-only text field a screen reader says its name and then the line.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Too many attempts"));
    EXPECT_EQ(accessible->textInterface(), nullptr);
    field.setAnnouncedText(QStringLiteral("Try again"));
    // Asked again after the change, to show that the name follows the present text and is not
    // fixed when the field is made.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&field)->text(QAccessible::Name), QStringLiteral("Try again"));

    // Long text shows at most its lines.
    field.setAnnouncedText(QString(400, u'x').replace(QStringLiteral("xxxxx"), QStringLiteral("xxxx ")));
    // The text just set is 80 words of four letters and a space, far more than two lines at 200
    // pixels, so the limit of lines is what decides the height.
    const int lineSpacing = field.fontMetrics().lineSpacing();
    // The upper bound is two lines, the margin above and below and 4 pixels of slack. With a line
    // spacing of 20 and a margin of 4 that is 40 + 8 + 4 = 52, and the lower bound is 40.
    EXPECT_LE(field.heightForWidth(200), 2 * lineSpacing + 2 * int(field.document()->documentMargin()) + 4);
    EXPECT_GE(field.heightForWidth(200), 2 * lineSpacing);
}

TEST(AnnouncedField, DevanagariTextHasAGlyphForEveryCharacter)
{
    // Without a Devanagari font every glyph would be the empty box (glyph 0).
    AnnouncedField field(QStringLiteral("\u092A\u0941\u0922\u0947 \u091C\u093E\u0923\u094D\u092F\u093E\u0938\u093E\u0920\u0940 "
                                        "\u0906\u0917\u0947 \u091C\u093E\u0928\u0947"),
        2);
    // Set before the layout below is made, because the layout is given the font the field has at
    // that moment.
    field.setTextLook(20);
    // A layout of its own, with the field's text and font, gives access to the glyph numbers
    // without the field being shown.
    QTextLayout layout(field.announcedText(), field.font());
    layout.beginLayout();
    // The glyph runs are read from the lines of the layout, so a line has to be created between
    // beginLayout and endLayout.
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    // With no runs the loop would check nothing and the test would pass without having seen a
    // glyph.
    ASSERT_FALSE(runs.isEmpty());
    int glyphs = 0;
    // One line can come back as several runs, for instance when part of the text is drawn with a
    // fallback font, so every run is looked at.
    for (const QGlyphRun& run : runs)
        for (const quint32 index : run.glyphIndexes()) {
            EXPECT_NE(index, 0u);
            ++glyphs;
        }
    // A lower bound and not an exact count: the text has 24 characters, but shaping may join
    // several into one glyph, and how many depends on the font.
    EXPECT_GT(glyphs, 10);
}

} // namespace
