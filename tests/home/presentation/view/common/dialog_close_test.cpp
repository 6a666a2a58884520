// The window system's close (Alt+F4, the desktop's close button) over a dialog is the learner
// closing the program, as it is over the window the dialog holds: every kind of dialog passes it
// on, stays as it was until the program ends, and answers nothing, as no button was pressed. (The
// real-window program-end road presses Alt+F4 over the logout question.)

#include "app_services.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/common/dialog_frame.h"
#include "home/presentation/view/common/show_progress_dialog.h"
#include "support/fakes.h"
#include "support/real_screens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>

#include <functional>

namespace {

// One row of the table below. The name labels failures through SCOPED_TRACE, and every row has the
// same signature, so a row leaves unnamed the arguments it has no use for.
struct DialogKind {
    const char* name;
    // Opens the dialog; an answer or close it gives is written to the list.
    std::function<void(Dialogs&, Navigator&, QObject&, QStringList&)> open;
};

// Compared whole with what the fake window records, so it must match the reason the program gives
// character for character.
const QString kCloseReason = QStringLiteral("Asked to close the window while a dialog is open");

// Each row builds its own platform, services, navigator and dialogs, because its dialog is meant
// to be still open when the row ends. Shared ones would carry that dialog and the recorded close
// into the next row.
TEST(DialogClosedByTheWindowSystem, ClosesTheProgramAndAnswersNothing)
{
    // Captured by reference in the first row, so it has to live as long as the table does.
    const QString question = QStringLiteral("Are you sure, you want to logout");
    const DialogKind kinds[] = {
        {"the logout question",
            [&](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                d.confirm(question, &caller, [&answers](const QString& answer) { answers << answer; });
            }},
        {"the certificate offer",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                d.offerDownload(QStringLiteral("Would you like to download the certificate now?"), &caller,
                    [&answers](const QString& answer) { answers << answer; });
            }},
        {"the course language",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                d.chooseCourseLanguage(true, &caller, [&answers](const QString& code) { answers << code; });
            }},
        {"an alert",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                // This callback brings no value, so a fixed word is written to show that it ran at
                // all.
                d.showAlert(false, QStringLiteral("Please enter name"), &caller, [&answers] { answers << QStringLiteral("closed"); });
            }},
        {"no connection",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                // Two callbacks with a word each, so a failure message tells which of them ran.
                d.showInternetConnectivity(
                    &caller, [&answers] { answers << QStringLiteral("close"); }, [&answers] { answers << QStringLiteral("retry"); });
            }},
        {"no lessons",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                d.showNoLessons(&caller, [&answers] { answers << QStringLiteral("okay"); });
            }},
        {"a notification",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                // Both values of the flag write a word, so a callback that reports a mere closing
                // counts as an answer just as an okay does.
                d.showNotificationAlert(QStringLiteral("A new lesson"), &caller,
                    [&answers](bool okay) { answers << (okay ? QStringLiteral("okay") : QStringLiteral("closed")); });
            }},
        {"an acknowledgement",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                d.showAcknowledgement(QStringLiteral("Request Submitted Successfully"), &caller,
                    [&answers](bool okay) { answers << (okay ? QStringLiteral("okay") : QStringLiteral("closed")); });
            }},
        {"too many attempts",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                // On false an empty string is added. The list is then no longer empty, so the
                // check below still fails as it should, though the joined message shows no word.
                d.showHumanHelpNotice(&caller, [&answers](bool closed) { answers << (closed ? QStringLiteral("closed") : QString()); });
            }},
        {"the dubious keys",
            [](Dialogs& d, Navigator&, QObject& caller, QStringList& answers) {
                d.openDubiousKeys(&caller, [&answers] { answers << QStringLiteral("closed"); });
            }},
        {"the accessibility options", [](Dialogs& d, Navigator&, QObject&, QStringList&) { d.openThemeDialog(); }},
        {"the right picture", [](Dialogs& d, Navigator&, QObject&, QStringList&) { d.showFeedbackPicture(FeedbackPicture::right); }},
        {"the profile's progress",
            [](Dialogs&, Navigator& navigator, QObject&, QStringList&) {
                // Opened through the navigator and without a callback. Nothing can write to the
                // list here, so this row rests on the recorded reason and on the dialog staying
                // open.
                ShowProgressDialog::open(navigator, {false, true}, QStringLiteral("Profile updated"));
            }},
    };
    for (const DialogKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        FakePlatform fake;
        AppServices services;
        FontColorThemeController theme;
        RealScreens screens(fake.platform, services);
        // Uses the navigator, the use cases and the theme made above it; being declared after
        // them, it is destroyed before them.
        NavigatorDialogs dialogs(screens.navigator(), services.useCases(), &theme);
        QObject caller;
        // Made anew for each row; the callbacks keep a reference to it, so it must outlive their
        // use.
        QStringList answers;
        kind.open(dialogs, screens.navigator(), caller, answers);
        auto* dialog = qobject_cast<DialogFrame*>(QApplication::activeModalWidget());
        // The cast gives null both when no modal window is up and when it is of another class. A
        // failure here leaves the whole test, so the kinds after it are not tried.
        ASSERT_NE(dialog, nullptr) << "shown as a window over the program's";
        // A widget has a window handle only once its native window is made, and the close below
        // goes through that handle.
        ASSERT_NE(dialog->windowHandle(), nullptr);

        // As the window system's close reaches it (offscreen, without a window manager).
        EXPECT_FALSE(dialog->windowHandle()->close()) << "the dialog stays until the program's end takes it down";
        // A list of exactly one entry: a close that is not passed on, one passed on twice and one
        // with another reason all fail.
        EXPECT_EQ(fake.window.closedFor, QStringList {kCloseReason});
        EXPECT_TRUE(dialog->isOpen());
        EXPECT_TRUE(answers.isEmpty()) << answers.join(u',').toStdString();
    }
}

} // namespace
