#include "core/util/internet_connectivity_dialog.h"

#include "core/platform/navigator.h"
#include "core/util/announced_field.h"
#include "home/presentation/view/components/action_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

InternetConnectivityDialog::InternetConnectivityDialog(std::function<void()> onRetry, std::function<void()> onClose,
    QWidget* parent)
    : DialogFrame(parent)
    , onRetry_(std::move(onRetry))
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("InternetConnectivityDialog"));
    const QSize screen = screenSize();
    const int maxHeight = std::clamp(int(screen.height() * 0.3), 200, std::max(200, int(screen.height() * 0.8)));
    setMinimumHeight(200);
    setMaximumSize(int(screen.width() * 0.35), maxHeight);
    resize(int(screen.width() * 0.35), 200);

    auto* heading = new AnnouncedField(title, 1, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setTextLook(22, QFont::Bold, QColor(Qt::red));
    auto* body = new AnnouncedField(advice, 3, this);
    body->setObjectName(QStringLiteral("advice"));
    body->setTextLook(16);

    // Each button closes the dialog before its action, which may open the dialog again.
    auto* retry = new ActionButton(QStringLiteral("Retry"), [this] {
        auto action = onRetry_;
        closeSelf();
        if (action)
            action();
    }, this);
    retry->setObjectName(QStringLiteral("retry"));
    auto* close = new ActionButton(QStringLiteral("Close"), [this] {
        auto action = onClose_;
        closeSelf();
        if (action)
            action();
    }, this);
    close->setObjectName(QStringLiteral("close"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(retry);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setFocusOnOpen(heading);
}

void InternetConnectivityDialog::show(Navigator& navigator, std::function<void()> onClose, std::function<void()> onRetry)
{
    navigator.showDialog(QStringLiteral("InternetConnectivityDialog"), [onClose, onRetry] {
        return std::make_unique<InternetConnectivityDialog>(onRetry, onClose);
    });
}
