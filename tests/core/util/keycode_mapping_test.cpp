/*
 * Pins the key tables used for English and InScript courses, and the few that do not depend on the
 * script, against literal codes. Forward tables lead from a character or key name to a code,
 * reverse tables from a code to a name, character or symbol, and the lists and groups fix the
 * order of keys. A code is a decimal logical id, with "S" in front for Shift or "C" for Control.
 * The language passed to the constructor decides whether the backquote key has a name. The last
 * test changes one instance and checks others built during and after its lifetime.
 */
#include "core/util/keycode_mapping.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>

namespace {

// The two Control keys have constants because only letter case separates them in the exact tables:
// "Control" is the left key and "control" the right one.
const QString rightControl = QStringLiteral("8589934849");
const QString leftControl = QStringLiteral("8589934848");

TEST(KeyCodeMappingTest, EveryTableHasItsEntryCount)
{
    const KeyCodeMapping t(QStringLiteral("EN"));
    const std::pair<const char *, qsizetype> sizes[] = {
        {"characterToKeyCodeMap", t.characterToKeyCodeMap.size()},
        {"keyNameToKeyCodeMap", t.keyNameToKeyCodeMap.size()},
        {"lowerCaseKeyNameToKeyCodeMap", t.lowerCaseKeyNameToKeyCodeMap.size()},
        {"controlArrowKeyCodeMap", t.controlArrowKeyCodeMap.size()},
        {"keyGroupToKeyCodesMap", t.keyGroupToKeyCodesMap.size()},
        {"inscriptKeyGroupToKeyCodesMap", t.inscriptKeyGroupToKeyCodesMap.size()},
        {"keyGroupToRowNumberMap", t.keyGroupToRowNumberMap.size()},
        {"keyCodeToKeyNameMap", t.keyCodeToKeyNameMap.size()},
        {"homeRowKeyCodeList", t.homeRowKeyCodeList.size()},
        {"keyCodeToInscriptCharacterMap", t.keyCodeToInscriptCharacterMap.size()},
        {"keyCodeToEnglishCharacterMap", t.keyCodeToEnglishCharacterMap.size()},
        {"punctuationToEnglishNameMap", t.punctuationToEnglishNameMap.size()},
        {"punctuationToGermanNameMap", t.punctuationToGermanNameMap.size()},
        {"keyCodeToKeySymbolMap", t.keyCodeToKeySymbolMap.size()},
        {"doublePressKeyCodeList", t.doublePressKeyCodeList.size()},
        {"combiningSignList", t.combiningSignList.size()},
    };
    // These numbers pair with the entries of sizes by position, and the loop runs to the length of
    // sizes. A new table needs an entry at the same place in both arrays.
    const qsizetype expected[] = {436, 41, 30, 2, 7, 7, 5, 134, 13, 89, 95, 30, 30, 31, 6, 17};
    for (size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(sizes[i].second, expected[i]) << sizes[i].first;

    // The name map has the same keys in every course; only the backquote values differ.
    EXPECT_EQ(KeyCodeMapping(QStringLiteral("MR")).keyCodeToKeyNameMap.size(), 134);
}

TEST(KeyCodeMappingTest, GroupsHoldTheirKeysInOrder)
{
    const KeyCodeMapping t(QStringLiteral("EN"));
    // The English groups add up to 1 + 12 + 14 + 13 + 13 + 12 = 65 keys and the InScript ones to
    // 62. Each full list has 12 more, giving 77 and 74. Rows 2, 3 and 5 are one key shorter in
    // InScript.
    const struct {
        const char* group;
        qsizetype english;
        qsizetype inscript;
    } cases[] = {
        {"Escape", 1, 1},
        {"12 keys out of (12 function keys and/or delete key)", 12, 12},
        {"12 keys in row2", 14, 13},
        {"12 keys in row3", 13, 12},
        {"12 keys in row4", 13, 13},
        {"12 keys in row5", 12, 11},
        {"All the keys on the keyboard", 77, 74},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.keyGroupToKeyCodesMap.value(QString::fromUtf8(c.group)).size(), c.english) << c.group;
        EXPECT_EQ(t.inscriptKeyGroupToKeyCodesMap.value(QString::fromUtf8(c.group)).size(), c.inscript) << c.group;
    }

    EXPECT_EQ(t.keyGroupToKeyCodesMap.value(QStringLiteral("12 keys in row3")),
              (QStringList{"4294967305", "113", "119", "101", "114", "116", "121", "117", "105", "111", "112", "91",
                           "93"}));
    // The InScript row starts at "1" because it has no backquote key; first() needs a list that is
    // not empty.
    EXPECT_EQ(t.inscriptKeyGroupToKeyCodesMap.value(QStringLiteral("12 keys in row2")).first(), "49");
    EXPECT_FALSE(t.inscriptKeyGroupToKeyCodesMap.value(QStringLiteral("12 keys in row5")).contains("122"));
    // Despite the group's name, Delete is not in it; that key appears only in the tail of the full
    // list.
    EXPECT_EQ(t.keyGroupToKeyCodesMap.value(QStringLiteral("12 keys out of (12 function keys and/or delete key)")),
              (QStringList{"4294969345", "4294969346", "4294969347", "4294969348", "4294969349", "4294969350",
                           "4294969351", "4294969352", "4294969353", "4294969354", "4294969355", "4294969356"}));

    // All keys: the six groups in order ("93" moved from row 3 to the very end), then the tail.
    const QStringList all = t.keyGroupToKeyCodesMap.value(QStringLiteral("All the keys on the keyboard"));
    EXPECT_EQ(all.mid(0, 2), (QStringList{"4294967323", "4294969345"}));
    EXPECT_EQ(all.at(13), "96");
    // Row 3 starts at 1 + 12 + 14 = 27 and has 12 keys here without "93", so it ends at index 38
    // with "91". Caps Lock then opens row 4 at 39.
    EXPECT_EQ(all.mid(38, 2), (QStringList{"91", "4294967556"}));
    // The groups fill 65 - 1 = 64 places because "93" has left row 3, so the tail of 13 keys
    // starts at index 64.
    EXPECT_EQ(all.mid(64), (QStringList{"4294968065", "4294968068", "32", "4294968066", "4294968067", leftControl,
                                        rightControl, "8589934853", "8589934852", "8589934854", "4294967423", "92",
                                        "93"}));
    EXPECT_EQ(all.count("93"), 1);
    const QStringList inscriptAll =
        t.inscriptKeyGroupToKeyCodesMap.value(QStringLiteral("All the keys on the keyboard"));
    // With no "93" in the InScript list, nothing follows the backslash key.
    EXPECT_EQ(inscriptAll.last(), "92");
    EXPECT_FALSE(inscriptAll.contains("93"));
    EXPECT_FALSE(inscriptAll.contains("96"));

    EXPECT_EQ(t.keyGroupToRowNumberMap.value(QStringLiteral("12 keys out of (12 function keys and/or delete key)")), 1);
    EXPECT_EQ(t.keyGroupToRowNumberMap.value(QStringLiteral("12 keys in row5")), 5);
    // Only the five rows have a number. The check uses contains() because value() would return a
    // default number for a missing group instead of showing that it is missing.
    EXPECT_FALSE(t.keyGroupToRowNumberMap.contains(QStringLiteral("Escape")));
    EXPECT_FALSE(t.keyGroupToRowNumberMap.contains(QStringLiteral("All the keys on the keyboard")));
}

TEST(KeyCodeMappingTest, CharacterToKeyCodeEntries)
{
    const KeyCodeMapping t(QStringLiteral("EN"));
    const std::pair<QString, QString> cases[] = {
        // US characters.
        {"a", "97"}, {"A", "S97"}, {"Shift & A", "S97"}, {"shift & A", "S97"},
        {"'", "34"}, {"\"", "S34"}, {"Shift & \"", "S34"}, {"shift & \"", "S34"},
        {"?", "S47"}, {"Shift & ?", "S47"}, {"`", "96"}, {"Shift & ~", "S96"}, {"shift & ~", "S96"},
        {"\\", "92"}, {"|", "S92"}, {"0", "48"}, {")", "S48"}, {"=", "61"}, {"+", "S61"},
        // InScript characters, signs and names.
        {"विसर्ग", "45"}, {"shift & विसर्ग", "S45"}, {"\u0903", "S45"},
        {"बडी ई", "114"}, {"Shift & बडी ई", "S114"}, {"ई", "S114"},
        {"ऑ की मात्रा", "S92"}, {"ऑ ची मात्रा", "S92"}, {"\u0949", "92"}, {"ओ की मात्रा", "97"},
        {"ट", "34"}, {"एकेरी अवतरण चिन्ह", "34"}, {"apostrophe", "34"}, {"ठ", "S34"},
        {"\u094D\u0930", "S51"}, {"shift & \u094D\u0930", "S51"}, {"Shift & ऍ", "S49"}, {"ऒ", "S96"},
        {"१", "49"}, {"०", "48"}, {"shift & ऱ पुऱ्यातला", "S106"}, {"।", "S46"}, {"Shift & य", "S47"},
        {"\u0901", "S120"}, {"\u0946", "122"}, {"कॉमा", "44"},
        // Key names.
        {"auto", "4294967305"}, {"Control", leftControl}, {"control", rightControl}, {"Space", "32"},
        {" ", "32"}, {"F1", "4294969345"}, {"F12", "4294969356"}, {"back slash", "92"}, {"CAPS LOCK", "4294967556"},
        {"LeftShift", "8589934850"}, {"rightarrow", "4294968067"}, {"delete", "4294967423"},
    };
    for (const auto& [input, code] : cases)
        EXPECT_EQ(t.characterToKeyCodeMap.value(input), code) << qPrintable(input);

    // Spelling must match exactly: a letter after "Shift & " is a capital, and outer blanks are
    // not trimmed by the table. "~" is known only with its Shift prefix, and "Tab" and "tab" are
    // found in the key name table instead.
    for (const char* absent : {"~", "Tab", "tab", "Shift & a", "Space ", "S97"})
        EXPECT_FALSE(t.characterToKeyCodeMap.contains(QString::fromUtf8(absent))) << absent;
}

TEST(KeyCodeMappingTest, KeyNameAndLowerCaseMaps)
{
    const KeyCodeMapping t(QStringLiteral("EN"));
    // This table holds several spellings of one key side by side, such as "tab", "Tab" and "auto",
    // because its lookups are case-sensitive too.
    const std::pair<QString, QString> names[] = {
        {"Escape", "4294967323"}, {"F6", "4294969350"}, {"tab", "4294967305"}, {"Tab", "4294967305"},
        {"auto", "4294967305"}, {"caps lock", "4294967556"}, {"BackSlash", "92"}, {"Left Shift", "8589934850"},
        {"Right Shift", "8589934851"}, {"Control", leftControl}, {"control", rightControl}, {"space", "32"},
        {"UpArrow", "4294968068"}, {"BackSpace", "4294967304"},
    };
    for (const auto& [name, code] : names)
        EXPECT_EQ(t.keyNameToKeyCodeMap.value(name), code) << qPrintable(name);

    // Letter case is lost here, so "control" can name only one key, the left one. The punctuation
    // names give unshifted codes: "semicolon" is 59, not S59.
    const std::pair<QString, QString> lowerCase[] = {
        {"control", leftControl}, {"tab", "4294967305"}, {"capslock", "4294967556"}, {"caps lock", "4294967556"},
        {"backslash", "92"},       {"apostrophe", "34"},  {"semicolon", "59"},        {"f10", "4294969354"},
        {"space", "32"},           {"escape", "4294967323"},
    };
    for (const auto& [name, code] : lowerCase)
        EXPECT_EQ(t.lowerCaseKeyNameToKeyCodeMap.value(name), code) << qPrintable(name);

    // The whole map is compared, so an extra entry fails as well. "C" before the arrow's id, as in
    // C4294968067, marks the arrow pressed with Control.
    EXPECT_EQ(t.controlArrowKeyCodeMap,
              (QHash<QString, QString>{{"RightArrow", "C4294968067"}, {"LeftArrow", "C4294968066"}}));
}

TEST(KeyCodeMappingTest, OnlyTheControlArrowMapHoldsControlCodes)
{
    const KeyCodeMapping t(QStringLiteral("EN"));
    // Testing the first character is enough because a code is digits with at most a prefix. Codes
    // are the values of the forward maps but the keys of the reverse maps, hence values() and
    // keys() below.
    const auto hasControlCode = [](const QStringList& codes) {
        return std::any_of(codes.begin(), codes.end(), [](const QString& c) { return c.startsWith(u'C'); });
    };
    EXPECT_FALSE(hasControlCode(t.characterToKeyCodeMap.values()));
    EXPECT_FALSE(hasControlCode(t.keyNameToKeyCodeMap.values()));
    EXPECT_FALSE(hasControlCode(t.lowerCaseKeyNameToKeyCodeMap.values()));
    EXPECT_FALSE(hasControlCode(t.keyCodeToKeyNameMap.keys()));
    EXPECT_FALSE(hasControlCode(t.keyCodeToEnglishCharacterMap.keys()));
    EXPECT_FALSE(hasControlCode(t.keyCodeToInscriptCharacterMap.keys()));
    EXPECT_FALSE(hasControlCode(t.keyCodeToKeySymbolMap.keys()));
}

TEST(KeyCodeMappingTest, BackquoteKeyIsNamedOnlyInEnglishCourses)
{
    const QString backquote = QStringLiteral("`");
    // Any code that starts with "EN" counts as English, whatever its letter case and whatever
    // follows it.
    for (const char* language : {"EN", "EN_MR", "en_hi", "En", "EN_KN"}) {
        const KeyCodeMapping t{QString::fromUtf8(language)};
        EXPECT_EQ(t.keyCodeToKeyNameMap.value("96"), backquote) << language;
        EXPECT_EQ(t.keyCodeToKeyNameMap.value("S96"), QStringLiteral("~")) << language;
    }
    for (const char* language : {"MR", "HI", "DE", ""}) {
        const KeyCodeMapping t{QString::fromUtf8(language)};
        for (const char* code : {"96", "S96"}) {
            // The entry must exist without a name. value() also returns an empty optional for a
            // key that is missing, so only contains() can tell the two states apart.
            EXPECT_TRUE(t.keyCodeToKeyNameMap.contains(code)) << language << " " << code;
            EXPECT_EQ(t.keyCodeToKeyNameMap.value(code), std::nullopt) << language << " " << code;
        }
    }
    // A later instance follows the language it is made with, whatever came before.
    EXPECT_EQ(KeyCodeMapping(QStringLiteral("EN_MR")).keyCodeToKeyNameMap.value("96"), backquote);
}

TEST(KeyCodeMappingTest, KeyNames)
{
    const KeyCodeMapping t(QStringLiteral("MR"));
    // Shift changes the name of a printable key, as 49 is "1" and S49 is "!", but keys such as
    // Tab, Enter and the arrows keep one name. Both Control keys are called "control".
    const std::pair<QString, QString> cases[] = {
        {"49", "1"},         {"S49", "!"},         {"113", "q"},          {"S113", "Q"},
        {"92", "\\"},        {"S92", "|"},         {"34", "'"},           {"S34", "\""},
        {"32", "space"},     {"S32", "space"},     {"4294967323", "Escape"}, {"4294969345", "F1"},
        {"4294969356", "F12"}, {"4294967304", "Backspace"}, {"4294967305", "TAB"}, {"S4294967305", "TAB"},
        {"4294967556", "CAPS LOCK"}, {"S4294967309", "enter"}, {"S8589934850", "Left Shift"},
        {"8589934851", "Right Shift"}, {"S8589934848", "control"}, {rightControl, "control"},
        {"S4294968066", "Left Arrow"}, {"4294968068", "Up Arrow"}, {"4294968065", "Down Arrow"},
        {"S4294968067", "Right Arrow"}, {"4294967423", "Delete"}, {"8589934852", "left alt"},
        {"8589934853", "right alt"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(t.keyCodeToKeyNameMap.value(code), name) << qPrintable(code);
    // Escape and Delete have a name only without Shift. 8589934854 is part of the full keyboard
    // list but has no name here.
    for (const char* absent : {"C97", "S4294967323", "S4294967423", "8589934854"})
        EXPECT_FALSE(t.keyCodeToKeyNameMap.contains(absent)) << absent;
}

TEST(KeyCodeMappingTest, CharacterTables)
{
    const KeyCodeMapping t(QStringLiteral("EN"));
    const std::pair<QString, QString> english[] = {
        {"96", "`"}, {"S96", "~"}, {"34", "'"}, {"S34", "\""}, {"92", "\\"}, {"S92", "|"},
        {"32", " "}, {"122", "z"}, {"S59", ":"}, {"S44", "<"}, {"S50", "@"},
    };
    for (const auto& [code, character] : english)
        EXPECT_EQ(t.keyCodeToEnglishCharacterMap.value(code), character) << qPrintable(code);
    // The name table does have an entry for S32, so a shifted space has a name but no character.
    EXPECT_FALSE(t.keyCodeToEnglishCharacterMap.contains("S32"));

    const std::pair<QString, QString> inscript[] = {
        {"S96", "ऒ"},      {"49", "१"},           {"S50", "\u0945"}, {"S51", "\u094D\u0930"}, {"S57", "("},
        {"45", "-"},       {"S45", "\u0903"},     {"61", "\u0943"},  {"113", "\u094C"},       {"92", "\u0949"},
        {"S92", "ऑ"},      {"S93", "ञ"},          {"100", "\u094D"}, {"S106", "ऱ"},           {"34", "ट"},
        {"S120", "\u0901"}, {"44", ","},          {"S46", "।"},      {"47", "य"},             {"32", " "},
    };
    for (const auto& [code, character] : inscript)
        EXPECT_EQ(t.keyCodeToInscriptCharacterMap.value(code), character) << qPrintable(code);
    // This table is not the inverse of characterToKeyCodeMap, which leads to S49 and S47 for
    // "Shift & ऍ" and "Shift & य". A key may also have just one form here: S96 and S93 exist while
    // 96 and 93 do not.
    for (const char* absent : {"96", "S49", "93", "S118", "S98", "S47"})
        EXPECT_FALSE(t.keyCodeToInscriptCharacterMap.contains(absent)) << absent;
}

TEST(KeyCodeMappingTest, PunctuationNamesAndKeySymbols)
{
    const KeyCodeMapping t(QStringLiteral("EN"));
    const struct {
        QString character;
        QString english;
        QString german;
    } punctuation[] = {
        {";", "semicolon", "Strichpunkt"}, {"\"", "quote", "Anführungszeichen"}, {"`", "backtick", "Gravis"},
        {"\\", "backslash", "umgekehrter Schrägstrich"}, {">", "greater than", "größer als"},
        {"~", "tilde", "Tilde"},
    };
    for (const auto& p : punctuation) {
        EXPECT_EQ(t.punctuationToEnglishNameMap.value(p.character), p.english);
        EXPECT_EQ(t.punctuationToGermanNameMap.value(p.character), p.german);
    }
    // The keys are compared as sets because the order within the two maps does not matter. A
    // character added to one language must be added to the other.
    const QStringList englishKeys = t.punctuationToEnglishNameMap.keys();
    EXPECT_EQ(QSet<QString>(englishKeys.begin(), englishKeys.end()),
              QSet<QString>(t.punctuationToGermanNameMap.keyBegin(), t.punctuationToGermanNameMap.keyEnd()));

    const std::pair<QString, QString> symbols[] = {
        {"4294969345", "\u00A3"}, {"4294969350", "\u00A9"}, {"4294969352", "\u00D1"}, {"4294969356", "\u00B5"},
        {rightControl, "\u00A1"}, {leftControl, "\u00A1"},  {"8589934852", "\u00A2"}, {"8589934850", "\u00CC"},
        {"8589934851", "\u00CB"}, {"4294967305", "\u00BF"}, {"32", " "},               {"8589934854", "\u00B6"},
        {"4294968067", "\u00C6"},
    };
    for (const auto& [code, glyph] : symbols)
        EXPECT_EQ(t.keyCodeToKeySymbolMap.value(code), glyph) << qPrintable(code);
    // The backslash key is present with the empty glyph, so its picture is empty, not its name.
    ASSERT_TRUE(t.keyCodeToKeySymbolMap.contains("92"));
    // A missing key would yield a null string, which Qt treats as equal to an empty one, so this
    // check means something only after the assertion above.
    EXPECT_EQ(t.keyCodeToKeySymbolMap.value("92"), QString(""));
    EXPECT_FALSE(t.keyCodeToKeySymbolMap.contains("S32"));
}

TEST(KeyCodeMappingTest, ListsKeepTheirOrder)
{
    const KeyCodeMapping t(QStringLiteral("HI"));
    EXPECT_EQ(t.homeRowKeyCodeList, (QStringList{"4294967556", "97", "115", "100", "102", "103", "104", "106", "107",
                                                 "108", "59", "34", "4294967309"}));
    // These are F4 and F8 to F12: F1 is 4294969345, so 4294969348 is F4 and 4294969352 is F8.
    EXPECT_EQ(t.doublePressKeyCodeList,
              (QStringList{"4294969348", "4294969352", "4294969353", "4294969354", "4294969355", "4294969356"}));
    // The last entry is a pair of code points, so members must be compared as whole strings and
    // not character by character.
    EXPECT_EQ(t.combiningSignList,
              (QStringList{"\u0903", "\u094B", "\u093E", "\u093F", "\u0941", "\u094C", "\u0940", "\u0947", "\u093C",
                           "\u0948", "\u0942", "\u094D", "\u0902", "\u0949", "\u0901", "\u0945", "\u094D\u0930"}));
    // Both signs are known to characterToKeyCodeMap or the InScript character table, yet they are
    // not in this list.
    EXPECT_FALSE(t.combiningSignList.contains("\u0943"));
    EXPECT_FALSE(t.combiningSignList.contains("\u0946"));
}

// Tables are shared between instances; a reader's change must stay in its own instance.
TEST(KeyCodeMappingTest, ChangesStayInTheirOwnInstance)
{
    const QString row4 = QStringLiteral("12 keys in row4");
    {
        KeyCodeMapping first(QStringLiteral("EN"));
        first.homeRowKeyCodeList.append(QStringLiteral("4294967423"));
        first.keyGroupToKeyCodesMap[row4].append(QStringLiteral("92"));
        // value() returns a list of its own, so appending to taken must leave the row inside first
        // at 13 keys, as checked below.
        QStringList taken = first.inscriptKeyGroupToKeyCodesMap.value(row4);
        taken.append(QStringLiteral("4294967423"));
        first.characterToKeyCodeMap.insert(QStringLiteral("~"), QStringLiteral("S96"));
        first.keyCodeToKeyNameMap.insert(QStringLiteral("96"), std::nullopt);
        first.combiningSignList.append(QStringLiteral("\u0943"));

        EXPECT_EQ(first.homeRowKeyCodeList.size(), 14);
        EXPECT_EQ(first.keyGroupToKeyCodesMap.value(row4).last(), "92");
        EXPECT_EQ(first.inscriptKeyGroupToKeyCodesMap.value(row4).size(), 13);

        // This instance is built while the changed one is still alive, which covers shared data
        // that would be reset only when its last user goes.
        const KeyCodeMapping meanwhile(QStringLiteral("EN"));
        EXPECT_EQ(meanwhile.homeRowKeyCodeList.size(), 13);
    }
    const KeyCodeMapping next(QStringLiteral("EN"));
    EXPECT_EQ(next.homeRowKeyCodeList.size(), 13);
    EXPECT_FALSE(next.homeRowKeyCodeList.contains("4294967423"));
    EXPECT_EQ(next.keyGroupToKeyCodesMap.value(row4).size(), 13);
    // Enter is still the last key of the row, so the "92" appended above did not reach this
    // instance.
    EXPECT_EQ(next.keyGroupToKeyCodesMap.value(row4).last(), "4294967309");
    EXPECT_EQ(next.inscriptKeyGroupToKeyCodesMap.value(row4).size(), 13);
    EXPECT_FALSE(next.characterToKeyCodeMap.contains("~"));
    EXPECT_EQ(next.keyCodeToKeyNameMap.value("96"), QStringLiteral("`"));
    EXPECT_EQ(next.combiningSignList.size(), 17);
}

} // namespace
