/*
 * Hands key events to registered handlers, narrowed to one window when a route is set. dispatch
 * first updates the held keys and modifier flags, then drops entries whose owner is gone, settles
 * the target window and walks the handlers. A handler that asks about held keys therefore finds
 * the current event already counted.
 */
#include "core/platform/keyboard_hub.h"

#include <QWidget>

#include <algorithm>

namespace {

const QWidget* windowOfOwner(const QObject* owner)
{
    for (const QObject* o = owner; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

// A window of its own above the screens' one.
bool isDialogWindow(const QWidget* window)
{
    if (!window)
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Dialog || type == Qt::Popup || type == Qt::Tool || type == Qt::Sheet;
}

} // namespace

void KeyboardHub::addHandler(const QObject* owner, Handler handler)
{
    // The raw pointer identifies the entry; the guarded copy turns null when the owner is
    // destroyed.
    handlers_.push_back({owner, owner, std::move(handler)});
}

void KeyboardHub::removeHandler(const QObject* owner)
{
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](const Entry& e) { return e.owner == owner; }),
        handlers_.end());
}

bool KeyboardHub::hasHandler(const QObject* owner) const
{
    return std::any_of(handlers_.begin(), handlers_.end(), [&](const Entry& e) { return e.owner == owner && e.alive; });
}

QList<quint64> KeyboardHub::keysHeldSince(quint64 mark) const
{
    QList<quint64> keys;
    // dispatch raises the counter before storing it, so with a mark of 5 the next press holds 6
    // and counts, while press 5 does not.
    for (const auto& [key, pressed] : held_)
        if (pressed > mark)
            keys << key;
    return keys;
}

bool KeyboardHub::belongsTo(const Entry& entry, const QWidget* window)
{
    const QWidget* own = windowOfOwner(entry.owner);
    if (!window)
        return !isDialogWindow(own);
    return own == window;
}

bool KeyboardHub::dispatch(const KeyEvent& event)
{
    const bool down = event.type != KeyEvent::Type::Up;
    if (event.isUp())
        held_.erase(event.logicalKey);
    else if (event.isDown())
        held_[event.logicalKey] = ++presses_;
    if (event.logicalKey == LogicalKeys::shiftLeft || event.logicalKey == LogicalKeys::shiftRight)
        shiftHeld_ = down;
    else if (event.logicalKey == LogicalKeys::controlLeft || event.logicalKey == LogicalKeys::controlRight)
        controlHeld_ = down;
    else {
        // A modifier released while the window had no focus never reports its release.
        shiftHeld_ = event.shift;
        controlHeld_ = event.control;
    }

    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const Entry& e) { return !e.alive; }),
        handlers_.end());
    PressTarget target;
    if (route_) {
        const auto pressed = pressTargets_.find(event.logicalKey);
        // A release or repeat with no recorded press falls back to the window that has the keys
        // now.
        if (event.isDown() || pressed == pressTargets_.end()) {
            const QWidget* window = route_();
            // toDialog outlasts the window: the guarded pointer turns null with the dialog, and
            // null alone would mean the screens' window.
            target = {window, window != nullptr};
        } else {
            target = pressed->second;
        }
        if (event.isDown())
            pressTargets_[event.logicalKey] = target;
        else if (event.isUp())
            pressTargets_.erase(event.logicalKey);
        // The dialog it was pressed in has gone (the press closed it): nothing beneath gets it.
        if (target.toDialog && !target.window)
            return false;
    }
    // A handler may add or remove handlers while it runs: walk a snapshot.
    const auto snapshot = handlers_;
    bool handled = false;
    for (const auto& entry : snapshot) {
        // An earlier handler in this walk may have destroyed or removed this owner, which the
        // snapshot still lists.
        if (!entry.alive || !hasHandler(entry.owner))
            continue;
        if (route_ && !belongsTo(entry, target.window))
            continue;
        // The call stands left of ||, so a handler runs even after another has handled the event.
        handled = entry.handler(event) || handled;
    }
    return handled;
}
