#include "core/platform/qt_key_adapter.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace {

constexpr quint32 page7 = 0x70000;

// Set-1 scan codes of the main block, which are also the Linux evdev codes.
constexpr std::array<std::pair<quint16, quint16>, 70> set1ToHid {{
    {0x01, 0x29}, // Escape
    {0x02, 0x1E}, {0x03, 0x1F}, {0x04, 0x20}, {0x05, 0x21}, {0x06, 0x22}, {0x07, 0x23}, {0x08, 0x24},
    {0x09, 0x25}, {0x0A, 0x26}, {0x0B, 0x27}, // 1 to 9, 0
    {0x0C, 0x2D}, {0x0D, 0x2E}, {0x0E, 0x2A}, {0x0F, 0x2B}, // minus, equals, Backspace, Tab
    {0x10, 0x14}, {0x11, 0x1A}, {0x12, 0x08}, {0x13, 0x15}, {0x14, 0x17}, {0x15, 0x1C}, {0x16, 0x18},
    {0x17, 0x0C}, {0x18, 0x12}, {0x19, 0x13}, // q w e r t y u i o p
    {0x1A, 0x2F}, {0x1B, 0x30}, {0x1C, 0x28}, {0x1D, 0xE0}, // [ ] Enter, left Control
    {0x1E, 0x04}, {0x1F, 0x16}, {0x20, 0x07}, {0x21, 0x09}, {0x22, 0x0A}, {0x23, 0x0B}, {0x24, 0x0D},
    {0x25, 0x0E}, {0x26, 0x0F}, // a s d f g h j k l
    {0x27, 0x33}, {0x28, 0x34}, {0x29, 0x35}, {0x2A, 0xE1}, // ; ' ` left Shift
    // The key above Enter: backslash on ANSI boards, # on ISO boards; both report this code.
    {0x2B, 0x31},
    {0x2C, 0x1D}, {0x2D, 0x1B}, {0x2E, 0x06}, {0x2F, 0x19}, {0x30, 0x05}, {0x31, 0x11}, {0x32, 0x10}, // z to m
    {0x33, 0x36}, {0x34, 0x37}, {0x35, 0x38}, {0x36, 0xE5}, // , . / right Shift
    {0x38, 0xE2}, {0x39, 0x2C}, {0x3A, 0x39}, // left Alt, Space, Caps Lock
    {0x3B, 0x3A}, {0x3C, 0x3B}, {0x3D, 0x3C}, {0x3E, 0x3D}, {0x3F, 0x3E}, {0x40, 0x3F}, {0x41, 0x40},
    {0x42, 0x41}, {0x43, 0x42}, {0x44, 0x43}, // F1 to F10
    {0x56, 0x64}, // the extra ISO key beside left Shift (< > on German boards)
    {0x57, 0x44}, {0x58, 0x45}, // F11, F12
}};

// Keys that set 1 prefixes with E0 (Windows: scan code | 0x100).
constexpr std::array<std::pair<quint16, quint16>, 14> set1ExtendedToHid {{
    {0x1C, 0x58}, {0x1D, 0xE4}, {0x38, 0xE6}, {0x47, 0x4A}, {0x48, 0x52}, {0x49, 0x4B}, {0x4B, 0x50},
    {0x4D, 0x4F}, {0x4F, 0x4D}, {0x50, 0x51}, {0x51, 0x4E}, {0x52, 0x49}, {0x53, 0x4C}, {0x5B, 0xE3},
}};

// The same extended keys by their Linux evdev codes.
constexpr std::array<std::pair<quint16, quint16>, 15> evdevExtendedToHid {{
    {96, 0x58}, {97, 0xE4}, {100, 0xE6}, {102, 0x4A}, {103, 0x52}, {104, 0x4B}, {105, 0x50}, {106, 0x4F},
    {107, 0x4D}, {108, 0x51}, {109, 0x4E}, {110, 0x49}, {111, 0x4C}, {125, 0xE3}, {126, 0xE7},
}};

template <std::size_t N>
quint32 lookup(const std::array<std::pair<quint16, quint16>, N>& table, quint32 code)
{
    for (const auto& [from, to] : table)
        if (from == code)
            return page7 | to;
    return 0;
}

