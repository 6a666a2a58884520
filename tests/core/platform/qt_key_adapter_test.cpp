/*
 * Checks the way of a key press from Qt to the application's handlers. KeyAdapter translates a
 * QKeyEvent into a KeyEvent with a logical id, a physical usage and a label; QtKeyEventFilter
 * receives the events, passes them to a KeyboardHub and keeps a handled character from being
 * typed; the hub calls the registered handlers and tracks the modifiers. The later tests concern
 * held keys, which platforms repeat in different ways but which must count as one press and one
 * release. There the events carry chosen timestamps and time moves only on a fake clock, so the
 * outcome does not depend on the machine's speed.
 */
#include "core/platform/keyboard_hub.h"
#include "core/platform/qt_key_adapter.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QLineEdit>

namespace {

// X11 keycodes lie 8 above the kernel's evdev codes: the a key is 30 in evdev and 38 in X11. The
// table can so be written in evdev numbers.
constexpr quint32 x11(quint32 evdev) { return evdev + 8; }
// Puts the HID keyboard page, 7, above the 16 bits of the usage: 0x04 for the a key becomes
// 0x70004.
constexpr quint32 hid(quint32 usage) { return 0x70000 | usage; }

// A row holds what Qt reports, up to text, and then what the adapter must make of it. A scan code
// of 0 means that none is known, and the physical usage is then 0 too.
struct Case {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode; // X11 keycode
    const char16_t* text;
    quint64 logical;
    quint32 physical;
    const char16_t* label;
};

// The logical id names the key and not the character typed: Shift+1 types an exclamation mark but
// stays 49, the code of the digit 1. The label follows the typed text, except that control
// characters never show up in it: Control+a is labelled a, and Enter has an empty label.
TEST(KeyAdapter, MapsQtKeyEventsToLogicalIdsAndPhysicalUsages)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Three groups need care. Apostrophe and its shifted form share the id 34, the code of the
    // double quote. On a German board z and y take their logical id from the letter and their
    // physical usage from the position, so the two disagree with a US board; Shift+7 types a slash
    // there but stays 55, the digit 7. A key typing a non-Latin letter falls back on its position,
    // which gives 107, the code of k.
    const Case cases[] = {
        {"a", Qt::Key_A, none, x11(30), u"a", 97, hid(0x04), u"a"},
        {"Shift+a", Qt::Key_A, Qt::ShiftModifier, x11(30), u"A", 97, hid(0x04), u"A"},
        {"Control+a", Qt::Key_A, Qt::ControlModifier, x11(30), u"\x01", 97, hid(0x04), u"a"},
        {"apostrophe", Qt::Key_Apostrophe, none, x11(40), u"'", 34, hid(0x34), u"'"},
        {"Shift+apostrophe", Qt::Key_QuoteDbl, Qt::ShiftModifier, x11(40), u"\"", 34, hid(0x34), u"\""},
        {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, x11(2), u"!", 49, hid(0x1E), u"!"},
        {"Shift+/ without scan code", Qt::Key_Question, Qt::ShiftModifier, 0, u"?", 47, 0, u"?"},
        {"backquote", Qt::Key_QuoteLeft, none, x11(41), u"`", 96, hid(0x35), u"`"},
        {"Space", Qt::Key_Space, none, x11(57), u" ", 32, hid(0x2C), u" "},
        {"Enter", Qt::Key_Return, none, x11(28), u"\r", 4294967309ULL, hid(0x28), u""},
        {"Tab", Qt::Key_Tab, none, x11(15), u"\t", 4294967305ULL, hid(0x2B), u""},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, x11(15), u"", 4294967305ULL, hid(0x2B), u""},
        {"Escape", Qt::Key_Escape, none, x11(1), u"\x1b", 4294967323ULL, hid(0x29), u""},
        {"Backspace", Qt::Key_Backspace, none, x11(14), u"\b", 4294967304ULL, hid(0x2A), u""},
        {"Delete", Qt::Key_Delete, none, x11(111), u"\x7f", 4294967423ULL, hid(0x4C), u""},
        {"Caps Lock", Qt::Key_CapsLock, none, x11(58), u"", 4294967556ULL, hid(0x39), u""},
        {"Down", Qt::Key_Down, none, x11(108), u"", 4294968065ULL, hid(0x51), u""},
        {"Left", Qt::Key_Left, none, x11(105), u"", 4294968066ULL, hid(0x50), u""},
        {"Right", Qt::Key_Right, none, x11(106), u"", 4294968067ULL, hid(0x4F), u""},
        {"Up", Qt::Key_Up, none, x11(103), u"", 4294968068ULL, hid(0x52), u""},
        {"left Control", Qt::Key_Control, none, x11(29), u"", 8589934848ULL, hid(0xE0), u""},
        {"right Control", Qt::Key_Control, none, x11(97), u"", 8589934849ULL, hid(0xE4), u""},
        {"left Shift", Qt::Key_Shift, none, x11(42), u"", 8589934850ULL, hid(0xE1), u""},
        {"right Shift", Qt::Key_Shift, none, x11(54), u"", 8589934851ULL, hid(0xE5), u""},
        // German board: the key that types z sits where the US y is.
        {"German z", Qt::Key_Z, none, x11(21), u"z", 122, hid(0x1C), u"z"},
        {"German y", Qt::Key_Y, none, x11(44), u"y", 121, hid(0x1D), u"y"},
        {"German #", Qt::Key_NumberSign, none, x11(43), u"#", 35, hid(0x31), u"#"},
        {"German Shift+7 (/)", Qt::Key_Slash, Qt::ShiftModifier, x11(8), u"/", 55, hid(0x24), u"/"},
        {"German ß", 0xDF, none, x11(12), u"ß", 0xDF, hid(0x2D), u"ß"},
        {"German < > key", Qt::Key_Less, none, x11(86), u"<", 60, hid(0x64), u"<"},
        // InScript: the key of the US k types a Devanagari letter; it is still the k key.
        {"InScript क", 0x915, none, x11(37), u"क", 107, hid(0x0E), u"क"},
        {"InScript Shift+ख", 0x916, Qt::ShiftModifier, x11(37), u"ख", 107, hid(0x0E), u"ख"},
    };
    for (const Case& c : cases) {
        // The two zeros are the native virtual key and the native modifiers, so apart from Qt's
        // own key, modifiers and text the adapter has just the scan code to go by. It is what
        // tells left Control from right Control, which share one Qt key.
        const QKeyEvent event(QEvent::KeyRelease, c.qtKey, c.modifiers, c.scanCode, 0, 0, QString::fromUtf16(c.text));
        const KeyEvent key = KeyAdapter::fromQKeyEvent(event);
        EXPECT_EQ(key.logicalKey, c.logical) << c.what;
        EXPECT_EQ(key.physicalKey, c.physical) << c.what;
        EXPECT_EQ(key.label, QString::fromUtf16(c.label)) << c.what;
        EXPECT_EQ(key.shift, c.modifiers.testFlag(Qt::ShiftModifier)) << c.what;
        EXPECT_EQ(key.control, c.modifiers.testFlag(Qt::ControlModifier)) << c.what;
        EXPECT_TRUE(key.isUp()) << c.what;
    }
}

