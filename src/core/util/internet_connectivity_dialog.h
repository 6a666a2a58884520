#pragma once

#include <QWidget>

#include <functional>

class Navigator;
class QCloseEvent;

// The modal prompt shown when the server cannot be reached: a title, a text and the buttons
// "Retry" and "Close". Only the two buttons close it: a click outside, Escape and the window's
// close button do nothing.
class InternetConnectivityDialog final : public QWidget {
    Q_OBJECT
public:
    static const QString dialogName;
    static const QString title;
    static const QString message;
    // The dialog results of the two buttons.
    static const QString retryResult;
    static const QString closeResult;

    // choose receives retryResult or closeResult when a button is pressed.
    explicit InternetConnectivityDialog(std::function<void(const QString&)> choose, QWidget* parent = nullptr);

    // Opens the dialog on the navigator. "Retry" closes it and then runs onRetry; "Close" closes it
    // and then runs onClose. Neither runs once context (when given) is destroyed.
    static void show(Navigator& navigator, const QObject* context, std::function<void()> onClose,
        std::function<void()> onRetry);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const QString&)> choose_;
};
