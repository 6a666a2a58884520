/*
 * Shows the program's dialogs and turns their results into the callbacks the callers asked for.
 * Plain notices are built here by oneButtonAlert, whose button closes the box with its own text as
 * the result; two of the notices compare that text to tell the button from other ways of closing.
 * Dialogs with a class of their own are left to that class. The feedback picture is the one dialog
 * remembered between calls, so that the next picture can replace it.
 */
#include "home/presentation/view/navigator_dialogs.h"

#include "core/platform/navigator.h"
#include "core/util/guarded_callback.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/logic/other_controller/change_course_language_dialog_controller.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/base_screens/key_strokes_screen.h"
#include "home/presentation/view/common/alert_dialog.h"
#include "home/presentation/view/common/downloading_dialog.h"
#include "home/presentation/view/common/internet_connectivity_dialog.h"
#include "home/presentation/view/common/right_wrong_image_dialog.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/change_course_language_dialog.h"
#include "home/presentation/view/components/confirmation_dialog.h"
#include "home/presentation/view/components/dubious_keys_dialog.h"
#include "home/presentation/view/components/font_color_theme_dialog.h"

#include <QFileInfo>

namespace {

// The alert of the forms and the no-lessons notice: a message box with one button that closes it.
std::unique_ptr<QWidget> oneButtonAlert(Navigator& navigator, const QString& title, const QString& message,
    bool isSuccess, const QString& buttonText, const QString& buttonName)
{
    // The list of actions starts empty because the button can be made only after the alert: its
    // callback needs a pointer to it.
    auto alert = DialogFrame::makeFor<ShowAlertDialog>(
        navigator, title, message, std::vector<std::unique_ptr<QWidget>> {}, isSuccess);
    ShowAlertDialog* raw = alert.get();
    auto button = std::make_unique<ActionButton>(buttonText, [raw, buttonText] { raw->closeSelf(buttonText); });
    button->setObjectName(buttonName);
    // Must come before addAction: once the button has been moved, button.get() would be null.
    alert->setCancelButton(button.get());
    alert->addAction(std::move(button));
    return alert;
}

// Fits a callback without arguments to the navigator's result signature. The caller learns only
// that the dialog closed, not how, and an empty callback is simply not called.
std::function<void(const QVariant&)> ignoringResult(std::function<void()> onClosed)
{
    return [onClosed = std::move(onClosed)](const QVariant&) {
        if (onClosed)
            onClosed();
    };
}

} // namespace

NavigatorDialogs::NavigatorDialogs(Navigator& navigator, const UseCases& useCases, FontColorThemeController* theme)
    : navigator_(navigator)
    , useCases_(useCases)
    , theme_(theme)
{
}

void NavigatorDialogs::showFeedbackPicture(FeedbackPicture picture)
{
    // Only one picture is tracked. Without this step a new picture would overwrite the pointer,
    // and closeFeedbackPicture could no longer reach the old one.
    closeFeedbackPicture();
    const QString imagePath
        = picture == FeedbackPicture::right ? ShowRightWrongDialog::rightImagePath : ShowRightWrongDialog::wrongImagePath;
    // The dialog is named after the image file without folder or extension, so a path ending in
    // x.png gives x.
    navigator_.showDialog(QFileInfo(imagePath).baseName(), [this, imagePath]() -> std::unique_ptr<QWidget> {
        auto dialog = DialogFrame::makeFor<ShowRightWrongDialog>(navigator_, imagePath);
        // The dialog itself is handed to the navigator; this QPointer only watches it and turns
        // null when the widget is destroyed.
        feedbackPicture_ = dialog.get();
        return dialog;
    });
}

void NavigatorDialogs::closeFeedbackPicture()
{
    // With no picture shown, or one already destroyed, the pointer is null and the call does
    // nothing.
    if (feedbackPicture_)
        navigator_.closeThisDialog(feedbackPicture_);
    feedbackPicture_.clear();
}

void NavigatorDialogs::showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed)
{
    DownloadingDialog::showHumanHelpNotice(navigator_, context, std::move(onClosed));
}