// HID usage to the US character without Shift.
constexpr std::array<std::pair<quint16, char16_t>, 48> hidToUs {{
    {0x04, u'a'}, {0x05, u'b'}, {0x06, u'c'}, {0x07, u'd'}, {0x08, u'e'}, {0x09, u'f'}, {0x0A, u'g'},
    {0x0B, u'h'}, {0x0C, u'i'}, {0x0D, u'j'}, {0x0E, u'k'}, {0x0F, u'l'}, {0x10, u'm'}, {0x11, u'n'},
    {0x12, u'o'}, {0x13, u'p'}, {0x14, u'q'}, {0x15, u'r'}, {0x16, u's'}, {0x17, u't'}, {0x18, u'u'},
    {0x19, u'v'}, {0x1A, u'w'}, {0x1B, u'x'}, {0x1C, u'y'}, {0x1D, u'z'},
    {0x1E, u'1'}, {0x1F, u'2'}, {0x20, u'3'}, {0x21, u'4'}, {0x22, u'5'}, {0x23, u'6'}, {0x24, u'7'},
    {0x25, u'8'}, {0x26, u'9'}, {0x27, u'0'},
    {0x2C, u' '}, {0x2D, u'-'}, {0x2E, u'='}, {0x2F, u'['}, {0x30, u']'}, {0x31, u'\\'}, {0x33, u';'},
    {0x34, u'\''}, {0x35, u'`'}, {0x36, u','}, {0x37, u'.'}, {0x38, u'/'},
}};

// A shifted US character to the character of the same key without Shift.
char16_t unshiftedUs(char16_t c)
{
    static constexpr std::array<std::pair<char16_t, char16_t>, 21> shifted {{
        {u'~', u'`'}, {u'!', u'1'}, {u'@', u'2'}, {u'#', u'3'}, {u'$', u'4'}, {u'%', u'5'}, {u'^', u'6'},
        {u'&', u'7'}, {u'*', u'8'}, {u'(', u'9'}, {u')', u'0'}, {u'_', u'-'}, {u'+', u'='}, {u'{', u'['},
        {u'}', u']'}, {u'|', u'\\'}, {u':', u';'}, {u'"', u'\''}, {u'<', u','}, {u'>', u'.'}, {u'?', u'/'},
    }};
    if (c >= u'A' && c <= u'Z')
        return char16_t(c - u'A' + u'a');
    for (const auto& [from, to] : shifted)
        if (from == c)
            return to;
    return c;
}

// The key id of a US character: its code point, except the apostrophe key, which is 34.
quint64 idOfUsCharacter(char16_t c)
{
    return c == u'\'' ? 34 : quint64(c);
}

bool isLatin(int qtKey)
{
    return qtKey < 0x250 || QChar::script(char32_t(qtKey)) == QChar::Script_Latin;
}

quint64 specialKeyId(int qtKey, quint32 hid)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return LogicalKeys::backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return LogicalKeys::tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return LogicalKeys::enter;
    case Qt::Key_Escape: return LogicalKeys::escape;
    case Qt::Key_Delete: return LogicalKeys::deleteKey;
    case Qt::Key_CapsLock: return LogicalKeys::capsLock;
    case Qt::Key_Down: return LogicalKeys::arrowDown;
    case Qt::Key_Left: return LogicalKeys::arrowLeft;
    case Qt::Key_Right: return LogicalKeys::arrowRight;
    case Qt::Key_Up: return LogicalKeys::arrowUp;
    case Qt::Key_Home: return LogicalKeys::home;
    case Qt::Key_End: return LogicalKeys::end;
    case Qt::Key_PageUp: return LogicalKeys::pageUp;
    case Qt::Key_PageDown: return LogicalKeys::pageDown;
    case Qt::Key_Space: return LogicalKeys::space;
    case Qt::Key_Control: return hid == (page7 | 0xE4) ? LogicalKeys::controlRight : LogicalKeys::controlLeft;
    case Qt::Key_Shift: return hid == (page7 | 0xE5) ? LogicalKeys::shiftRight : LogicalKeys::shiftLeft;
    case Qt::Key_Alt: return LogicalKeys::altLeft;
    case Qt::Key_AltGr: return LogicalKeys::altRight;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return LogicalKeys::metaLeft;
    default: break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return LogicalKeys::function(qtKey - Qt::Key_F1 + 1);
    return 0;
}

} // namespace

