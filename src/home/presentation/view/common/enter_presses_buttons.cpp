/*
 * An event filter that turns an Enter press on a focused, enabled and visible button into a click
 * and swallows it, while other events pass through.
 */
#include "home/presentation/view/common/enter_presses_buttons.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

const char* const enterGoesToScreen = "enterGoesToScreen";

} // namespace

void EnterPressesButtons::leaveEnterToScreen(QAbstractButton& button)
{
    // Kept as a dynamic property on the button itself; on a button without it, the filter reads
    // false.
    button.setProperty(enterGoesToScreen, true);
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible()
        || button->property(enterGoesToScreen).toBool())
        return QObject::eventFilter(watched, event);
    // A repeat skips the click but is still swallowed below, so it does not reach the button.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
