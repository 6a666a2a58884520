#include "core/platform/keyboard_hub.h"

#include <algorithm>

void KeyboardHub::addHandler(const QObject* owner, Handler handler)
{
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
    for (const auto& [key, pressed] : held_)
        if (pressed > mark)
            keys << key;
    return keys;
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
    // A handler may add or remove handlers while it runs: walk a snapshot.
    const auto snapshot = handlers_;
    bool handled = false;
    for (const auto& entry : snapshot) {
        if (!entry.alive || !hasHandler(entry.owner))
            continue;
        handled = entry.handler(event) || handled;
    }
    return handled;
}