namespace KeyAdapter {

quint32 hidUsageFromX11Keycode(quint32 keycode)
{
    if (keycode < 8)
        return 0;
    const quint32 evdev = keycode - 8;
    if (const quint32 extended = lookup(evdevExtendedToHid, evdev))
        return extended;
    return lookup(set1ToHid, evdev);
}

quint32 hidUsageFromWindowsScanCode(quint32 scanCode)
{
    if (scanCode & 0x100)
        return lookup(set1ExtendedToHid, scanCode & 0xFF);
    return lookup(set1ToHid, scanCode & 0xFF);
}

quint32 hidUsageFromNativeScanCode(quint32 nativeScanCode)
{
    if (nativeScanCode == 0)
        return 0;
#ifdef Q_OS_WIN
    return hidUsageFromWindowsScanCode(nativeScanCode);
#else
    return hidUsageFromX11Keycode(nativeScanCode);
#endif
}

char16_t usCharacterOfHidUsage(quint32 hidUsage)
{
    if ((hidUsage & 0xFFFF0000) != page7)
        return 0;
    for (const auto& [usage, c] : hidToUs)
        if (usage == (hidUsage & 0xFFFF))
            return c;
    return 0;
}

KeyEvent fromQKeyEvent(const QKeyEvent& event)
{
    KeyEvent key;
    // A held key's auto-repeat comes as release/press pairs (X11): neither half is a key of its own.
    key.type = event.isAutoRepeat()                 ? KeyEvent::Type::Repeat
        : event.type() == QEvent::KeyRelease        ? KeyEvent::Type::Up
                                                    : KeyEvent::Type::Down;
    key.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    key.control = event.modifiers().testFlag(Qt::ControlModifier);
    key.physicalKey = hidUsageFromNativeScanCode(event.nativeScanCode());

    const int qtKey = event.key();
    if (const quint64 special = specialKeyId(qtKey, key.physicalKey)) {
        key.logicalKey = special;
        // Qt reports a modifier key's own event with its flag flipped; what counts is whether it
        // is held once the event is handled.
        if (qtKey == Qt::Key_Shift)
            key.shift = !key.isUp();
        else if (qtKey == Qt::Key_Control)
            key.control = !key.isUp();
        key.label = qtKey == Qt::Key_Space ? QStringLiteral(" ") : QString();
        return key;
    }

    const QString text = event.text();
    // With Control held the text is a control character; the label is the key's own character.
    const bool printableText = text.size() == 1 && text.at(0).isPrint();
    key.label = printableText ? text : QString();

    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        key.logicalKey = quint64(qtKey - Qt::Key_A + 'a');
    } else if (qtKey > 0x20 && qtKey < 0x7F) {
        const char16_t c = char16_t(qtKey);
        if (!key.shift) {
            key.logicalKey = idOfUsCharacter(c);
        } else {
            // A shifted symbol belongs to the key that types it: the physical key tells which
            // when it is known, the US layout otherwise.
            const char16_t us = key.physicalKey ? usCharacterOfHidUsage(key.physicalKey) : 0;
            key.logicalKey = idOfUsCharacter(us ? us : unshiftedUs(c));
        }
    } else if (const char16_t us = isLatin(qtKey) ? 0 : usCharacterOfHidUsage(key.physicalKey)) {
        // A non-Latin layout (InScript): the key is named by its US counterpart.
        key.logicalKey = idOfUsCharacter(us);
    } else if (qtKey > 0 && qtKey < 0x110000) {
        key.logicalKey = quint64(QChar::toLower(char32_t(qtKey)));
    }
    if (key.label.isEmpty() && key.logicalKey > 0x20 && key.logicalKey < 0x7F)
        key.label = QString(QChar(char16_t(key.logicalKey == 34 ? u'\'' : key.logicalKey)));
    return key;
}

} // namespace KeyAdapter

QtKeyEventFilter::QtKeyEventFilter(KeyboardHub& hub, QObject* parent)
    : QObject(parent)
    , hub_(hub)
{
}

QtKeyEventFilter::~QtKeyEventFilter() = default;

