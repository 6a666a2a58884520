#pragma once

#include "core/util/enum_values.h"
#include "home/presentation/logic/other_controller/account_form_speech.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/view_state/account_view_state.h"

#include <QObject>

#include <functional>

// The change-PIN form's logic: checks the new PIN and its confirmation, sends the new PIN, and
// after success shows "Password Changed Successfully", whose Okay leads to the lesson list.
class ChangePasswordController final : public QObject {
    Q_OBJECT
public:
    static inline const QString changedMessage = QStringLiteral("Password Changed Successfully");
    static inline const QString tryAgainMessage = QStringLiteral("Something went wrong, Try again");

    explicit ChangePasswordController(AccountUseCases useCases, QObject* parent = nullptr);
    ~ChangePasswordController() override;

    const ChangePasswordState& state() const { return state_; }
    bool isPinVisible() const { return pinVisible_; }
    bool isConfirmPinVisible() const { return confirmPinVisible_; }
    AccountFormSpeech& speech() { return speech_; }

    void validatePasswordData(const QString& pin, const QString& confirmation, std::function<void(bool)> done);
    // done(true) when the server accepted the new PIN (blanks around it removed).
    void changePasswordOnServer(const QString& pin, std::function<void(bool)> done);
    // The "Change Password" button.
    void onChangePressed(const QString& pin, const QString& confirmation);
    void togglePasswordVisibility();
    void toggleConfirmPasswordVisibility();

signals:
    void stateChanged(const ChangePasswordState& state);
    void focusRequested(FormFields field);
    void pinVisibilityChanged(bool visible);
    void confirmPinVisibilityChanged(bool visible);

private:
    void setState(ChangePasswordState state);

    AccountUseCases useCases_;
    ChangePasswordState state_;
    bool pinVisible_ = false;
    bool confirmPinVisible_ = false;
    AccountFormSpeech speech_;
};
