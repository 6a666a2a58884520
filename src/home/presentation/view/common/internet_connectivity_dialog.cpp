/*
 * Builds the prompt and turns the button pressed into a callback. A button does no more than close
 * the dialog with its answer; show() hands the navigator a factory for the dialog and a handler
 * for its result, and that handler picks the callback by comparing answers.
 */
#include "home/presentation/view/common/internet_connectivity_dialog.h"

#include "core/platform/dialogs.h"
#include "core/platform/navigator.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/screen_reader_roles.h"
#include "home/presentation/view/components/action_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

// Serves both as the object name and as the name given to the navigator in show().
const QString InternetConnectivityDialog::dialogName = QStringLiteral("InternetConnectivityDialog");
const QString InternetConnectivityDialog::title = QStringLiteral("No Internet Connection");
const QString InternetConnectivityDialog::message = QStringLiteral("Please check your internet connection and try again.");

InternetConnectivityDialog::InternetConnectivityDialog(QWidget* parent)
    : DialogFrame(parent)
{
    setObjectName(dialogName);
    setWindowTitle(title);
    const QSize screen = screenSize();
    // 30% of the screen's height, but at least 200: a height of 1000 gives 300, and 600 gives 180,
    // raised to 200. The inner max keeps the upper bound from falling below the lower one on a
    // screen under 250 high, which std::clamp does not allow.
    const int maxHeight = std::clamp(int(screen.height() * 0.3), 200, std::max(200, int(screen.height() * 0.8)));
    setMinimumHeight(200);
    setMaximumSize(int(screen.width() * 0.35), maxHeight);
    resize(int(screen.width() * 0.35), 200);

    auto* heading = new AnnouncedField(title, 1, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setTextLook(22, QFont::Bold, QColor(Qt::red));
    auto* advice = new AnnouncedField(message, 3, this);
    advice->setObjectName(QStringLiteral("message"));
    advice->setTextLook(16);
    // The navigator delivers the result, and with it the action, once the dialog has closed.
    auto* retry = new ActionButton(QStringLiteral("Retry"), [this] { closeSelf(Dialogs::retryAnswer); }, this);
    retry->setObjectName(QStringLiteral("retry"));
    auto* close = new ActionButton(QStringLiteral("Close"), [this] { closeSelf(Dialogs::closeAnswer); }, this);
    close->setObjectName(QStringLiteral("close"));

    setDefaultButton(retry);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(advice);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(retry);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setFocusOnOpen(heading);
    // The title takes the focus as the dialog opens: a screen reader says the advice with it.
    readWithDescription(*heading, message);
}

void InternetConnectivityDialog::show(
    Navigator& navigator, const QObject* context, std::function<void()> onClose, std::function<void()> onRetry)
{
    // The callbacks are moved into the result handler, since they run after show() has returned.
    navigator.showDialog(
        dialogName, [shownOn = &navigator] { return makeFor<InternetConnectivityDialog>(*shownOn); }, context,
        [onClose = std::move(onClose), onRetry = std::move(onRetry)](const QVariant& result) {
            const QString choice = result.toString();
            // An empty callback is skipped, as calling an empty std::function throws. A result
            // that is neither answer runs nothing.
            if (choice == Dialogs::retryAnswer && onRetry)
                onRetry();
            else if (choice == Dialogs::closeAnswer && onClose)
                onClose();
        });
}
