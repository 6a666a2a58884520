/*
 * Builds a two-button prompt and turns the button pressed into one of two callbacks. The static
 * show hands the navigator a factory for the widget and a result handler; a click passes a result
 * string through choose_ to Navigator::closeDialog, and the handler compares that string to pick
 * the callback. The widget never closes itself, so whoever constructs it directly must act on the
 * string that choose_ receives.
 */
#include "core/util/internet_connectivity_dialog.h"

#include "core/platform/navigator.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString InternetConnectivityDialog::dialogName = QStringLiteral("InternetConnectivityDialog");
const QString InternetConnectivityDialog::title = QStringLiteral("No Internet Connection");
const QString InternetConnectivityDialog::message = QStringLiteral("Please check your internet connection and try again.");
const QString InternetConnectivityDialog::retryResult = QStringLiteral("retry");
const QString InternetConnectivityDialog::closeResult = QStringLiteral("close");

// choose is called without a null check, so it must hold a callable function.
InternetConnectivityDialog::InternetConnectivityDialog(std::function<void(const QString&)> choose, QWidget* parent)
    : QWidget(parent)
    , choose_(std::move(choose))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    auto* retry = new QPushButton(QStringLiteral("Retry"), this);
    retry->setObjectName(QStringLiteral("retry"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(retry, &QPushButton::clicked, this, [this] { choose_(retryResult); });
    connect(close, &QPushButton::clicked, this, [this] { choose_(closeResult); });
    retry->setDefault(true);
    // Focus given to the dialog as a whole lands on Retry, so the keyboard can work the prompt at
    // once.
    setFocusProxy(retry);
}

void InternetConnectivityDialog::show(
    Navigator& navigator, const QObject* context, std::function<void()> onClose, std::function<void()> onRetry)
{
    // The button callback keeps this plain pointer, so the navigator must outlive the dialog.
    Navigator* nav = &navigator;
    navigator.showDialog(
        dialogName,
        [nav] {
            return std::make_unique<InternetConnectivityDialog>(
                [nav](const QString& choice) { nav->closeDialog(choice); });
        },
        context,
        [onClose = std::move(onClose), onRetry = std::move(onRetry)](const QVariant& result) {
            const QString choice = result.toString();
            // An empty callback is skipped, and a result that is neither string runs nothing.
            if (choice == retryResult && onRetry)
                onRetry();
            else if (choice == closeResult && onClose)
                onClose();
        });
}

void InternetConnectivityDialog::closeEvent(QCloseEvent* event)
{
    // Qt closes a widget whose close event is accepted; ignoring it keeps the prompt open until a
    // button has given a result.
    event->ignore();
}

void InternetConnectivityDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepting ends the key here; an ignored key event would travel on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
