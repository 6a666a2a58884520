#pragma once

#include "core/platform/key_event.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

// The hardware keyboard as screens see it: every key event goes to every handler that screens
// have added, in the order they were added, whatever the focus; the event counts as handled when
// any of them handled it. The hub also knows whether Shift and Control are held.
class KeyboardHub : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const KeyEvent&)>;

    // The handler is removed by removeHandler(owner) or when owner is destroyed.
    void addHandler(const QObject* owner, Handler handler);
    void removeHandler(const QObject* owner);
    bool hasHandler(const QObject* owner) const;

    // Returns whether a handler reported the event handled.
    bool dispatch(const KeyEvent& event);

    bool isShiftPressed() const { return shiftHeld_; }
    bool isControlPressed() const { return controlHeld_; }

    // Presses so far: a mark to ask later which keys went down after it.
    quint64 pressMark() const { return presses_; }
    // The keys held now that went down after the mark (whoever had the keys then).
    QList<quint64> keysHeldSince(quint64 mark) const;

private:
    struct Entry {
        const QObject* owner;
        QPointer<const QObject> alive;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    bool shiftHeld_ = false;
    bool controlHeld_ = false;
    quint64 presses_ = 0;
    // Each key held, with the mark of its press.
    std::map<quint64, quint64> held_;
};
