#pragma once

#include "core/util/enum_values.h"
#include "home/domain/entity/user_details_entity.h"
#include "home/presentation/logic/other_controller/account_form_speech.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/view_state/account_view_state.h"

#include <QObject>

#include <functional>

// The answers of the second sign-up page, as typed.
struct SignUpPage2Answers {
    QString userName;
    QString pin;
    QString confirmPin;
    QString date;
    QString month;
    QString year;
    QString state;
};

// The logic of one sign-up page (each page has its own). Page 1 checks the name, e-mail and gender
// and builds the entity; page 2 checks the username while it is typed, then registers the account,
// logs in with it and stores the session.
class SignUpScreenController final : public QObject {
    Q_OBJECT
public:
    static constexpr int userNameCheckDelayMs = 500;
    static inline const QString tryAgainMessage = QStringLiteral("Something went wrong, Try again");
    static inline const QString registeredMessage = QStringLiteral("User Registered Successfully");
    static inline const QString busyLine = QStringLiteral("create user already busy in creating user on server");

    explicit SignUpScreenController(AccountUseCases useCases, QObject* parent = nullptr);
    ~SignUpScreenController() override;

    const SignupUserState& state() const { return state_; }
    const UserNameCheckState& userNameCheckState() const { return checkState_; }
    AccountFormSpeech& speech() { return speech_; }

    // ---- page 1 ----
    void validateSignUpScreen1Data(const QString& name, const QString& email, const QString& gender,
        std::function<void(bool)> done);
    static UserDetailsEntity saveUserSignUpData1(
        const QString& name, const QString& mobile, const QString& email, const QString& gender);

    // ---- page 2 ----
    // (Re)starts the username check; only the last change of a burst reaches the server.
    void getUserName(const UserDetailsEntity& entity, const QString& userName);
    void validateSignUpScreen2Data(const UserDetailsEntity& entity, const SignUpPage2Answers& answers,
        std::function<void(bool)> done);
    static UserDetailsEntity saveUserSignUpData2(UserDetailsEntity entity, const SignUpPage2Answers& answers);
    // done(true) once the account is registered and the session stored.
    void signupUser(UserDetailsEntity entity, const QString& userName, std::function<void(bool)> done);
    // Sign Up: the checks, the registration and, on success, the alert whose Okay opens the lesson list.
    void onSignUpPressed(const UserDetailsEntity& entity, const SignUpPage2Answers& answers);

    bool isPinVisible() const { return pinVisible_; }
    bool isConfirmPinVisible() const { return confirmPinVisible_; }
    void togglePasswordVisibility();
    void toggleConfirmPasswordVisibility();

signals:
    void stateChanged(const SignupUserState& state);
    void userNameCheckStateChanged(const UserNameCheckState& state);
    void focusRequested(FormFields field);
    void pinVisibilityChanged(bool visible);
    void confirmPinVisibilityChanged(bool visible);

private:
    void setState(SignupUserState state);
    void setCheckState(UserNameCheckState state);
    void runUserNameCheck(const UserDetailsEntity& entity, const QString& userName);
    void failSignup(const QString& message, const std::function<void(bool)>& done);
    std::function<void(FormFields)> focusOnFailure(std::function<void(bool)> done);

    AccountUseCases useCases_;
    SignupUserState state_;
    UserNameCheckState checkState_;
    bool pinVisible_ = false;
    bool confirmPinVisible_ = false;
    quint64 checkTimerGeneration_ = 0;
    AccountFormSpeech speech_;
};
