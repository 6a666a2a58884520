#pragma once

#include "core/util/dialog_frame.h"

#include <functional>

class Navigator;

// "No Internet Connection": closes only through "Retry" and "Close", each of which closes the
// dialog first and then runs its action.
class InternetConnectivityDialog final : public DialogFrame {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("No Internet Connection");
    static inline const QString advice = QStringLiteral("Please check your internet connection and try again.");

    InternetConnectivityDialog(std::function<void()> onRetry, std::function<void()> onClose, QWidget* parent = nullptr);

    static void show(Navigator& navigator, std::function<void()> onClose, std::function<void()> onRetry);

private:
    std::function<void()> onRetry_;
    std::function<void()> onClose_;
};
