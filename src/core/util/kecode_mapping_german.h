#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The key tables of the German course. Printable keys are named by the physical key that was
// pressed: the USB HID usage in decimal, page 7 in the upper 16 bits ("458782" the key of the
// digit 1, "458796" Space), "S" in front with Shift. Other keys keep their logical key ids.
// The German course reads KeyCodeMapping for the tables that have no German counterpart
// (group rows, key symbols, punctuation names, double-press keys, combining signs).
//
// As with KeyCodeMapping: one instance per lookup; the tables are built once and shared
// copy-on-write, so a reader's changes to its own instance reach no other instance.
class KeyCodeMappingGerman {
public:
    KeyCodeMappingGerman();

    // Expected input to key code.
    QHash<QString, QString> characterToKeyCodeMap;
    // Lower-case key names to key code.
    QHash<QString, QString> lowerCaseKeyNameToKeyCodeMap;
    // Key-acquaintance group to its key codes.
    QHash<QString, QStringList> keyGroupToKeyCodesMap;
    // Key code to the key's name.
    QHash<QString, std::optional<QString>> keyCodeToKeyNameMap;
    QStringList homeRowKeyCodeList;
    // Key code to the character typed on the German layout.
    QHash<QString, QString> keyCodeToGermanCharacterMap;

private:
    struct Literals {};
    explicit KeyCodeMappingGerman(Literals);
    static const KeyCodeMappingGerman& builtTables();
};
