#pragma once

#include "core/util/enum_values.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The checks of the account and contact forms. A failed check is told in an alert titled "Alert"
// (FormValidator::showDialogBox, through the dialogs port) and the check gives false; a screen check runs its field checks in
// order, stops at the first that fails and gives that field (FormFields::none when all pass).
//
// The text checks give their result once the learner has closed the alert; the selection checks
// (gender, date, month, year, state) give false at once, while their alert is still open, so the
// screen can move the focus to the field. Nothing is trimmed here. Every continuation is dropped
// when its context object is destroyed first.
class FormValidator {
public:
    using Done = std::function<void(bool passed)>;
    using FieldDone = std::function<void(FormFields failedField)>;

    // ---- the rules alone: the message of the failure, or nothing when the text passes ----
    static std::optional<QString> uniqueNameFailure(const QString& userName);
    static std::optional<QString> uniquePinFailure(const QString& pin);
    static std::optional<QString> confirmPinFailure(const QString& confirmation, const QString& pin);
    static std::optional<QString> nameFailure(const QString& name);
    static std::optional<QString> emailFailure(const QString& email);
    static std::optional<QString> mobileNumberFailure(const QString& mobile);
    static std::optional<QString> genderFailure(const QString& gender);
    static std::optional<QString> dateFailure(const QString& date);
    static std::optional<QString> monthFailure(const QString& month);
    static std::optional<QString> yearFailure(const QString& year);
    static std::optional<QString> stateFailure(const QString& state);
    static std::optional<QString> reasonTypeFailure(const QString& reason);
    static std::optional<QString> lessonTypeFailure(const QString& lesson);
    static std::optional<QString> reasonDetailsFailure(const QString& details);
    static std::optional<QString> loginPasswordFailure(const QString& password);

    // ---- field checks ----
    void uniqueNameValidator(const QObject* context, const QString& userName, Done done) const;
    void uniquePinValidator(const QObject* context, const QString& pin, Done done) const;
    void confirmPinValidator(const QObject* context, const QString& confirmation, const QString& pin, Done done) const;
    void nameValidator(const QObject* context, const QString& name, Done done) const;
    void emailValidator(const QObject* context, const QString& email, Done done) const;
    void mobileNumberValidator(const QObject* context, const QString& mobile, Done done) const;
    void genderValidator(const QObject* context, const QString& gender, Done done) const;
    void dateValidator(const QObject* context, const QString& date, Done done) const;
    void monthValidator(const QObject* context, const QString& month, Done done) const;
    void yearValidator(const QObject* context, const QString& year, Done done) const;
    void stateValidator(const QObject* context, const QString& state, Done done) const;
    void reasonTypeValidator(const QObject* context, const QString& reason, Done done) const;
    void lessonTypeValidator(const QObject* context, const QString& lesson, Done done) const;
    void reasonDetailsValidator(const QObject* context, const QString& details, Done done) const;

    // ---- screen checks ----
    void validateLoginData(const QObject* context, const QString& userName, const QString& password, FieldDone done) const;
    void validateSignUpScreen1Data(const QObject* context, const QString& name, const QString& email,
        const QString& gender, FieldDone done) const;
    void validateSignUpScreen2Data(const QObject* context, const QString& userName, const QString& pin,
        const QString& confirmPin, const QString& userType, const QString& date, const QString& month,
        const QString& year, const QString& state, FieldDone done) const;
    void validateForgotPinScreenData(const QObject* context, const QString& userName, FieldDone done) const;
    void validateChangePasswordData(const QObject* context, const QString& pin, const QString& confirmPin,
        FieldDone done) const;
    void validateEditProfileScreenData(const QObject* context, const QString& name, const QString& mobile,
        const QString& date, const QString& month, const QString& year, const QString& gender, const QString& state,
        FieldDone done) const;
    void validateContactDolmetData(const QObject* context, const QString& reason, const QString& lessonName,
        const QString& complaintText, FieldDone done) const;

    // Shows the alert ("Success" or "Alert", the message, one button "Okay") and calls done with true
    // once it has been closed. With navigateToLoginPage, closing it then replaces every screen by the
    // lesson list when a session is live, else by the login screen.
    static void showDialogBox(const QObject* context, bool isSuccess, const QString& message,
        bool navigateToLoginPage = false, Done done = {});
};