void NavigatorDialogs::openHelpKeys(const QObject* context, std::function<void()> onReturn)
{
    KeyStrokesScreen::open(guarded<>(context, std::move(onReturn)), useCases_.fetchKeyStrokesData, context);
}

void NavigatorDialogs::openThemeDialog()
{
    // Null when no controller was given or it has since been destroyed; the request is then
    // dropped without notice.
    if (theme_)
        FontColorThemeDialog::open(navigator_, *theme_);
}

void NavigatorDialogs::chooseCourseLanguage(
    bool mandatory, const QObject* context, std::function<void(const QString& courseLanguage)> onChosen)
{
    ChangeCourseLanguageDialog::open(navigator_, mandatory, context, std::move(onChosen),
        ChangeCourseLanguageDialogController::changeCourseLanguageOf(useCases_));
}

void NavigatorDialogs::confirm(
    const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer)
{
    ConfirmationDialog::open(navigator_, message, false, context, std::move(onAnswer));
}

void NavigatorDialogs::offerDownload(
    const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer)
{
    // Differs from confirm only in the true passed here, where confirm passes false.
    ConfirmationDialog::open(navigator_, message, true, context, std::move(onAnswer));
}

void NavigatorDialogs::showAlert(bool isSuccess, const QString& message, const QObject* context, std::function<void()> onClosed)
{
    const QString title = isSuccess ? QStringLiteral("Success") : QStringLiteral("Alert");
    // The builder holds its own copies of the title and the message, so it does not depend on when
    // the navigator runs it.
    navigator_.showDialog(alertDialogName,
        [this, title, message, isSuccess] {
            return oneButtonAlert(navigator_, title, message, isSuccess, QStringLiteral("Okay"), QStringLiteral("okay"));
        },
        context, ignoringResult(std::move(onClosed)));
}

void NavigatorDialogs::openDubiousKeys(const QObject* context, std::function<void()> onClosed)
{
    DubiousKeysDialog::open(navigator_, useCases_.setDubiousKeysOnLocal, context, std::move(onClosed));
}

void NavigatorDialogs::showNoLessons(const QObject* context, std::function<void()> onOkay)
{
    // onOkay runs for whatever result the navigator reports, not just for the button, because
    // ignoringResult does not look at it.
    navigator_.showDialog(noLessonsDialogName,
        [this] {
            return oneButtonAlert(
                navigator_, QString(), QStringLiteral("No lessons available."), false, QStringLiteral("OKAY"), QStringLiteral("okay"));
        },
        context, ignoringResult(std::move(onOkay)));
}

void NavigatorDialogs::showNotificationAlert(
    const QString& description, const QObject* context, std::function<void(bool okay)> onClosed)
{
    // One string serves as the button's text and as the value compared below, so the two cannot
    // drift apart. Being static, it needs no capture in the lambdas.
    static const QString okay = QStringLiteral("OKAY");
    navigator_.showDialog(notificationAlertName,
        [this, description] {
            return oneButtonAlert(navigator_, notificationAlertName, description, false, okay, QStringLiteral("okay"));
        },
        context, [onClosed = std::move(onClosed)](const QVariant& result) {
            // The caller gets true only for the button's result. An invalid QVariant turns into an
            // empty string and so gives false.
            if (onClosed)
                onClosed(result.toString() == okay);
        });
}

void NavigatorDialogs::showAcknowledgement(
    const QString& message, const QObject* context, std::function<void(bool okay)> onClosed)
{
    // The button here reads "OK", not "OKAY" as in showNotificationAlert, and the comparison below
    // follows it.
    static const QString okay = QStringLiteral("OK");
    navigator_.showDialog(acknowledgementDialogName,
        [this, message] { return oneButtonAlert(navigator_, QString(), message, true, okay, QStringLiteral("okay")); },
        context, [onClosed = std::move(onClosed)](const QVariant& result) {
            if (onClosed)
                onClosed(result.toString() == okay);
        });
}

void NavigatorDialogs::showInternetConnectivity(
    const QObject* context, std::function<void()> onClose, std::function<void()> onRetry)
{
    InternetConnectivityDialog::show(navigator_, context, std::move(onClose), std::move(onRetry));
}
