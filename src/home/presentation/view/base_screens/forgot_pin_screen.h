#pragma once

#include "home/presentation/logic/other_controller/forgot_pin_screen_controller.h"

#include <QWidget>

#include <memory>

class QLineEdit;

// Above the login screen: the learner types the username and asks for the PIN to be recovered.
// Left and Right in the username field speak the character at the cursor.
class ForgotPinScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString screenName = QStringLiteral("ForgotPinScreen");

    explicit ForgotPinScreen(AccountUseCases useCases, QWidget* parent = nullptr);
    ~ForgotPinScreen() override;

    ForgotPinScreenController& controller() const { return *controller_; }
    QLineEdit& userNameField() const { return *userName_; }

private:
    std::unique_ptr<ForgotPinScreenController> controller_;
    QLineEdit* userName_;
};