// The ids run from 4294969345 for F1 to 4294969356 for F12. No scan code is given, so they must
// come from Qt's key alone.
TEST(KeyAdapter, FunctionKeysAreConsecutive)
{
    for (int n = 1; n <= 12; ++n) {
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_F1 + n - 1, Qt::NoModifier, 0, 0, 0);
        const KeyEvent key = KeyAdapter::fromQKeyEvent(event);
        EXPECT_EQ(key.logicalKey, 4294969344ULL + quint64(n)) << "F" << n;
        EXPECT_TRUE(key.isDown());
        EXPECT_TRUE(key.label.isEmpty());
    }
    // The last argument marks the event as an auto-repeat, which makes the press a Repeat instead
    // of a Down.
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier, 0, 0, 0, QString(), true);
    EXPECT_EQ(KeyAdapter::fromQKeyEvent(repeat).type, KeyEvent::Type::Repeat);
}

// Extended keys are given with 0x100 added to the scan code, which separates the right Control
// key, 0x11D, from the left one, 0x1D. A code without a mapping, such as 0x7F, gives 0 and not a
// made-up usage.
TEST(KeyAdapter, WindowsScanCodesGiveTheSameUsages)
{
    const struct {
        quint32 scan;
        quint32 usage;
    } cases[] = {
        {0x1E, hid(0x04)}, {0x02, hid(0x1E)}, {0x28, hid(0x34)}, {0x2B, hid(0x31)}, {0x56, hid(0x64)},
        {0x39, hid(0x2C)}, {0x3B, hid(0x3A)}, {0x58, hid(0x45)}, {0x148, hid(0x52)}, {0x153, hid(0x4C)},
        {0x11D, hid(0xE4)}, {0x1D, hid(0xE0)}, {0x15B, hid(0xE3)}, {0x7F, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyAdapter::hidUsageFromWindowsScanCode(c.scan), c.usage) << std::hex << c.scan;
    EXPECT_EQ(KeyAdapter::hidUsageFromX11Keycode(0), 0u);
}

// The first handler returns false and the second true, and dispatch() must report true: one
// handler that took the key is enough. With the second owner gone, the same event goes unhandled.
TEST(KeyboardHub, CallsEveryHandlerInOrderAndForgetsDestroyedOwners)
{
    KeyboardHub hub;
    QStringList calls;
    QObject first;
    auto second = std::make_unique<QObject>();
    hub.addHandler(&first, [&](const KeyEvent&) { calls << QStringLiteral("first"); return false; });
    hub.addHandler(second.get(), [&](const KeyEvent&) { calls << QStringLiteral("second"); return true; });

    KeyEvent a;
    a.logicalKey = 97;
    EXPECT_TRUE(hub.dispatch(a));
    EXPECT_EQ(calls, (QStringList {QStringLiteral("first"), QStringLiteral("second")}));

    // Destroying the owner is all that happens here; its handler is not removed by hand, yet the
    // hub must not call it any more.
    second.reset();
    calls.clear();
    EXPECT_FALSE(hub.dispatch(a));
    EXPECT_EQ(calls, QStringList {QStringLiteral("first")});

    hub.removeHandler(&first);
    EXPECT_FALSE(hub.hasHandler(&first));
}

TEST(KeyboardHub, TracksHeldModifiers)
{
    KeyboardHub hub;
    KeyEvent shiftDown;
    shiftDown.logicalKey = LogicalKeys::shiftLeft;
    shiftDown.shift = true;
    hub.dispatch(shiftDown);
    EXPECT_TRUE(hub.isShiftPressed());
    // The copy keeps shift set to true. The release of the Shift key itself must win over that
    // flag, or Shift would count as held after it was let go.
    KeyEvent shiftUp = shiftDown;
    shiftUp.type = KeyEvent::Type::Up;
    hub.dispatch(shiftUp);
    EXPECT_FALSE(hub.isShiftPressed());

    // No press of a Control key was dispatched. The flag carried by another key's event is enough
    // for the hub to know that Control is held, for instance when the press went to another
    // window.
    KeyEvent controlA;
    controlA.logicalKey = 97;
    controlA.control = true;
    hub.dispatch(controlA);
    EXPECT_TRUE(hub.isControlPressed());
}

// The handler claims every key, so whatever still changes in the field got past the filter despite
// being handled.
TEST(QtKeyEventFilter, AHandledKeyTypesNothingButEditingKeysStillWork)
{
    FakePlatform fake;
    KeyboardHub hub;
    QtKeyEventFilter filter(hub);
    // Installed on the application, the filter sees an event before the field does, which is what
    // lets it hold the x back.
    qApp->installEventFilter(&filter);
    QObject owner;
    QList<quint64> seen;
    hub.addHandler(&owner, [&](const KeyEvent& e) {
        seen << e.logicalKey;
        return true;
    });

    QLineEdit field;
    field.setText(QStringLiteral("ab"));
    field.show();
    field.setFocus();
    field.setCursorPosition(2);

    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&field, &x);
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&field, &backspace);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&field, &left);
    qApp->removeEventFilter(&filter);

    // From ab with the cursor at 2, the x adds nothing, Backspace leaves a with the cursor at 1,
    // and Left moves it to 0.
    EXPECT_EQ(field.text(), QStringLiteral("a"));
    EXPECT_EQ(field.cursorPosition(), 0);
    EXPECT_EQ(seen, (QList<quint64> {120, LogicalKeys::backspace, LogicalKeys::arrowLeft})) << "each key reaches the hub once";
}

