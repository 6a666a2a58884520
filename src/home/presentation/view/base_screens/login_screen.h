#pragma once

#include "home/presentation/logic/other_controller/login_screen_controller.h"

#include <QWidget>

#include <memory>

class ActionButton;
class PinField;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Where a learner without a session begins: username, PIN, Login and Clear, and the ways to the
// sign-up pages and the forgot-PIN screen. Left and Right in the two fields speak the character at
// the cursor; Up and Down move through the form.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString logoAsset = QStringLiteral("assets/images/dolmet_korumbla_logo_v1.png");
    static inline const QString logoDescription = QStringLiteral(
        "Korumbela logo showing a picture of a keyboard with DOLMET written above it and TYPING TUTOR written below it");

    explicit LoginScreen(AccountUseCases useCases, QWidget* parent = nullptr);
    ~LoginScreen() override;

    LoginScreenController& controller() const { return *controller_; }
    QLineEdit& userNameField() const { return *userName_; }
    PinField& pinField() const { return *pin_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render(const LoginUserState& state);
    void login();

    // Handed on to the sign-up and forgot-PIN screens.
    AccountUseCases useCases_;
    std::unique_ptr<LoginScreenController> controller_;
    QLineEdit* userName_;
    PinField* pin_;
    QProgressBar* progress_;
    bool focusGiven_ = false;
};
