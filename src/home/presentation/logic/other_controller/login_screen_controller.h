#pragma once

#include "core/util/enum_values.h"
#include "home/presentation/logic/other_controller/account_form_speech.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/view_state/account_view_state.h"

#include <QObject>

#include <functional>

// The login form's logic: checks the username and PIN, logs in, stores the session and opens the
// lesson list. The screen hands it the texts; it tells the screen where the focus goes and when
// the fields are emptied.
class LoginScreenController final : public QObject {
    Q_OBJECT
public:
    static inline const QString tryAgainMessage = QStringLiteral("Something went wrong, Try again");

    explicit LoginScreenController(AccountUseCases useCases, QObject* parent = nullptr);
    ~LoginScreenController() override;

    const LoginUserState& state() const { return state_; }
    bool isPinVisible() const { return pinVisible_; }
    AccountFormSpeech& speech() { return speech_; }

    // done(true) once the session is stored and the lesson list has replaced every screen.
    void onLoginPressed(const QString& username, const QString& pin, std::function<void(bool)> done = {});
    void togglePasswordVisibility();

signals:
    void stateChanged(const LoginUserState& state);
    void pinVisibilityChanged(bool visible);
    void focusRequested(FormFields field);
    void fieldsCleared();

private:
    void setState(LoginUserState state);
    void fail(const QString& message, bool clearFields);

    AccountUseCases useCases_;
    LoginUserState state_;
    bool pinVisible_ = false;
    AccountFormSpeech speech_;
};
