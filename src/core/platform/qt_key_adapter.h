#pragma once

#include "core/platform/key_event.h"

#include <QEvent>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

class KeyboardHub;
class QKeyEvent;
class Timer;

namespace KeyAdapter {
// USB HID usage (page 7 in the upper 16 bits) of a physical key, or 0 when unknown.
quint32 hidUsageFromX11Keycode(quint32 keycode);          // X11 and Wayland: evdev code + 8
quint32 hidUsageFromWindowsScanCode(quint32 scanCode);    // set-1 scan code, 0x100 for E0-prefixed keys
quint32 hidUsageFromNativeScanCode(quint32 nativeScanCode);

// The character the physical key types without Shift on the US layout, or 0.
char16_t usCharacterOfHidUsage(quint32 hidUsage);

KeyEvent fromQKeyEvent(const QKeyEvent& event);
}

// Feeds every key event of the application to the keyboard hub. Text that a handled key would
// type is kept from the focused widget, while the widget still applies its own cursor
// movement and deletion keys. A held key reaches the hub as one press, repeats and one release,
// however the platform repeats it.
class QtKeyEventFilter final : public QObject {
    Q_OBJECT
public:
    // How long a key is held before the platform may repeat it (X11 waits 660 ms by default, a
    // desktop may set less), and how long a held key's release waits for a repeat's press.
    static constexpr quint64 autoRepeatPossibleAfterMs = 200;
    static constexpr int undetectedRepeatWindowMs = 30;
    // A repeat follows the press within the platform's delay and then every few tens of ms: a
    // press of a key "down" for longer than this since its last press is a new one, whose last
    // release never came here (a dialog that closed on the press took it).
    static constexpr qint64 releaseLostAfterMs = 1000;

    explicit QtKeyEventFilter(KeyboardHub& hub, QObject* parent = nullptr);
    ~QtKeyEventFilter() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool passesOnWhenHandled(int qtKey);
    KeyEvent heldKeys(const QKeyEvent& event);
    void dispatchDeferredRelease();

    KeyboardHub& hub_;
    const QEvent* lastEvent_ = nullptr;
    quint64 lastTimestamp_ = 0;
    QEvent::Type lastType_ = QEvent::None;
    int lastKey_ = 0;
    bool lastPassedOn_ = true;
    // The keys down, with the timestamp of their press.
    QHash<int, quint64> pressedAt_;
    // The keys down, with the time (the scheduler's clock) their last press or repeat arrived.
    QHash<int, qint64> lastDownAt_;
    std::optional<KeyEvent> deferredRelease_;
    int deferredQtKey_ = 0;
    quint64 deferredTimestamp_ = 0;
    quint64 deferredPressedAt_ = 0;
    std::unique_ptr<Timer> deferredTimer_;
};
