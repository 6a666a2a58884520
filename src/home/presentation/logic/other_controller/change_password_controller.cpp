/*
 * Takes a new PIN through check, request and result message as a chain of callbacks.
 * onChangePressed starts the server call only after the validator has passed both entries, and the
 * isLoading flag in the state keeps a second request from starting before the first is answered.
 * The two visibility switches are independent of each other and of that chain.
 */
#include "home/presentation/logic/other_controller/change_password_controller.h"

#include "core/platform/log.h"
#include "core/util/form_validator.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// What the learner reads of a success answer: its message when it has one.
QString successText(const QVariant& response)
{
    const QJsonObject body = response.toJsonObject();
    // The top-level message wins over the one inside data. Missing keys give values that are not
    // strings, so they are passed over without a separate check.
    for (const QJsonValue& candidate : {body.value(QLatin1String("message")),
             body.value(QLatin1String("data")).toObject().value(QLatin1String("message"))})
        if (candidate.isString())
            return candidate.toString();
    // Without a message the whole body is shown as compact JSON; an answer that is no object gives
    // "{}".
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

ChangePasswordController::ChangePasswordController(AccountUseCases useCases, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
{
}

ChangePasswordController::~ChangePasswordController() = default;

void ChangePasswordController::setState(ChangePasswordState state)
{
    state_ = state;
    emit stateChanged(state_);
}

void ChangePasswordController::validatePasswordData(
    const QString& pin, const QString& confirmation, std::function<void(bool)> done)
{
    FormValidator().validateChangePasswordData(this, pin.trimmed(), confirmation.trimmed(), [this, done](FormFields field) {
        // Only the two PIN fields can be given the focus; another failing field still ends in
        // done(false).
        if (field == FormFields::uniquePin || field == FormFields::confirmPin)
            emit focusRequested(field);
        done(field == FormFields::none);
    });
}

void ChangePasswordController::changePasswordOnServer(const QString& pin, std::function<void(bool)> done)
{
    // Refuses at once and leaves the state alone, as it belongs to the request under way.
    if (state_.isLoading) {
        Log::write(QStringLiteral("change password screen controller user already busy"));
        done(false);
        return;
    }
    setState({true, true});
    useCases_.server.changePassword(pin.trimmed(), this, [this, done](const APIResponse& response) {
        const bool changed = response.isSuccess();
        if (changed)
            FormValidator::showDialogBox(this, true, successText(response.success().response), true);
        else
            FormValidator::showDialogBox(this, false, response.failure().errorMessage.value_or(tryAgainMessage));
        // Cleared after success and failure alike, and before done, so the callback may start a
        // new request.
        setState({true, false});
        done(changed);
    });
}

void ChangePasswordController::onChangePressed(const QString& pin, const QString& confirmation)
{
    // The PIN is captured by value because the check answers through a callback, when the caller's
    // reference may be gone.
    validatePasswordData(pin, confirmation, [this, pin](bool passed) {
        if (!passed)
            return;
        changePasswordOnServer(pin, [this](bool changed) {
            if (changed)
                FormValidator::showDialogBox(this, true, changedMessage, true);
        });
    });
}

void ChangePasswordController::togglePasswordVisibility()
{
    pinVisible_ = !pinVisible_;
    emit pinVisibilityChanged(pinVisible_);
    speech_.announcePinVisibility(pinVisible_);
}

void ChangePasswordController::toggleConfirmPasswordVisibility()
{
    confirmPinVisible_ = !confirmPinVisible_;
    emit confirmPinVisibilityChanged(confirmPinVisible_);
    speech_.announcePinVisibility(confirmPinVisible_);
}
