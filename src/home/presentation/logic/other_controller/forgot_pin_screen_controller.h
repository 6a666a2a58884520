#pragma once

#include "core/util/enum_values.h"
#include "home/presentation/logic/other_controller/account_form_speech.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/view_state/account_view_state.h"

#include <QObject>

#include <functional>

// The forgot-PIN form's logic: checks the username and asks the server to recover the PIN; the
// server's message is shown in a success alert whose Okay leads to a fresh login screen.
class ForgotPinScreenController final : public QObject {
    Q_OBJECT
public:
    explicit ForgotPinScreenController(AccountUseCases useCases, QObject* parent = nullptr);
    ~ForgotPinScreenController() override;

    const ForgotPasswordState& state() const { return state_; }
    AccountFormSpeech& speech() { return speech_; }

    // done(true) when the username passed the check; the request is then sent.
    void validateFields(const QString& username, std::function<void(bool)> done);
    // Sends the username as typed.
    void sendEmail(const QString& username);
    // Submit: the check, then the request.
    void submit(const QString& username);

signals:
    void stateChanged(const ForgotPasswordState& state);
    void focusRequested(FormFields field);

private:
    void setState(ForgotPasswordState state);

    AccountUseCases useCases_;
    ForgotPasswordState state_;
    AccountFormSpeech speech_;
};
