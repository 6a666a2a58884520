#pragma once

#include "home/presentation/logic/other_controller/change_password_controller.h"

#include <QWidget>

#include <memory>

class PinField;
class QProgressBar;

// Above the profile screen: the new PIN twice, each with its visibility button, and the button that
// sends it. Left and Right in either field speak the character at the cursor.
class ChangePasswordScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString screenName = QStringLiteral("ChangePasswordScreen");

    explicit ChangePasswordScreen(AccountUseCases useCases, QWidget* parent = nullptr);
    ~ChangePasswordScreen() override;

    ChangePasswordController& controller() const { return *controller_; }
    PinField& pinField() const { return *pin_; }
    PinField& confirmPinField() const { return *confirmPin_; }

private:
    std::unique_ptr<ChangePasswordController> controller_;
    PinField* pin_;
    PinField* confirmPin_;
    QProgressBar* progress_;
};
