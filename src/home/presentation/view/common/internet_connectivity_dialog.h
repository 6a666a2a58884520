#pragma once

#include "home/presentation/view/common/dialog_frame.h"

#include <functional>

class Navigator;

// The modal prompt shown when the server cannot be reached: "No Internet Connection", a line of
// advice and the buttons "Retry" and "Close". Only the two buttons close it (a click outside,
// Escape and the window's close button do nothing); each closes the dialog first and then runs
// its action.
class InternetConnectivityDialog final : public DialogFrame {
    Q_OBJECT
public:
    static const QString dialogName;
    static const QString title;
    static const QString message;
    // The two buttons close it with Dialogs::retryAnswer and Dialogs::closeAnswer.

    explicit InternetConnectivityDialog(QWidget* parent = nullptr);

    // Opens the dialog on the navigator. "Retry" closes it and then runs onRetry; "Close" closes it
    // and then runs onClose. Neither runs once context (when given) is destroyed.
    static void show(Navigator& navigator, const QObject* context, std::function<void()> onClose,
        std::function<void()> onRetry);
};
