/*
 * Pins the German key tables against literal codes: entry counts, sample entries, absent entries
 * and list order. A code is a decimal string, with "S" in front when Shift is held. Printable keys
 * use 0x70000 plus a keyboard usage id, so 458781 is 0x7001D, while keys such as Tab and Control
 * keep large logical ids such as 4294967305. The tests read the public members of a freshly built
 * KeyCodeMappingGerman, and the last test changes one instance to show that the next starts
 * unchanged.
 */
#include "core/util/kecode_mapping_german.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodeMappingGermanTest, EveryTableHasItsEntryCount)
{
    const KeyCodeMappingGerman t;
    EXPECT_EQ(t.characterToKeyCodeMap.size(), 217);
    EXPECT_EQ(t.lowerCaseKeyNameToKeyCodeMap.size(), 30);
    EXPECT_EQ(t.keyGroupToKeyCodesMap.size(), 7);
    EXPECT_EQ(t.keyCodeToKeyNameMap.size(), 132);
    EXPECT_EQ(t.homeRowKeyCodeList.size(), 13);
    EXPECT_EQ(t.keyCodeToGermanCharacterMap.size(), 92);

    // The first six groups add up to 1 + 12 + 12 + 13 + 13 + 12 = 63 keys, and the whole keyboard
    // has 12 more, 75. The names are lookup keys, so the "12" in them stays even where a row holds
    // 13.
    const std::pair<const char *, qsizetype> groups[] = {
        {"Escape", 1},          {"12 keys out of (12 function keys and/or delete key)", 12},
        {"12 keys in row2", 12}, {"12 keys in row3", 13},
        {"12 keys in row4", 13}, {"12 keys in row5", 12},
        {"All the keys on the keyboard", 75},
    };
    for (const auto& [group, size] : groups)
        EXPECT_EQ(t.keyGroupToKeyCodesMap.value(QString::fromUtf8(group)).size(), size) << group;
}

TEST(KeyCodeMappingGermanTest, CharacterToKeyCodeEntries)
{
    const KeyCodeMappingGerman t;
    // Lookups are exact, so letter case can pick a different key: "Control" is 8589934848 but
    // "control" is 8589934849.
    const std::pair<QString, QString> cases[] = {
        // y and z change places against the US layout.
        {"y", "458781"}, {"Y", "S458781"}, {"Shift & Y", "S458781"}, {"shift & Y", "S458781"},
        {"z", "458780"}, {"Z", "S458780"}, {"Shift & Z", "S458780"}, {"shift & Z", "S458780"},
        {"1", "458782"}, {"!", "S458782"}, {"Shift & !", "S458782"}, {"\"", "S458783"},
        {"shift & \"", "S458783"}, {"\u00A7", "S458784"}, {"/", "S458788"}, {"=", "S458791"},
        {"\u00DF", "458797"}, {"?", "S458797"}, {"Shift & \u00B0", "S458805"}, {"`", "S458798"},
        {"shift & `", "S458798"}, {"\u00FC", "458799"}, {"Shift &  \u00DC", "S458799"},
        {"shift &  \u00DC", "S458799"}, {"+", "458800"}, {"\u00F6", "458803"}, {"\u00D6", "S458803"},
        {"\u00E4", "458804"}, {"Shift & \u00C4", "S458804"}, {"#", "458801"}, {"'", "S458801"},
        {"apostrophe", "S458801"}, {",", "458806"}, {"Comma", "458806"}, {";", "S458806"},
        {"semicolon", "S458806"}, {"full stop", "458807"}, {":", "S458807"}, {"-", "458808"}, {"_", "S458808"},
        {"Space", "458796"}, {"space", "458796"}, {" ", "458796"},
        {"Control", "8589934848"}, {"Strg", "8589934848"}, {"control", "8589934849"}, {"strg", "8589934849"},
        {"tab", "4294967305"}, {"auto", "4294967305"}, {"F3", "4294969347"}, {"Escape", "4294967323"},
        {"BackSpace", "4294967304"}, {"CAPS LOCK", "4294967556"}, {"LeftShift", "8589934850"},
        {"rightarrow", "4294968067"}, {"Delete", "4294967423"},
    };
    for (const auto& [input, code] : cases)
        EXPECT_EQ(t.characterToKeyCodeMap.value(input), code) << qPrintable(input);

    // Only with two blanks after "&"; and no entry for these characters on their own.
    for (const char* absent : {"Shift & \u00DC", "shift & \u00DC", ".", "\u00DC", "*", "\u00B0", "Tab", "\u00B4", "^"})
        EXPECT_FALSE(t.characterToKeyCodeMap.contains(QString::fromUtf8(absent))) << absent;
}

