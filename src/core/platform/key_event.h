#pragma once

#include <QString>
#include <QtGlobal>

// One hardware key event, platform-neutral. logicalKey uses the program's own 64-bit key ids
// (97 for the A key, 4294967309 for Enter, ...); physicalKey is the USB HID usage of the
// physical key with usage page 7 in the upper 16 bits (0x7001E for the key of the digit 1),
// or 0 when the platform did not report it.
struct KeyEvent {
    enum class Type { Down, Up, Repeat };

    Type type = Type::Down;
    quint64 logicalKey = 0;
    quint32 physicalKey = 0;
    QString label; // the character the key types, or empty for a non-printable key
    bool shift = false;
    bool control = false;

    bool isUp() const { return type == Type::Up; }
    bool isDown() const { return type == Type::Down; }
};

namespace LogicalKeys {
inline constexpr quint64 backspace = 4294967304ULL;
inline constexpr quint64 tab = 4294967305ULL;
inline constexpr quint64 enter = 4294967309ULL;
inline constexpr quint64 escape = 4294967323ULL;
inline constexpr quint64 deleteKey = 4294967423ULL;
inline constexpr quint64 capsLock = 4294967556ULL;
inline constexpr quint64 arrowDown = 4294968065ULL;
inline constexpr quint64 arrowLeft = 4294968066ULL;
inline constexpr quint64 arrowRight = 4294968067ULL;
inline constexpr quint64 arrowUp = 4294968068ULL;
inline constexpr quint64 end = 4294968069ULL;
inline constexpr quint64 home = 4294968070ULL;
inline constexpr quint64 pageDown = 4294968071ULL;
inline constexpr quint64 pageUp = 4294968072ULL;
inline constexpr quint64 f1 = 4294969345ULL; // F1 to F12 are consecutive
inline constexpr quint64 controlLeft = 8589934848ULL;
inline constexpr quint64 controlRight = 8589934849ULL;
inline constexpr quint64 shiftLeft = 8589934850ULL;
inline constexpr quint64 shiftRight = 8589934851ULL;
inline constexpr quint64 altLeft = 8589934852ULL;
inline constexpr quint64 altRight = 8589934853ULL;
inline constexpr quint64 metaLeft = 8589934854ULL;
inline constexpr quint64 metaRight = 8589934855ULL;
inline constexpr quint64 space = 32;

constexpr quint64 function(int n) { return f1 + quint64(n - 1); }
// Control, Shift, Alt or Meta on either side: a key that, alone, only changes the others.
constexpr bool isModifier(quint64 key) { return key >= controlLeft && key <= metaRight; }
}
