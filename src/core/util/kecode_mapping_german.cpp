#include "core/util/kecode_mapping_german.h"

#include "core/util/keycode_mapping.h"

using namespace keycode_tables;

namespace {

enum class KeyKind { Letter, Digit, Other };

struct GermanKey {
    PrintableKey key; // what the key types on the German layout without and with Shift
    KeyKind kind;
};

// The physical keys by row of the German layout (usage ID in hex after the key code).
constexpr GermanKey germanKeys[] = {
    // Row 2.
    {{u"458805", u"^", u"\u00B0"}, KeyKind::Other}, // 35
    {{u"458782", u"1", u"!"}, KeyKind::Digit},      // 1E
    {{u"458783", u"2", u"\""}, KeyKind::Digit},     // 1F
    {{u"458784", u"3", u"\u00A7"}, KeyKind::Digit}, // 20 §
    {{u"458785", u"4", u"$"}, KeyKind::Digit},      // 21
    {{u"458786", u"5", u"%"}, KeyKind::Digit},      // 22
    {{u"458787", u"6", u"&"}, KeyKind::Digit},      // 23
    {{u"458788", u"7", u"/"}, KeyKind::Digit},      // 24
    {{u"458789", u"8", u"("}, KeyKind::Digit},      // 25
    {{u"458790", u"9", u")"}, KeyKind::Digit},      // 26
    {{u"458791", u"0", u"="}, KeyKind::Digit},      // 27
    {{u"458797", u"\u00DF", u"?"}, KeyKind::Other}, // 2D ß
    {{u"458798", u"\u00B4", u"`"}, KeyKind::Other}, // 2E ´
    // Row 3.
    {{u"458772", u"q", u"Q"}, KeyKind::Letter},      // 14
    {{u"458778", u"w", u"W"}, KeyKind::Letter},      // 1A
    {{u"458760", u"e", u"E"}, KeyKind::Letter},      // 08
    {{u"458773", u"r", u"R"}, KeyKind::Letter},      // 15
    {{u"458775", u"t", u"T"}, KeyKind::Letter},      // 17
    {{u"458780", u"z", u"Z"}, KeyKind::Letter},      // 1C, where the US layout has y
    {{u"458776", u"u", u"U"}, KeyKind::Letter},      // 18
    {{u"458764", u"i", u"I"}, KeyKind::Letter},      // 0C
    {{u"458770", u"o", u"O"}, KeyKind::Letter},      // 12
    {{u"458771", u"p", u"P"}, KeyKind::Letter},      // 13
    {{u"458799", u"\u00FC", u"\u00DC"}, KeyKind::Other}, // 2F ü Ü
    {{u"458800", u"+", u"*"}, KeyKind::Other},       // 30
    // Row 4.
    {{u"458756", u"a", u"A"}, KeyKind::Letter},      // 04
    {{u"458774", u"s", u"S"}, KeyKind::Letter},      // 16
    {{u"458759", u"d", u"D"}, KeyKind::Letter},      // 07
    {{u"458761", u"f", u"F"}, KeyKind::Letter},      // 09
    {{u"458762", u"g", u"G"}, KeyKind::Letter},      // 0A
    {{u"458763", u"h", u"H"}, KeyKind::Letter},      // 0B
    {{u"458765", u"j", u"J"}, KeyKind::Letter},      // 0D
    {{u"458766", u"k", u"K"}, KeyKind::Letter},      // 0E
    {{u"458767", u"l", u"L"}, KeyKind::Letter},      // 0F
    {{u"458803", u"\u00F6", u"\u00D6"}, KeyKind::Other}, // 33 ö Ö
    {{u"458804", u"\u00E4", u"\u00C4"}, KeyKind::Other}, // 34 ä Ä
    {{u"458801", u"#", u"'"}, KeyKind::Other},       // 31
    // Row 5.
    {{u"458781", u"y", u"Y"}, KeyKind::Letter},      // 1D, where the US layout has z
    {{u"458779", u"x", u"X"}, KeyKind::Letter},      // 1B
    {{u"458758", u"c", u"C"}, KeyKind::Letter},      // 06
    {{u"458777", u"v", u"V"}, KeyKind::Letter},      // 19
    {{u"458757", u"b", u"B"}, KeyKind::Letter},      // 05
    {{u"458769", u"n", u"N"}, KeyKind::Letter},      // 11
    {{u"458768", u"m", u"M"}, KeyKind::Letter},      // 10
    {{u"458806", u",", u";"}, KeyKind::Other},       // 36
    {{u"458807", u".", u":"}, KeyKind::Other},       // 37
    {{u"458808", u"-", u"_"}, KeyKind::Other},       // 38
    // Bottom row: Space types a blank and nothing else.
    {{u"458796", u" ", {}}, KeyKind::Other},         // 2C
};

constexpr QStringView germanSpaceKeyCode = u"458796";

// Key codes that type no character in the table: the dead keys ^ and ´ on their own, and
// Shift with the # key, which is known only by its name "'".
constexpr QStringView typesNoCharacter[] = {u"458805", u"458798", u"S458801"};
constexpr QStringView shiftedHashKeyCode = u"S458801";

// Expected inputs other than the letters and digits, by key code. F1 to F12 are added by
// construction below. "Shift &  Ü" has two blanks after "&".
constexpr KeyCodeNames otherExpectedInputs[] = {
    {u"4294967323", {u"Escape"}},
    {u"458797", {u"\u00DF"}},
    {u"S458797", {u"?", u"Shift & ?", u"shift & ?"}},
    {u"S458805", {u"Shift & \u00B0", u"shift & \u00B0"}},
    {u"S458798", {u"`", u"Shift & `", u"shift & `"}},
    {u"4294967304", {u"Backspace", u"BackSpace", u"backspace"}},
    {u"4294967305", {u"auto", u"tab"}},
    {u"458799", {u"\u00FC"}},
    {u"S458799", {u"Shift &  \u00DC", u"shift &  \u00DC"}},
    {u"458800", {u"+"}},
    {u"4294967556", {u"CAPS LOCK"}},
    {u"458803", {u"\u00F6"}},
    {u"S458803", {u"\u00D6", u"Shift & \u00D6", u"shift & \u00D6"}},
    {u"458804", {u"\u00E4"}},
    {u"S458804", {u"\u00C4", u"Shift & \u00C4", u"shift & \u00C4"}},
    {u"458801", {u"#"}},
    {u"S458801", {u"'", u"apostrophe"}},
    {u"4294967309", {u"Enter", u"enter"}},
    {u"8589934850", {u"LeftShift"}},
    {u"458806", {u",", u"comma", u"Comma"}},
    {u"S458806", {u";", u"semicolon"}},
    {u"458807", {u"full stop", u"Full Stop"}},
    {u"S458807", {u":"}},
    {u"458808", {u"-"}},
    {u"S458808", {u"_", u"Shift & _", u"shift & _"}},
    {u"8589934851", {u"RightShift"}},
    {u"8589934848", {u"Control", u"Strg"}}, // left Control
    {u"8589934849", {u"control", u"strg"}}, // right Control
    {u"458796", {u"Space", u"space", u" "}},
    {u"4294968066", {u"LeftArrow"}},
    {u"4294968067", {u"RightArrow", u"rightarrow"}},
    {u"4294968065", {u"DownArrow"}},
    {u"4294968068", {u"UpArrow"}},
    {u"4294967423", {u"Delete", u"delete"}},
};

// "f1" to "f12" are added by construction below. Both "control" and "strg" are the left
// Control key; there is no "backslash".
constexpr KeyCodeNames lowerCaseKeyNames[] = {
    {u"4294968065", {u"downarrow"}},
    {u"4294967309", {u"enter"}},
    {u"4294968068", {u"uparrow"}},
    {u"458796", {u"space"}},
    {u"4294967323", {u"escape"}},
    {u"8589934850", {u"leftshift"}},
    {u"8589934851", {u"rightshift"}},
    {u"4294967304", {u"backspace"}},
    {u"4294968066", {u"leftarrow"}},
    {u"4294968067", {u"rightarrow"}},
    {u"4294967423", {u"delete"}},
    {u"8589934848", {u"control", u"strg"}},
    {u"4294967556", {u"caps lock", u"capslock"}},
    {u"S458806", {u"semicolon"}},
    {u"S458801", {u"apostrophe"}},
    {u"4294967305", {u"tab"}},
};

} // namespace

