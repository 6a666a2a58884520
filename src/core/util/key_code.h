#pragma once

#include "core/platform/key_event.h"

#include <QString>

#include <optional>

// Making the key code of a key event, and finding the key code that an expected input asks for.
//
// A key code is the decimal logical key id ("97" the A key), with "S" in front when Shift is
// held and, for handlers that want Control combinations, "C" when Control is held; never both.
// In the German course a key whose label is one character is named by its physical key instead.
namespace KeyCode {

// Which prefix a handler puts. Every handler puts "S" for Shift; they differ in Control.
enum class Modifiers {
    ShiftOnly,        // Control is not encoded
    ControlOverShift, // "C" with Control held, else "S" with Shift held
    ShiftOverControl, // "S" with Shift held, else "C" with Control held
};

// The key code from the logical key id.
QString fromLogicalKey(const KeyEvent& event, Modifiers modifiers);

// The German course's key code: "C" + the logical key id with Control held; else "S" + the
// physical key's USB HID usage with Shift held; else the usage alone.
QString fromPhysicalKey(const KeyEvent& event);

// The code under which the German character table knows the key: the usage, with "S" in
// front when Shift is held. Control plays no part.
QString forGermanCharacter(const KeyEvent& event);

// Whether the key's label is exactly one character (Space included): in the German course such
// a key is named by its physical key.
bool hasOneCharacterLabel(const KeyEvent& event);

// The course language, trimmed and lower-cased, is "de".
bool isGermanCourse(const QString& courseLanguage);

// The key code a handler builds: fromLogicalKey, replaced by fromPhysicalKey in the German course
// for a key with a one-character label.
QString forCourse(const KeyEvent& event, Modifiers modifiers, const QString& courseLanguage);

// The key code that an expected input asks for: the trimmed input in characterToKeyCodeMap,
// else (nothing, or the text "null") the trimmed, lower-cased input in
// lowerCaseKeyNameToKeyCodeMap; the German tables in the German course. Nothing when neither
// table knows the input. An input of blanks only is looked up untrimmed, so " " asks for Space.
std::optional<QString> forExpectedInput(const QString& expectedInput, const QString& courseLanguage);

// The key code of an expected input given as the two texts to look up: characterText in
// characterToKeyCodeMap, else (nothing, or the text "null") keyNameText in
// lowerCaseKeyNameToKeyCodeMap; the German tables in the German course. forExpectedInput is this
// with the trimmed input and its lower case; a lesson that reads its input otherwise passes its own.
std::optional<QString> forExpectedTexts(const QString& characterText, const QString& keyNameText,
    const QString& courseLanguage);

// Key codes are compared as texts after trimming both.
bool matches(const QString& pressedKeyCode, const QString& expectedKeyCode);

} // namespace KeyCode