TEST(QtKeyEventFilter, ThePressAndTheReleaseOfAKeyWithoutTimestampBothReachTheHub)
{
    FakePlatform fake;
    KeyboardHub hub;
    QtKeyEventFilter filter(hub);
    qApp->installEventFilter(&filter);
    QObject owner;
    QList<KeyEvent::Type> seen;
    hub.addHandler(&owner, [&](const KeyEvent& e) {
        seen << e.type;
        return true;
    });
    QWidget widget;
    widget.show();
    // Test clicks carry no timestamp and usually reuse one address for both events.
    QTest::keyClick(&widget, Qt::Key_K);
    QTest::keyClick(&widget, Qt::Key_K);
    qApp->removeEventFilter(&filter);
    // Telling repeated deliveries apart by address or timestamp alone would drop the releases or
    // the second click here; two clicks must give four events.
    EXPECT_EQ(seen, (QList<KeyEvent::Type> {KeyEvent::Type::Down, KeyEvent::Type::Up, KeyEvent::Type::Down, KeyEvent::Type::Up}));
}

// One key event as the platform delivers it, and the fake clock moved after it.
struct Delivered {
    // There are two separate times: timestamp is what the event itself claims, 0 meaning none,
    // while thenMs is how far the fake clock moves before the next delivery.
    QEvent::Type type;
    ulong timestamp;
    bool autoRepeat = false;
    int thenMs = 0;
};
struct HoldCase {
    const char* what;
    std::vector<Delivered> events;
    QList<KeyEvent::Type> heard; // what the hub sees, repeats left out
};