bool QtKeyEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    // A key event passes the window and then the focus widget and its parents: only its first
    // delivery to a widget reaches the hub.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Events made without a timestamp (synthetic ones, test events) may reuse one address for the
    // press and the release of a key: the type and the key tell them apart.
    if (keyEvent == lastEvent_ && keyEvent->timestamp() == lastTimestamp_ && keyEvent->type() == lastType_
        && keyEvent->key() == lastKey_)
        return !lastPassedOn_;
    lastEvent_ = keyEvent;
    // Every delivery of one event is over before the event loop runs again. A later event may
    // take the address of one that is gone, alike in all else: a screen reader's bridge hands the
    // keys back as copies without timestamps, one after another.
    QMetaObject::invokeMethod(
        this, [this, keyEvent] {
            if (lastEvent_ == keyEvent)
                lastEvent_ = nullptr;
        },
        Qt::QueuedConnection);
    lastTimestamp_ = keyEvent->timestamp();
    lastType_ = keyEvent->type();
    lastKey_ = keyEvent->key();
    lastPassedOn_ = true;
    const bool handled = hub_.dispatch(heldKeys(*keyEvent));
    if (!handled)
        return false;
    lastPassedOn_ = passesOnWhenHandled(keyEvent->key());
    return !lastPassedOn_;
}

KeyEvent QtKeyEventFilter::heldKeys(const QKeyEvent& event)
{
    KeyEvent key = KeyAdapter::fromQKeyEvent(event);
    const int qtKey = event.key();
    const quint64 timestamp = event.timestamp();
    if (deferredRelease_) {
        // The press that follows a release at the same instant is the platform's auto-repeat that
        // Qt did not recognise (it looks only at what is already queued): the key is still held.
        if (key.isDown() && qtKey == deferredQtKey_ && timestamp == deferredTimestamp_) {
            deferredRelease_.reset();
            deferredTimer_->stop();
            pressedAt_.insert(qtKey, deferredPressedAt_);
            lastDownAt_.insert(qtKey, Platform::current().scheduler->nowMs());
            key.type = KeyEvent::Type::Repeat;
            return key;
        }
        dispatchDeferredRelease();
    }
    if (key.isDown()) {
        // A key already down is not pressed again: a platform that repeats with presses alone.
        // Measured by arrival, not by the event's timestamp: a screen reader's bridge hands the
        // keys back as copies without one.
        const qint64 now = Platform::current().scheduler->nowMs();
        const bool releaseLost = now > lastDownAt_.value(qtKey) + releaseLostAfterMs;
        if (pressedAt_.contains(qtKey) && !releaseLost)
            key.type = KeyEvent::Type::Repeat;
        else
            pressedAt_.insert(qtKey, timestamp);
        lastDownAt_.insert(qtKey, now);
        return key;
    }
    if (!key.isUp())
        return key;
    const quint64 pressedAt = pressedAt_.take(qtKey);
    lastDownAt_.remove(qtKey);
    // Only a key held as long as the platform waits before repeating may be repeating: its release
    // waits a moment for a press at the same instant. A typed key's release is never delayed.
    if (timestamp == 0 || timestamp < pressedAt + autoRepeatPossibleAfterMs)
        return key;
    deferredRelease_ = key;
    deferredQtKey_ = qtKey;
    deferredTimestamp_ = timestamp;
    deferredPressedAt_ = pressedAt;
    if (!deferredTimer_)
        deferredTimer_ = Platform::current().scheduler->createTimer([this] { dispatchDeferredRelease(); });
    deferredTimer_->start(undetectedRepeatWindowMs);
    // Nothing for the hub now: the release follows unless a repeat's press comes first.
    key.type = KeyEvent::Type::Repeat;
    return key;
}

void QtKeyEventFilter::dispatchDeferredRelease()
{
    if (!deferredRelease_)
        return;
    const KeyEvent release = *deferredRelease_;
    deferredRelease_.reset();
    if (deferredTimer_)
        deferredTimer_->stop();
    hub_.dispatch(release);
}

bool QtKeyEventFilter::passesOnWhenHandled(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true; // the focused field still moves its cursor, deletes and moves the focus
    default:
        return false;
    }
}
