#include "home/presentation/view/components/action_button.h"

#include <QKeyEvent>

ActionButton::ActionButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(label, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    setAutoDefault(false);
    setMinimumHeight(fontMetrics().height() + 16);
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

void ActionButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