// Some platforms repeat a held key by release and press pairs, others by presses alone, with or
// without the auto-repeat flag. The cases fix which of these are one long press and which are
// really two.
TEST(QtKeyEventFilter, AHeldKeyReachesTheHubAsOnePressAndOneReleaseHoweverThePlatformRepeatsIt)
{
    using T = KeyEvent::Type;
    const auto press = QEvent::KeyPress;
    const auto release = QEvent::KeyRelease;
    // In the pairs Qt did not recognise, the press at 1700 bears the same timestamp as the release
    // before it and so continues the hold, even 10 ms later on the clock. In the last case the
    // release at 1500 and the press at 1700 differ, so the key was let go in between. Where
    // presses come without timestamps, the clock decides: a gap of 500 ms is still a repeat, one
    // of 3000 ms a new press.
    const HoldCase cases[] {
        {"typed", {{press, 1000}, {release, 1080}}, {T::Down, T::Up}},
        {"held without repeating", {{press, 1000}, {release, 2000, false, 50}}, {T::Down, T::Up}},
        {"X11 pairs Qt recognised",
            {{press, 1000}, {release, 1660, true}, {press, 1660, true}, {release, 1700, true}, {press, 1700, true},
                {release, 2000, false, 50}},
            {T::Down, T::Up}},
        {"X11 pairs Qt did not recognise",
            {{press, 1000}, {release, 1660}, {press, 1660}, {release, 1700, false, 10}, {press, 1700},
                {release, 2000, false, 50}},
            {T::Down, T::Up}},
        {"repeated by presses alone", {{press, 1000}, {press, 1500}, {press, 1540}, {release, 1600, false, 50}},
            {T::Down, T::Up}},
        // A dialog that closed on the press took the release: the next press, seconds later, is one.
        {"its release lost, pressed again later", {{press, 1000, false, 3000}, {press, 4000}, {release, 4080}},
            {T::Down, T::Down, T::Up}},
        // A screen reader's bridge hands every key back late, as a copy without a timestamp.
        {"its release lost, copies without timestamps", {{press, 0, false, 3000}, {press, 0, false, 80}, {release, 0}},
            {T::Down, T::Down, T::Up}},
        {"repeated by presses alone, copies without timestamps",
            {{press, 0, false, 500}, {press, 0, false, 40}, {press, 0, false, 40}, {release, 0}}, {T::Down, T::Up}},
        {"released, then pressed again a moment later", {{press, 1000}, {release, 1500, false, 40}, {press, 1700}, {release, 1780}},
            {T::Down, T::Up, T::Down, T::Up}},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything is built anew for each case, so a key left down in one cannot affect the
        // next.
        FakePlatform fake;
        KeyboardHub hub;
        QtKeyEventFilter filter(hub);
        QWidget widget;
        QObject owner;
        QList<T> seen;
        hub.addHandler(&owner, [&](const KeyEvent& e) {
            // How many repeats a platform sends differs from case to case and is not part of the
            // expectation.
            if (e.type != T::Repeat)
                seen << e.type;
            return true;
        });
        for (const Delivered& d : c.events) {
            QKeyEvent event(d.type, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"), d.autoRepeat);
            event.setTimestamp(d.timestamp);
            // Calls the filter directly, without going through the application or showing the
            // widget, so the hub sees exactly the events listed in the case.
            filter.eventFilter(&widget, &event);
            // The event loop runs between two deliveries, as it does between posted copies.
            QCoreApplication::sendPostedEvents();
            // Moves the clock after the delivery, so that a release the filter holds back, in case
            // a press follows and makes it a repeat, has its time to be reported.
            fake.scheduler.advance(d.thenMs);
        }
        EXPECT_EQ(seen, c.heard);
    }
}

// The fake clock does not move at all in this test. The release of x after a hold of 900 ms can
// thus not rely on a wait running out: the press of z, 5 ms later by its timestamp, has to bring
// it out first.
TEST(QtKeyEventFilter, AHeldKeysReleaseIsHeardBeforeTheNextKey)
{
    FakePlatform fake;
    KeyboardHub hub;
    QtKeyEventFilter filter(hub);
    QWidget widget;
    QObject owner;
    QStringList seen;
    hub.addHandler(&owner, [&](const KeyEvent& e) {
        if (e.type != KeyEvent::Type::Repeat)
            seen << QStringLiteral("%1 %2").arg(e.isUp() ? "up" : "down").arg(e.logicalKey);
        return true;
    });
    const auto deliver = [&](QEvent::Type type, Qt::Key key, const QString& text, ulong at) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        event.setTimestamp(at);
        filter.eventFilter(&widget, &event);
    };
    deliver(QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"), 1000);
    deliver(QEvent::KeyRelease, Qt::Key_X, QStringLiteral("x"), 1900);
    deliver(QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z"), 1905);
    // The order matters as much as the content: a handler that saw z go down before x came up
    // would take the two keys as held together.
    EXPECT_EQ(seen, (QStringList {"down 120", "up 120", "down 122"}));
}

} // namespace