KeyCodeMappingGerman::KeyCodeMappingGerman(Literals)
{
    for (const GermanKey& key : germanKeys)
        if (key.kind != KeyKind::Other)
            addPrintableKey(characterToKeyCodeMap, key.key);
    addNames(characterToKeyCodeMap, otherExpectedInputs);
    addFunctionKeyNames(characterToKeyCodeMap, u"F");

    addNames(lowerCaseKeyNameToKeyCodeMap, lowerCaseKeyNames);
    addFunctionKeyNames(lowerCaseKeyNameToKeyCodeMap, u"f");

    // The ^ and ´ keys ("458805", "458798") are in no group.
    keyGroupToKeyCodesMap = keyGroups(
        toList({u"458782", u"458783", u"458784", u"458785", u"458786", u"458787", u"458788", u"458789", u"458790",
                u"458791", u"458797", u"4294967304"}),
        toList({u"4294967305", u"458772", u"458778", u"458760", u"458773", u"458775", u"458780", u"458776", u"458764",
                u"458770", u"458771", u"458799", u"458800"}),
        toList({u"4294967556", u"458756", u"458774", u"458759", u"458761", u"458762", u"458763", u"458765", u"458766",
                u"458767", u"458803", u"458804", u"4294967309"}),
        toList({u"8589934850", u"458781", u"458779", u"458758", u"458777", u"458757", u"458769", u"458768", u"458806",
                u"458807", u"458808", u"8589934851"}),
        {},
        toList({u"4294968065", u"4294968068", u"458796", u"4294968066", u"4294968067", u"8589934848", u"8589934849",
                u"8589934853", u"8589934852", u"8589934854", u"4294967423", u"458801"}));

    // Built before the name map, which copies its characters.
    for (const GermanKey& german : germanKeys) {
        const PrintableKey& key = german.key;
        keyCodeToGermanCharacterMap.insert(key.keyCode.toString(), key.unshifted.toString());
        if (!key.shifted.isNull())
            keyCodeToGermanCharacterMap.insert(shiftedCode(key.keyCode), key.shifted.toString());
    }
    for (QStringView code : typesNoCharacter)
        keyCodeToGermanCharacterMap.remove(code.toString());

    keyCodeToKeyNameMap = specialKeyNames();
    for (auto it = keyCodeToGermanCharacterMap.cbegin(); it != keyCodeToGermanCharacterMap.cend(); ++it)
        if (it.key() != germanSpaceKeyCode)
            keyCodeToKeyNameMap.insert(it.key(), it.value());
    keyCodeToKeyNameMap.insert(shiftedHashKeyCode.toString(), QStringLiteral("'"));
    keyCodeToKeyNameMap.insert(germanSpaceKeyCode.toString(), QStringLiteral("space"));
    keyCodeToKeyNameMap.insert(shiftedCode(germanSpaceKeyCode), QStringLiteral("space"));

    // Caps Lock, a to l, ö, ä, Enter.
    homeRowKeyCodeList = toList({u"4294967556", u"458756", u"458774", u"458759", u"458761", u"458762", u"458763",
                                 u"458765", u"458766", u"458767", u"458803", u"458804", u"4294967309"});
}

const KeyCodeMappingGerman& KeyCodeMappingGerman::builtTables()
{
    static const KeyCodeMappingGerman tables{Literals{}};
    return tables;
}

// Shares the tables built once; see KeyCodeMapping.
KeyCodeMappingGerman::KeyCodeMappingGerman() : KeyCodeMappingGerman(builtTables()) {}
