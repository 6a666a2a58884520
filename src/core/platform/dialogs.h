#pragma once

#include <QObject>
#include <QString>

#include <functional>

enum class FeedbackPicture { right, wrong };

// The dialogs and covering screens that controllers open. The view layer implements it over the
// navigator; tests use a fake that writes to the transcript. A callback is dropped when its
// context object has been destroyed first.
class Dialogs {
public:
    // The answers of the connectivity prompt's two buttons.
    static inline const QString retryAnswer = QStringLiteral("retry");
    static inline const QString closeAnswer = QStringLiteral("close");

    // The names under which the dialogs are shown (the navigator keeps them by these).
    static inline const QString themeDialogName = QStringLiteral("FontColorThemeDialog");
    static inline const QString courseLanguageDialogName = QStringLiteral("ChangeCourseLanguageDialog");
    static inline const QString confirmationDialogName = QStringLiteral("ConfirmationDialog");
    static inline const QString alertDialogName = QStringLiteral("ShowAlertDialog");
    static inline const QString dubiousKeysDialogName = QStringLiteral("DubiousKeysDialog");
    static inline const QString noLessonsDialogName = QStringLiteral("No lessons available.");
    static inline const QString internetConnectivityDialogName = QStringLiteral("InternetConnectivityDialog");
    static inline const QString notificationAlertName = QStringLiteral("Notification Alert");
    static inline const QString acknowledgementDialogName = QStringLiteral("AcknowledgementDialog");

    virtual ~Dialogs() = default;

    // ---- the lessons ----

    // The right or wrong picture over the lesson. It stays up until closeFeedbackPicture(): when it
    // closes is the lesson's rule, not the picture's.
    virtual void showFeedbackPicture(FeedbackPicture picture) = 0;
    // Closes the picture if it is up; nothing otherwise.
    virtual void closeFeedbackPicture() = 0;

    // The "too many attempts" notice; onClosed(true) once the learner has closed it.
    static inline const QString humanHelpNoticeText
        = QStringLiteral("Too many attempts made for this task, Please take help of someone");
    virtual void showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed) = 0;

    // The help-keys screen above the current one; onReturn runs once the learner has left it.
    virtual void openHelpKeys(const QObject* context, std::function<void()> onReturn) = 0;

    // ---- the lists, the menus and the forms ----

    // The accessibility options (font size and colour scheme); they apply themselves.
    virtual void openThemeDialog() = 0;
    // The course-language choice. onChosen hears the code that the dialog has stored, or the empty
    // text when the learner cancelled; a mandatory choice cannot be cancelled.
    virtual void chooseCourseLanguage(
        bool mandatory, const QObject* context, std::function<void(const QString& courseLanguage)> onChosen) = 0;
    // A question with "Yes" and "No"; onAnswer hears the button's answer ("Yes", "No").
    virtual void confirm(const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer) = 0;
    // The same question as an offer to download, its buttons reading "Download" ("Yes") and
    // "Cancel" ("No"); a dialog closed without a button answers the empty text.
    virtual void offerDownload(
        const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer) = 0;
    // The alert of the forms: "Success" or "Alert", the message and "Okay"; onClosed once closed.
    virtual void showAlert(bool isSuccess, const QString& message, const QObject* context, std::function<void()> onClosed) = 0;
    // The rows of the Delete and Backslash keys; onClosed once the learner has left it.
    virtual void openDubiousKeys(const QObject* context, std::function<void()> onClosed) = 0;
    // "No lessons available." with "OKAY"; onOkay once closed.
    virtual void showNoLessons(const QObject* context, std::function<void()> onOkay) = 0;
    // The server could not be reached: "Retry" runs onRetry, "Close" runs onClose, each after the
    // prompt has closed.
    virtual void showInternetConnectivity(
        const QObject* context, std::function<void()> onClose, std::function<void()> onRetry) = 0;
    // A notification's text under "Notification Alert" with "OKAY"; onClosed(true) when the
    // learner pressed "OKAY", onClosed(false) when the dialog was closed another way.
    virtual void showNotificationAlert(
        const QString& description, const QObject* context, std::function<void(bool okay)> onClosed) = 0;
    // A done action confirmed in the success form, without a title, with one "OK" button;
    // onClosed(true) when the learner pressed "OK", onClosed(false) when it was closed another way.
    virtual void showAcknowledgement(
        const QString& message, const QObject* context, std::function<void(bool okay)> onClosed) = 0;
};
