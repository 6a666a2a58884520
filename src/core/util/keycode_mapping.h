#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <span>

// The key tables of the English (US) and InScript (Devanagari) layouts.
//
// A key code names one key press: the decimal logical key id ("97" the A key, "34" the
// apostrophe key, "4294967309" Enter), with "S" in front when Shift was held and, where a
// handler asks for it, "C" when Control was held (see key_code.h).
//
// Make one instance per lookup and read the fields directly. The tables are built once per
// run and shared copy-on-write, so an instance is cheap, and whatever a reader changes in its
// own instance (appending to a list, say) never reaches another instance.
class KeyCodeMapping {
public:
    // courseLanguage is the current course language code (as the lesson list last set it);
    // only the names of the backquote key depend on it.
    explicit KeyCodeMapping(const QString& courseLanguage);
    // For the course language the lesson list last set.
    KeyCodeMapping();

    // Expected input (character, sign name, key name, "Shift & x", "shift & x") to key code.
    QHash<QString, QString> characterToKeyCodeMap;
    // Names of the non-character keys to key code.
    QHash<QString, QString> keyNameToKeyCodeMap;
    // Lower-case key names to key code: the fallback of the expected-input lookup.
    QHash<QString, QString> lowerCaseKeyNameToKeyCodeMap;
    // Arrow names to Control+arrow key codes.
    QHash<QString, QString> controlArrowKeyCodeMap;
    // Key-acquaintance group to its key codes, English courses.
    QHash<QString, QStringList> keyGroupToKeyCodesMap;
    // The same groups for the Devanagari courses.
    QHash<QString, QStringList> inscriptKeyGroupToKeyCodesMap;
    // Group to keyboard row 1 to 5.
    QHash<QString, int> keyGroupToRowNumberMap;
    // Key code to the key's name; a key may be present without a name.
    QHash<QString, std::optional<QString>> keyCodeToKeyNameMap;
    QStringList homeRowKeyCodeList;
    QHash<QString, QString> keyCodeToInscriptCharacterMap;
    QHash<QString, QString> keyCodeToEnglishCharacterMap;
    QHash<QString, QString> punctuationToEnglishNameMap;
    QHash<QString, QString> punctuationToGermanNameMap;
    // Key code of a special key to its glyph in the "SpecialKey" picture font.
    QHash<QString, QString> keyCodeToKeySymbolMap;
    // Keys that also act on a double press (F4, F8 to F12).
    QStringList doublePressKeyCodeList;
    // Devanagari signs that belong to the character before them.
    QStringList combiningSignList;

private:
    struct Literals {};
    // Fills every table from the literal data.
    explicit KeyCodeMapping(Literals);
    // The tables of the English courses, or of every other course.
    static const KeyCodeMapping& builtTables(bool englishCourse);
};

// Building blocks shared by the English/InScript and the German tables.
namespace keycode_tables {

// The key-acquaintance group names (the expected inputs of the key-acquaintance lessons).
inline constexpr QStringView escapeGroup = u"Escape";
inline constexpr QStringView functionKeysGroup = u"12 keys out of (12 function keys and/or delete key)";
inline constexpr QStringView row2Group = u"12 keys in row2";
inline constexpr QStringView row3Group = u"12 keys in row3";
inline constexpr QStringView row4Group = u"12 keys in row4";
inline constexpr QStringView row5Group = u"12 keys in row5";
inline constexpr QStringView allKeysGroup = u"All the keys on the keyboard";

// One key code and every text that maps to it.
struct KeyCodeNames {
    QStringView keyCode;
    std::initializer_list<QStringView> names;
};

// A printable key: its code, the character it types without and with Shift.
struct PrintableKey {
    QStringView keyCode;
    QStringView unshifted;
    QStringView shifted;
};

QString shiftedCode(QStringView keyCode);

// Enters every name of every row, each mapping to its row's key code.
void addNames(QHash<QString, QString>& map, std::span<const KeyCodeNames> rows);

// The expected inputs of one printable key: the unshifted character to the key's code; the
// shifted character, and that character after "Shift & " and "shift & ", to "S" + code.
// withBareShifted = false leaves out the shifted character on its own.
void addPrintableKey(QHash<QString, QString>& map, const PrintableKey& key, bool withBareShifted = true);

QStringList toList(std::span<const QStringView> items);
QStringList toList(std::initializer_list<QStringView> items);

// "4294969345" to "4294969356", F1 to F12 in order.
QStringList functionKeyCodes();

// Enters F1 to F12 under the names prefix + "1" ... prefix + "12".
void addFunctionKeyNames(QHash<QString, QString>& map, QStringView prefix);

// The names of the special keys, the same in every course (38 entries).
QHash<QString, std::optional<QString>> specialKeyNames();

// The seven groups: escape, function keys, rows 2 to 5, and all keys, which is the six groups
// in that order (leaving out the codes in notInAllKeys) followed by allKeysTail.
QHash<QString, QStringList> keyGroups(const QStringList& row2, const QStringList& row3, const QStringList& row4,
                                      const QStringList& row5, const QStringList& notInAllKeys,
                                      const QStringList& allKeysTail);

} // namespace keycode_tables