// Here "control" and "strg" give 8589934848, whereas the same words in characterToKeyCodeMap give
// 8589934849. The result for a lower-case word therefore depends on which table is asked first.
TEST(KeyCodeMappingGermanTest, LowerCaseKeyNames)
{
    const KeyCodeMappingGerman t;
    const std::pair<QString, QString> cases[] = {
        {"control", "8589934848"}, {"strg", "8589934848"}, {"space", "458796"}, {"semicolon", "S458806"},
        {"apostrophe", "S458801"}, {"tab", "4294967305"},  {"capslock", "4294967556"}, {"f12", "4294969356"},
        {"downarrow", "4294968065"},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(t.lowerCaseKeyNameToKeyCodeMap.value(name), code) << qPrintable(name);
    EXPECT_FALSE(t.lowerCaseKeyNameToKeyCodeMap.contains("backslash"));
}

TEST(KeyCodeMappingGermanTest, KeyNamesAndCharacters)
{
    const KeyCodeMappingGerman t;
    // The space bar has one name with and without Shift, but a printable key has two: 458801 is
    // "#" and S458801 is "'".
    const std::pair<QString, QString> names[] = {
        {"458796", "space"}, {"S458796", "space"}, {"S458801", "'"}, {"458801", "#"}, {"S458799", "\u00DC"},
        {"458781", "y"},     {"S458780", "Z"},     {"S458805", "\u00B0"}, {"S458798", "`"}, {"S458800", "*"},
        {"458807", "."},     {"S458783", "\""},    {"8589934849", "control"}, {"S4294967305", "TAB"},
        {"4294969348", "F4"}, {"8589934853", "right alt"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(t.keyCodeToKeyNameMap.value(code), name) << qPrintable(code);
    // 458805 and 458798 are named only in their shifted form. 32 and 96 are logical ids; this
    // table holds the space bar as 458796.
    for (const char* absent : {"C97", "458805", "458798", "32", "96"})
        EXPECT_FALSE(t.keyCodeToKeyNameMap.contains(absent)) << absent;

    const std::pair<QString, QString> characters[] = {
        {"458796", " "}, {"458780", "z"}, {"458781", "y"}, {"S458783", "\""}, {"S458784", "\u00A7"},
        {"S458805", "\u00B0"}, {"S458798", "`"}, {"458797", "\u00DF"}, {"S458800", "*"}, {"458801", "#"},
        {"S458806", ";"}, {"S458807", ":"}, {"S458808", "_"}, {"S458804", "\u00C4"},
    };
    for (const auto& [code, character] : characters)
        EXPECT_EQ(t.keyCodeToGermanCharacterMap.value(code), character) << qPrintable(code);
    // S458801 and S458796 do have names in keyCodeToKeyNameMap, so the two tables do not cover the
    // same codes.
    for (const char* absent : {"458805", "458798", "S458801", "S458796"})
        EXPECT_FALSE(t.keyCodeToGermanCharacterMap.contains(absent)) << absent;
}

TEST(KeyCodeMappingGermanTest, PrintableKeysAreKeyboardPageUsages)
{
    const KeyCodeMappingGerman t;
    for (auto it = t.keyCodeToGermanCharacterMap.cbegin(); it != t.keyCodeToGermanCharacterMap.cend(); ++it) {
        const QString code = it.key().startsWith(u'S') ? it.key().mid(1) : it.key();
        bool ok = false;
        // The parse also rejects the large logical ids: 4294967305 does not fit in 32 bits, so ok
        // becomes false.
        const uint usage = code.toUInt(&ok);
        // S458783 passes as 458783 = 0x7001F, with 7 in the upper half and 0x1F below 0x100. A
        // plain 97 would fail because its upper half is 0.
        EXPECT_TRUE(ok && (usage >> 16) == 7 && (usage & 0xFFFF) < 0x100) << qPrintable(it.key());
    }
}

TEST(KeyCodeMappingGermanTest, ListsKeepTheirOrder)
{
    const KeyCodeMappingGerman t;
    EXPECT_EQ(t.homeRowKeyCodeList, (QStringList{"4294967556", "458756", "458774", "458759", "458761", "458762",
                                                 "458763", "458765", "458766", "458767", "458803", "458804",
                                                 "4294967309"}));
    // The row runs from left Shift to right Shift, and its first letter key is 458781, the German
    // y.
    EXPECT_EQ(t.keyGroupToKeyCodesMap.value(QStringLiteral("12 keys in row5")),
              (QStringList{"8589934850", "458781", "458779", "458758", "458777", "458757", "458769", "458768",
                           "458806", "458807", "458808", "8589934851"}));
    const QStringList all = t.keyGroupToKeyCodesMap.value(QStringLiteral("All the keys on the keyboard"));
    // Index 13 follows Escape and the 12 function keys, so row 2 begins with 458782, the key for
    // "1".
    EXPECT_EQ(all.mid(13, 2), (QStringList{"458782", "458783"}));
    EXPECT_EQ(all.mid(63), (QStringList{"4294968065", "4294968068", "458796", "4294968066", "4294968067",
                                        "8589934848", "8589934849", "8589934853", "8589934852", "8589934854",
                                        "4294967423", "458801"}));
    EXPECT_FALSE(all.contains("458805"));
    EXPECT_FALSE(all.contains("458798"));
}

TEST(KeyCodeMappingGermanTest, ChangesStayInTheirOwnInstance)
{
    {
        KeyCodeMappingGerman first;
        // operator[] returns a reference into the map, so the append changes the list held by
        // first and not a copy.
        first.keyGroupToKeyCodesMap[QStringLiteral("12 keys in row2")].append(QStringLiteral("458801"));
        first.homeRowKeyCodeList.append(QStringLiteral("4294967423"));
        first.keyCodeToGermanCharacterMap.insert(QStringLiteral("S458801"), QStringLiteral("'"));
    }
    // first is already destroyed here, so a change that had leaked into shared table data would
    // show up as 13 keys in row 2 instead of 12.
    const KeyCodeMappingGerman next;
    EXPECT_EQ(next.keyGroupToKeyCodesMap.value(QStringLiteral("12 keys in row2")).size(), 12);
    EXPECT_EQ(next.homeRowKeyCodeList.size(), 13);
    EXPECT_FALSE(next.keyCodeToGermanCharacterMap.contains("S458801"));
}

} // namespace
