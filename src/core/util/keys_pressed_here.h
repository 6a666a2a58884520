#pragma once

#include "core/platform/key_event.h"

#include <QSet>

// The keys whose press a screen has seen and whose release has not come yet. A release whose press
// went elsewhere (Enter pressed on the screen before, or before the screen had the keys back) is no
// key of this screen: acting on it would answer something the learner has not heard.
class KeysPressedHere {
public:
    // Notes the event; true for a press, and for a release whose press was seen here.
    bool take(const KeyEvent& event)
    {
        if (event.isUp())
            return down_.remove(event.logicalKey);
        if (event.isDown())
            down_.insert(event.logicalKey);
        return true;
    }
    // A press the screen did not see, known to belong to it (made while it was on show).
    void adopt(quint64 key) { down_.insert(key); }
    // The screen is covered or left: presses seen so far belong to no release of it.
    void clear() { down_.clear(); }

private:
    QSet<quint64> down_;
};
