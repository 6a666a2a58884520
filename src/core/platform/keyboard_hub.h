#pragma once

#include "core/platform/key_event.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class QWidget;

// The hardware keyboard as screens see it: a key event goes to the handlers of the window that has
// the keys (the route: an open dialog, else the screens' window), in the order they were added,
// whatever the focus inside that window; the event counts as handled when any of them handled it.
// A handler belongs to the window of its owner's nearest widget; an owner without one, to the
// screens' window. A release and a repeat go where their press went. Without a route every handler
// gets every key. The hub also knows whether Shift and Control are held.
class KeyboardHub : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const KeyEvent&)>;
    // The window that has the keys now: a dialog or a popup; null for the screens' window.
    using Route = std::function<const QWidget*()>;

    void setRoute(Route route) { route_ = std::move(route); }
    const Route& route() const { return route_; }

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
    // Whether the handler belongs to the window (null: the screens' window).
    static bool belongsTo(const Entry& entry, const QWidget* window);

    std::vector<Entry> handlers_;
    Route route_;
    // Where each key held went as it was pressed: a dialog gone since gets nothing of it.
    struct PressTarget {
        QPointer<const QWidget> window;
        bool toDialog = false;
    };
    std::map<quint64, PressTarget> pressTargets_;
    bool shiftHeld_ = false;
    bool controlHeld_ = false;
    quint64 presses_ = 0;
    // Each key held, with the mark of its press.
    std::map<quint64, quint64> held_;
};
