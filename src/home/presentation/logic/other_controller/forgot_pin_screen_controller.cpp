/*
 * Checks a username, sends it to the server and shows the outcome in a dialog. submit() chains the
 * two steps through a callback, so its request goes out only after a passed check; sendEmail()
 * called directly makes no such check. state_ marks a request as under way from the send until its
 * reply has been handled, and a second send in that time is dropped.
 */
#include "home/presentation/logic/other_controller/forgot_pin_screen_controller.h"

#include "core/platform/log.h"
#include "core/util/form_validator.h"

#include <QJsonValue>

ForgotPinScreenController::ForgotPinScreenController(AccountUseCases useCases, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
{
}

ForgotPinScreenController::~ForgotPinScreenController() = default;

void ForgotPinScreenController::setState(ForgotPasswordState state)
{
    state_ = state;
    emit stateChanged(state_);
}

void ForgotPinScreenController::validateFields(const QString& username, std::function<void(bool)> done)
{
    // The trimming serves the check alone; submit() passes on the name with its spaces.
    FormValidator().validateForgotPinScreenData(this, username.trimmed(), [this, done](FormFields field) {
        if (field == FormFields::userName)
            emit focusRequested(field);
        done(field == FormFields::none);
    });
}

void ForgotPinScreenController::submit(const QString& username)
{
    validateFields(username, [this, username](bool passed) {
        if (passed)
            sendEmail(username);
    });
}

void ForgotPinScreenController::sendEmail(const QString& username)
{
    if (state_.isLoading) {
        Log::write(QStringLiteral("Forgot password screen controller user already busy"));
        return;
    }
    setState({true});
    useCases_.server.sendEmailForForgotPassword(username, this, [this](const APIResponse& response) {
        if (response.isSuccess()) {
            // The server's own message, shown as it came.
            FormValidator::showDialogBox(this, true, response.success().response.value<QJsonValue>().toString(), true);
        } else {
            // A failure without a message is passed on as an empty text.
            FormValidator::showDialogBox(this, false, response.failure().errorMessage.value_or(QString()));
        }
        setState({false});
    });
}
