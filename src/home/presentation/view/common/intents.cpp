/*
 * Turns key presses on one widget into actions in two lookups: the keys find an intent in the list
 * of shortcuts, and the intent's variant index finds the action. Bound and pressed keys go through
 * the same normalising, so they compare alike.
 */
#include "home/presentation/view/common/intents.h"

#include <QKeyEvent>
#include <QWidget>

IntentBindings::IntentBindings(QWidget& widget)
    : QObject(&widget)
{
    widget.installEventFilter(this);
}

void IntentBindings::addShortcut(QKeyCombination keys, ListFocusIntent intent)
{
    shortcuts_.emplace_back(normalised(keys), intent);
}

bool IntentBindings::invoke(QKeyCombination keys)
{
    const QKeyCombination wanted = normalised(keys);
    for (const auto& [bound, intent] : shortcuts_) {
        if (bound != wanted)
            continue;
        // The first shortcut bound to the keys decides: with no action for it, a later one for the
        // same keys is not tried.
        const auto action = actions_.constFind(intent.index());
        if (action == actions_.constEnd() || !*action)
            return false;
        (*action)();
        return true;
    }
    return false;
}

bool IntentBindings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (invoke(key->keyCombination()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

QKeyCombination IntentBindings::normalised(QKeyCombination keys)
{
    // Without the keypad flag, Down matches whether or not the platform sets it.
    Qt::KeyboardModifiers modifiers = keys.keyboardModifiers() & ~Qt::KeypadModifier;
    Qt::Key key = keys.key();
    // Some platforms report Shift+Tab as Backtab, with or without Shift.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    return QKeyCombination(modifiers, key);
}
