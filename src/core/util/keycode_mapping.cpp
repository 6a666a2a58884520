/*
 * Turns constant key data for the US and InScript layouts into Qt hashes and lists that lead from
 * expected inputs to key codes and from key codes to characters, names, groups and glyphs. The
 * helpers in keycode_tables expand compact rows into entries, and the Literals constructor runs
 * them over the data in an order that matters, because some steps check or copy what earlier steps
 * entered. builtTables keeps two finished sets, which differ only in the names of the backquote
 * key. The public constructors choose a set by course language and copy it, so making an instance
 * does not repeat the filling.
 */
#include "core/util/keycode_mapping.h"

#include "core/resource/audios.h"

#include "core/platform/key_event.h"

#include <utility>

using namespace keycode_tables;

namespace {

// The 47 printable keys of the US layout: the code is the code point of what the key types
// without Shift. The apostrophe key is "34" (the double quotation mark), not "39".
constexpr PrintableKey usPrintableKeys[] = {
    {u"96", u"`", u"~"}, {u"49", u"1", u"!"}, {u"50", u"2", u"@"}, {u"51", u"3", u"#"}, {u"52", u"4", u"$"},
    {u"53", u"5", u"%"}, {u"54", u"6", u"^"}, {u"55", u"7", u"&"}, {u"56", u"8", u"*"}, {u"57", u"9", u"("},
    {u"48", u"0", u")"}, {u"45", u"-", u"_"}, {u"61", u"=", u"+"},
    {u"113", u"q", u"Q"}, {u"119", u"w", u"W"}, {u"101", u"e", u"E"}, {u"114", u"r", u"R"}, {u"116", u"t", u"T"},
    {u"121", u"y", u"Y"}, {u"117", u"u", u"U"}, {u"105", u"i", u"I"}, {u"111", u"o", u"O"}, {u"112", u"p", u"P"},
    {u"91", u"[", u"{"}, {u"93", u"]", u"}"}, {u"92", u"\\", u"|"},
    {u"97", u"a", u"A"}, {u"115", u"s", u"S"}, {u"100", u"d", u"D"}, {u"102", u"f", u"F"}, {u"103", u"g", u"G"},
    {u"104", u"h", u"H"}, {u"106", u"j", u"J"}, {u"107", u"k", u"K"}, {u"108", u"l", u"L"}, {u"59", u";", u":"},
    {u"34", u"'", u"\""},
    {u"122", u"z", u"Z"}, {u"120", u"x", u"X"}, {u"99", u"c", u"C"}, {u"118", u"v", u"V"}, {u"98", u"b", u"B"},
    {u"110", u"n", u"N"}, {u"109", u"m", u"M"}, {u"44", u",", u"<"}, {u"46", u".", u">"}, {u"47", u"/", u"?"},
};

// Space is not a row of usPrintableKeys, so the loops over that table never reach it, and the
// constructor enters its character and names separately.
constexpr QStringView spaceKeyCode = u"32";
// This is the one key whose names depend on the course; builtTables clears the names of both "96"
// and "S96" outside the English courses.
constexpr QStringView backquoteKeyCode = u"96";

// The InScript characters and signs, their spoken names and the key names, by key code in
// keyboard order. Signs that combine with the character before them are written by code point.
// F1 to F12 and the Devanagari digits are added by construction below.
constexpr KeyCodeNames inscriptAndKeyNames[] = {
    {u"4294967323", {u"Escape"}},
    {u"S96", {u"ऒ"}},
    {u"49", {u"१"}}, {u"50", {u"२"}}, {u"51", {u"३"}}, {u"52", {u"४"}}, {u"53", {u"५"}},
    {u"54", {u"६"}}, {u"55", {u"७"}}, {u"56", {u"८"}}, {u"57", {u"९"}}, {u"48", {u"०"}},
    {u"S49", {u"Shift & ऍ"}},
    {u"S50", {u"\u0945", u"shift & अर्धचंद्र"}},
    {u"S51", {u"\u094D\u0930", u"shift & \u094D\u0930"}},
    {u"S52", {u"र्", u"shift & र्"}},
    {u"S53", {u"ज्ञ", u"shift & ज्ञ"}},
    {u"S54", {u"त्र", u"shift & त्र"}},
    {u"S55", {u"क्ष", u"shift & क्ष"}},
    {u"S56", {u"श्र", u"shift & श्र"}},
    {u"45", {u"विसर्ग"}},
    {u"S45", {u"\u0903", u"shift & \u0903", u"shift & विसर्ग"}},
    {u"61", {u"\u0943", u"ऋकार", u"रुकार"}},
    {u"S61", {u"ऋ", u"Shift & ऋ", u"shift & ऋ"}},
    {u"4294967304", {u"Backspace", u"BackSpace", u"backspace"}},
    {u"4294967305", {u"auto"}},
    {u"113", {u"औ की मात्रा", u"औ ची मात्रा", u"\u094C"}},
    {u"S113", {u"औ", u"Shift & औ", u"shift & औ"}},
    {u"119", {u"ऐ की मात्रा", u"ऐ ची मात्रा", u"\u0948"}},
    {u"S119", {u"ऐ", u"shift & ऐ", u"Shift & ऐ"}},
    {u"101", {u"आ की मात्रा", u"काना", u"\u093E"}},
    {u"S101", {u"आ", u"shift & आ", u"Shift & आ"}},
    {u"114", {u"बडी ई", u"बडी ई की मात्रा", u"दुसरी वेलांटी", u"दूसरी वेलांटी", u"\u0940"}},
    {u"S114", {u"ई", u"shift & ई", u"Shift & ई", u"Shift & दूसरी ई", u"shift & दूसरी ई", u"Shift & बडी ई", u"shift & बडी ई"}},
    {u"116", {u"बडे ऊ", u"बडे ऊ की मात्रा", u"दूसरा ऊकार", u"दूसरा उकार", u"दुसरा उकार", u"दुसरा ऊकार", u"\u0942"}},
    {u"S116", {u"ऊ", u"shift & ऊ", u"Shift & ऊ", u"Shift & दूसरा ऊ", u"shift & दूसरा ऊ", u"Shift & बडा ऊ", u"shift & बडा ऊ"}},
    {u"121", {u"ब"}},
    {u"S121", {u"भ", u"shift & भ", u"Shift & भ"}},
    {u"117", {u"ह"}},
    {u"S117", {u"ङ", u"shift & ङ", u"Shift & ङ"}},
    {u"105", {u"ग"}},
    {u"S105", {u"घ", u"Shift & घ", u"shift & घ"}},
    {u"111", {u"द"}},
    {u"S111", {u"ध", u"shift & ध"}},
    {u"112", {u"ज"}},
    {u"S112", {u"झ", u"shift & झ", u"Shift & झ"}},
    {u"91", {u"ड"}},
    {u"S91", {u"ढ", u"shift & ढ", u"Shift & ढ"}},
    {u"S93", {u"shift & ञ", u"Shift & ञ", u"ञ"}},
    {u"92", {u"\u0949", u"BackSlash", u"backslash", u"back slash"}},
    {u"S92", {u"ऑ की मात्रा", u"ऑ ची मात्रा", u"ऑ", u"shift & ऑ"}},
    {u"4294967556", {u"CAPS LOCK"}},
    {u"97", {u"ओ की मात्रा", u"ओ ची मात्रा", u"\u094B"}},
    {u"S97", {u"ओ", u"Shift & ओ", u"shift & ओ"}},
    {u"115", {u"ए की मात्रा", u"ए ची मात्रा", u"\u0947"}},
    {u"S115", {u"ए", u"Shift & ए", u"shift & ए"}},
    {u"100", {u"\u094D", u"हलंत"}},
    {u"S100", {u"अ", u"Shift & अ", u"shift & अ"}},
    {u"102", {u"छोटी इ की मात्रा", u"पहिली वेलांटी", u"\u093F"}},
    {u"S102", {u"इ", u"Shift & इ", u"shift & छोटी इ", u"Shift & छोटी इ", u"shift & पहिली इ", u"Shift & पहिली इ", u"shift & इ"}},
    {u"103", {u"छोटा उ की मात्रा", u"छोटे उ की मात्रा", u"पहिला उकार", u"\u0941"}},
    {u"S103", {u"उ", u"shift & उ", u"Shift & उ", u"Shift & छोटा उ", u"shift & छोटा उ", u"shift & पहिला उ", u"Shift & पहिला उ"}},
    {u"104", {u"प"}},
    {u"S104", {u"फ", u"Shift & फ", u"shift & फ"}},
    {u"106", {u"र"}},
    {u"S106", {u"ऱ", u"Shift & ऱ", u"shift & ऱ", u"shift & ऱ पुऱ्यातला", u"Shift & ऱ पुऱ्यातला"}},
    {u"107", {u"क"}},
    {u"S107", {u"ख", u"Shift & ख", u"shift & ख"}},
    {u"108", {u"त"}},
    {u"S108", {u"थ", u"shift & थ", u"Shift & थ"}},
    {u"59", {u"च", u"semicolon"}},
    {u"S59", {u"छ", u"Shift & छ", u"shift & छ"}},
    {u"34", {u"ट", u"एकेरी अवतरण चिन्ह", u"apostrophe"}},
    {u"S34", {u"ठ", u"shift & ठ", u"Shift & ठ"}},
    {u"4294967309", {u"Enter", u"enter"}},
    {u"8589934850", {u"LeftShift"}},
    {u"122", {u"\u0946"}},
    {u"S122", {u"ऎ"}},
    {u"120", {u"अनुस्वार", u"\u0902"}},
    {u"S120", {u"\u0901", u"shift & चंद्रबिंदू"}},
    {u"99", {u"म"}},
    {u"S99", {u"ण", u"shift & ण", u"Shift & ण"}},
    {u"118", {u"न"}},
    {u"98", {u"व"}},
    {u"110", {u"ल"}},
    {u"S110", {u"ळ", u"Shift & ळ", u"shift & ळ"}},
    {u"109", {u"स"}},
    {u"S109", {u"श", u"shift & श", u"Shift & श"}},
    {u"44", {u"अल्पविराम", u"कॉमा", u"comma", u"Comma"}},
    {u"S44", {u"ष", u"shift & ष", u"Shift & ष"}},
    {u"46", {u"पूर्णविराम", u"full stop", u"Full Stop"}},
    {u"S46", {u"।"}},
    {u"47", {u"य"}},
    {u"S47", {u"shift & य", u"Shift & य"}},
    {u"8589934851", {u"RightShift"}},
    {u"8589934848", {u"Control"}},
    {u"8589934849", {u"control"}},
    {u"32", {u"Space", u"space", u" "}},
    {u"4294968066", {u"LeftArrow"}},
    {u"4294968068", {u"UpArrow"}},
    {u"4294968065", {u"DownArrow"}},
    {u"4294968067", {u"RightArrow", u"rightarrow"}},
    {u"4294967423", {u"Delete", u"delete"}},
};

// F1 to F12 are added by construction below.
constexpr KeyCodeNames keyNames[] = {
    {u"4294967323", {u"Escape"}},
    {u"4294967423", {u"Delete", u"delete"}},
    {u"4294967304", {u"Backspace", u"BackSpace", u"backspace"}},
    {u"4294967305", {u"tab", u"Tab", u"auto"}},
    {u"4294967556", {u"CAPS LOCK", u"caps lock"}},
    {u"92", {u"BackSlash", u"backslash", u"back slash"}},
    {u"4294967309", {u"Enter", u"enter"}},
    {u"8589934850", {u"LeftShift", u"Left Shift"}},
    {u"8589934851", {u"RightShift", u"Right Shift"}},
    {u"8589934848", {u"Control"}},
    {u"8589934849", {u"control"}},
    {u"4294968065", {u"DownArrow"}},
    {u"4294968068", {u"UpArrow"}},
    {u"32", {u"Space", u"space"}},
    {u"4294968066", {u"LeftArrow"}},
    {u"4294968067", {u"RightArrow", u"rightarrow"}},
};

// "f1" to "f12" are added by construction below. "control" here is the left Control key, unlike "control" in the two maps above.
constexpr KeyCodeNames lowerCaseKeyNames[] = {
    {u"4294968065", {u"downarrow"}},
    {u"4294967309", {u"enter"}},
    {u"4294968068", {u"uparrow"}},
    {u"32", {u"space"}},
    {u"4294967323", {u"escape"}},
    {u"8589934850", {u"leftshift"}},
    {u"8589934851", {u"rightshift"}},
    {u"4294967304", {u"backspace"}},
    {u"4294968066", {u"leftarrow"}},
    {u"4294968067", {u"rightarrow"}},
    {u"4294967423", {u"delete"}},
    {u"8589934848", {u"control"}},
    {u"4294967556", {u"caps lock", u"capslock"}},
    {u"59", {u"semicolon"}},
    {u"34", {u"apostrophe"}},
    {u"92", {u"backslash"}},
    {u"4294967305", {u"tab"}},
};

// These names need a map of their own, since a hash holds one code per name: in keyNames
// "RightArrow" already means the plain "4294968067". The up and down arrows have no Control entry.
constexpr KeyCodeNames controlArrowKeyNames[] = {
    {u"C4294968067", {u"RightArrow"}},
    {u"C4294968066", {u"LeftArrow"}},
};

// The InScript layout by keyboard row. No entry for "96", "S49", "93", "S118", "S98", "S47".
constexpr std::pair<QStringView, QStringView> inscriptCharacters[] = {
    {u"S96", u"ऒ"}, {u"49", u"१"}, {u"50", u"२"}, {u"S50", u"\u0945"}, {u"51", u"३"}, {u"S51", u"\u094D\u0930"},
    {u"52", u"४"}, {u"S52", u"र्"}, {u"53", u"५"}, {u"S53", u"ज्ञ"}, {u"54", u"६"}, {u"S54", u"त्र"},
    {u"55", u"७"}, {u"S55", u"क्ष"}, {u"56", u"८"}, {u"S56", u"श्र"}, {u"57", u"९"}, {u"S57", u"("},
    {u"48", u"०"}, {u"S48", u")"}, {u"45", u"-"}, {u"S45", u"\u0903"}, {u"61", u"\u0943"}, {u"S61", u"ऋ"},
    {u"113", u"\u094C"}, {u"S113", u"औ"}, {u"119", u"\u0948"}, {u"S119", u"ऐ"}, {u"101", u"\u093E"}, {u"S101", u"आ"},
    {u"114", u"\u0940"}, {u"S114", u"ई"}, {u"116", u"\u0942"}, {u"S116", u"ऊ"}, {u"121", u"ब"}, {u"S121", u"भ"},
    {u"117", u"ह"}, {u"S117", u"ङ"}, {u"105", u"ग"}, {u"S105", u"घ"}, {u"111", u"द"}, {u"S111", u"ध"},
    {u"112", u"ज"}, {u"S112", u"झ"}, {u"91", u"ड"}, {u"S91", u"ढ"}, {u"S93", u"ञ"}, {u"92", u"\u0949"},
    {u"S92", u"ऑ"},
    {u"97", u"\u094B"}, {u"S97", u"ओ"}, {u"115", u"\u0947"}, {u"S115", u"ए"}, {u"100", u"\u094D"}, {u"S100", u"अ"},
    {u"102", u"\u093F"}, {u"S102", u"इ"}, {u"103", u"\u0941"}, {u"S103", u"उ"}, {u"104", u"प"}, {u"S104", u"फ"},
    {u"106", u"र"}, {u"S106", u"ऱ"}, {u"107", u"क"}, {u"S107", u"ख"}, {u"108", u"त"}, {u"S108", u"थ"},
    {u"59", u"च"}, {u"S59", u"छ"}, {u"34", u"ट"}, {u"S34", u"ठ"},
    {u"122", u"\u0946"}, {u"S122", u"ऎ"}, {u"120", u"\u0902"}, {u"S120", u"\u0901"}, {u"99", u"म"}, {u"S99", u"ण"},
    {u"118", u"न"}, {u"98", u"व"}, {u"110", u"ल"}, {u"S110", u"ळ"}, {u"109", u"स"}, {u"S109", u"श"},
    {u"44", u","}, {u"S44", u"ष"}, {u"46", u"."}, {u"S46", u"।"}, {u"47", u"य"},
    {u"32", u" "},
};

// One row feeds both the English and the German map, so the two always cover the same characters.
struct Punctuation {
    QStringView character;
    QStringView englishName;
    QStringView germanName;
};

constexpr Punctuation punctuationNames[] = {
    {u";", u"semicolon", u"Strichpunkt"},
    {u":", u"colon", u"Doppelpunkt"},
    {u",", u"comma", u"Komma"},
    {u".", u"full stop", u"Punkt"},
    {u"?", u"question mark", u"Fragezeichen"},
    {u"!", u"exclamation mark", u"Ausrufezeichen"},
    {u"{", u"open curly brace", u"geschweifte Klammer auf"},
    {u"}", u"close curly brace", u"geschweifte Klammer zu"},
    {u"(", u"open parenthesis", u"runde Klammer auf"},
    {u")", u"close parenthesis", u"runde Klammer zu"},
    {u"[", u"open bracket", u"eckige Klammer auf"},
    {u"]", u"close bracket", u"eckige Klammer zu"},
    {u"/", u"slash", u"Schrägstrich"},
    {u"\\", u"backslash", u"umgekehrter Schrägstrich"},
    {u"&", u"ampersand", u"Und-Zeichen"},
    {u"%", u"percent", u"Prozentzeichen"},
    {u"@", u"at sign", u"Klammeraffe"},
    {u"#", u"hash", u"Raute"},
    {u"*", u"asterisk", u"Sternchen"},
    {u"=", u"equals", u"ist gleich"},
    {u"+", u"plus", u"Pluszeichen"},
    {u"-", u"minus", u"Minuszeichen"},
    {u"<", u"less than", u"kleiner als"},
    {u">", u"greater than", u"größer als"},
    {u"\"", u"quote", u"Anführungszeichen"},
    {u"'", u"apostrophe", u"Apostroph"},
    {u"^", u"caret", u"Zirkumflex"},
    {u"|", u"pipe", u"senkrechter Strich"},
    {u"~", u"tilde", u"Tilde"},
    {u"`", u"backtick", u"Gravis"},
};

// Glyphs of the "SpecialKey" picture font, which draws a picture of the key for each.
constexpr std::pair<QStringView, QStringView> keySymbols[] = {
    {u"4294969345", u"\u00A3"}, // F1 £
    {u"4294969346", u"\u00A4"}, // F2 ¤
    {u"4294969347", u"\u00A5"}, // F3 ¥
    {u"4294969348", u"\u00A6"}, // F4 ¦
    {u"4294969349", u"\u00A7"}, // F5 §
    {u"4294969350", u"\u00A9"}, // F6 ©
    {u"4294969351", u"\u00AC"}, // F7 ¬
    {u"4294969352", u"\u00D1"}, // F8 Ñ
    {u"4294969353", u"\u00AE"}, // F9 ®
    {u"4294969354", u"\u00B0"}, // F10 °
    {u"4294969355", u"\u00B1"}, // F11 ±
    {u"4294969356", u"\u00B5"}, // F12 µ
    {u"8589934849", u"\u00A1"}, // Control right ¡
    {u"8589934848", u"\u00A1"}, // Control left ¡
    {u"8589934853", u"\u00A2"}, // Alt right ¢
    {u"8589934852", u"\u00A2"}, // Alt left ¢
    {u"8589934850", u"\u00CC"}, // Shift left Ì
    {u"8589934851", u"\u00CB"}, // Shift right Ë
    {u"4294967556", u"\u00C1"}, // Caps Lock Á
    {u"4294967305", u"\u00BF"}, // Tab ¿
    {u"32", u" "},              // Space
    {u"4294967304", u"\u00C0"}, // Backspace À
    {u"4294967423", u"\u00CA"}, // Delete Ê
    {u"8589934854", u"\u00B6"}, // Windows key left ¶
    {u"4294967309", u"\u00C2"}, // Enter Â
    {u"4294967323", u"\u00C9"}, // Escape É
    {u"4294968068", u"\u00C5"}, // Arrow Up Å
    {u"4294968065", u"\u00C8"}, // Arrow Down È
    {u"4294968066", u"\u00C7"}, // Arrow Left Ç
    {u"4294968067", u"\u00C6"}, // Arrow Right Æ
    {u"92", u""},               // backslash: the empty glyph, so no name is shown either
};

// The same codes in the same order as englishRow4 in the constructor, but a separate list: a
// change to one does not reach the other.
constexpr QStringView homeRowKeyCodes[] = {
    u"4294967556", u"97", u"115", u"100", u"102", u"103", u"104", u"106", u"107", u"108", u"59", u"34", u"4294967309",
};

// F4, F8, F9, F10, F11, F12.
constexpr QStringView doublePressKeyCodes[] = {
    u"4294969348", u"4294969352", u"4294969353", u"4294969354", u"4294969355", u"4294969356",
};

// The vowel signs U+0943 and U+0946 are not members.
constexpr QStringView combiningSigns[] = {
    u"\u0903", u"\u094B", u"\u093E", u"\u093F", u"\u0941", u"\u094C", u"\u0940", u"\u0947", u"\u093C",
    u"\u0948", u"\u0942", u"\u094D", u"\u0902", u"\u0949", u"\u0901", u"\u0945", u"\u094D\u0930",
};

// The names of the special keys, by name.
struct NamedKeys {
    QStringView name;
    // An initializer_list only refers to its elements. That holds here because the rows are
    // namespace-scope constants whose elements live as long as the program; a row built inside a
    // function and returned would refer to elements that are gone.
    std::initializer_list<QStringView> keyCodes;
};

// A code with "S" has a name only where it is listed. Shift with Tab, "S4294967305", is named
// "TAB", but Shift with Escape, "S4294967323", has no entry, and neither do the shifted codes of
// Backspace, Caps Lock, Delete and the Alt keys.
constexpr NamedKeys specialKeys[] = {
    {u"Escape", {u"4294967323"}},
    {u"Backspace", {u"4294967304"}},
    {u"TAB", {u"4294967305", u"S4294967305"}},
    {u"CAPS LOCK", {u"4294967556"}},
    {u"enter", {u"4294967309", u"S4294967309"}},
    {u"Left Shift", {u"8589934850", u"S8589934850"}},
    {u"Right Shift", {u"8589934851", u"S8589934851"}},
    {u"control", {u"8589934848", u"S8589934848", u"8589934849", u"S8589934849"}},
    {u"Left Arrow", {u"4294968066", u"S4294968066"}},
    {u"Up Arrow", {u"4294968068", u"S4294968068"}},
    {u"Down Arrow", {u"4294968065", u"S4294968065"}},
    {u"Right Arrow", {u"4294968067", u"S4294968067"}},
    {u"Delete", {u"4294967423"}},
    {u"left alt", {u"8589934852"}},
    {u"right alt", {u"8589934853"}},
};

// The list is taken by value, so the caller's row stays whole and can still be used for the other
// layout's groups. A code that is not in the list changes nothing.
QStringList without(QStringList list, const QString& keyCode)
{
    list.removeAll(keyCode);
    return list;
}

// Works for any fixed array of pairs of string views, with the first of each pair as the key. The
// strings are copied, so the hash does not depend on the source array afterwards.
template <typename Pairs>
QHash<QString, QString> toHash(const Pairs& pairs)
{
    QHash<QString, QString> map;
    map.reserve(qsizetype(std::size(pairs)));
    for (const auto& [key, value] : pairs) {
        // A repeated key would silently replace the earlier value on insert. The assertion catches
        // that in debug builds only; values may repeat, as with the two Control keys that share
        // one glyph.
        Q_ASSERT(!map.contains(key.toString()));
        map.insert(key.toString(), value.toString());
    }
    return map;
}

} // namespace

namespace keycode_tables {

// Puts the prefix in front without looking at what is already there: "97" becomes "S97", and a
// code that is already shifted would get a second "S".
QString shiftedCode(QStringView keyCode)
{
    return QStringLiteral("S").append(keyCode);
}

// Turns each row around, from one code with many names to many names with one code: the row for
// "4294967309" gives "Enter" and "enter" as two entries. Names are matched exactly, so each
// spelling or capitalisation that should be found must be listed.
void addNames(QHash<QString, QString>& map, std::span<const KeyCodeNames> rows)
{
    for (const KeyCodeNames& row : rows) {
        for (QStringView name : row.names) {
            // Also covers entries that were in the map before the call, so a name that clashes
            // with an earlier table is noticed in debug builds. In release builds the later row
            // would win.
            Q_ASSERT(!map.contains(name.toString()));
            map.insert(name.toString(), row.keyCode.toString());
        }
    }
}

// For the A key this enters "a" as "97", and "A", "Shift & A" and "shift & A" as "S97". The
// combined texts use the shifted character, so the 1 key is found under "Shift & !" and not under
// "Shift & 1".
void addPrintableKey(QHash<QString, QString>& map, const PrintableKey& key, bool withBareShifted)
{
    const QString shifted = shiftedCode(key.keyCode);
    // These inserts replace an existing entry without any check, unlike addNames. Filling
    // printable keys first and names second therefore lets the assertion in addNames see clashes
    // between the two.
    map.insert(key.unshifted.toString(), key.keyCode.toString());
    // Without this entry the shifted character on its own is unknown to the map, while the two
    // texts with "Shift & " and "shift & " still lead to the shifted code.
    if (withBareShifted)
        map.insert(key.shifted.toString(), shifted);
    map.insert(QStringLiteral("Shift & ").append(key.shifted), shifted);
    map.insert(QStringLiteral("shift & ").append(key.shifted), shifted);
}

// Keeps the order of the items and any duplicates, which matters for the key groups, whose lists
// follow the keyboard from left to right.
QStringList toList(std::span<const QStringView> items)
{
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (QStringView item : items)
        list.append(item.toString());
    return list;
}

// Lets callers write a braced list directly, which a span parameter does not accept here. The
// array behind the braces lives until the end of the calling expression, and the strings have been
// copied by then.
QStringList toList(std::initializer_list<QStringView> items)
{
    return toList(std::span<const QStringView>(items.begin(), items.size()));
}

void addFunctionKeyNames(QHash<QString, QString>& map, QStringView prefix)
{
    const QStringList codes = functionKeyCodes();
    // The names count from 1 and the list from 0, so prefix "F" with n = 12 enters "F12" with the
    // code at index 11.
    for (int n = 1; n <= codes.size(); ++n)
        map.insert(prefix.toString() + QString::number(n), codes.at(n - 1));
}

// The position in the list is the function key's number less one; addFunctionKeyNames and
// specialKeyNames both number the keys from this order, so it must stay ascending and without
// gaps.
QStringList functionKeyCodes()
{
    QStringList codes;
    for (int n = 1; n <= 12; ++n)
        codes.append(QString::number(LogicalKeys::function(n)));
    return codes;
}

// Spreads each name over all codes of its row, so the four codes of "control" (left and right,
// with and without "S") give four entries with the same name. All values returned here are set;
// the optional type is there for the name map, in which a key may lack a name.
QHash<QString, std::optional<QString>> specialKeyNames()
{
    QHash<QString, std::optional<QString>> names;
    for (const NamedKeys& key : specialKeys)
        for (QStringView code : key.keyCodes)
            names.insert(code.toString(), key.name.toString());
    const QStringList functionKeys = functionKeyCodes();
    // Only the plain codes are named: F1 with Shift held, the code with "S" in front, has no
    // entry.
    for (int n = 1; n <= functionKeys.size(); ++n)
        names.insert(functionKeys.at(n - 1), QStringLiteral("F") + QString::number(n));
    return names;
}

// The rows go into their own groups unchanged; notInAllKeys affects only the combined group. A
// code given both there and in allKeysTail thus moves to the tail's position instead of
// disappearing. Codes are not checked for duplicates, so a tail code that is also in a row and not
// left out would appear twice.
QHash<QString, QStringList> keyGroups(const QStringList& row2, const QStringList& row3, const QStringList& row4,
                                      const QStringList& row5, const QStringList& notInAllKeys,
                                      const QStringList& allKeysTail)
{
    QHash<QString, QStringList> groups;
    groups.insert(escapeGroup.toString(), {QString::number(LogicalKeys::escape)});
    groups.insert(functionKeysGroup.toString(), functionKeyCodes());
    groups.insert(row2Group.toString(), row2);
    groups.insert(row3Group.toString(), row3);
    groups.insert(row4Group.toString(), row4);
    groups.insert(row5Group.toString(), row5);

    QStringList all;
    // The groups are named in a fixed order here because a QHash has no dependable iteration
    // order, and walking the hash itself would shuffle the keys.
    for (QStringView group : {escapeGroup, functionKeysGroup, row2Group, row3Group, row4Group, row5Group})
        for (const QString& code : groups.value(group.toString()))
            if (!notInAllKeys.contains(code))
                all.append(code);
    // The tail is added after the filter and is not filtered itself, which is what allows a
    // left-out code to come back at the end.
    all.append(allKeysTail);
    groups.insert(allKeysGroup.toString(), all);
    return groups;
}

} // namespace keycode_tables

// Expects empty tables and fills them all in one pass. The unnamed Literals parameter carries no
// data; it only tells this private constructor apart from the public ones, which start from
// finished tables.
KeyCodeMapping::KeyCodeMapping(Literals)
{
    // characterToKeyCodeMap: the US characters, then the InScript characters and key names.
    // "~" on its own asks for no key; only "Shift & ~" and "shift & ~" do.
    for (const PrintableKey& key : usPrintableKeys)
        addPrintableKey(characterToKeyCodeMap, key, key.shifted != u"~");
    // Both layouts share this map, so an input leads to the same physical key in either script:
    // "c" and "म" both give "99".
    addNames(characterToKeyCodeMap, inscriptAndKeyNames);
    addFunctionKeyNames(characterToKeyCodeMap, u"F");

    // This map holds names of keys only, no characters, so "Enter" is found here but "a" is not.
    addNames(keyNameToKeyCodeMap, keyNames);
    addFunctionKeyNames(keyNameToKeyCodeMap, u"F");

    // Meant for text that was lower-cased first, so a name with a capital letter in this table
    // could not be found; that is also why the function keys are entered as "f1" and not "F1".
    addNames(lowerCaseKeyNameToKeyCodeMap, lowerCaseKeyNames);
    addFunctionKeyNames(lowerCaseKeyNameToKeyCodeMap, u"f");

    addNames(controlArrowKeyCodeMap, controlArrowKeyNames);

    // The 12 in the group names is a lookup text, not a length: the English rows 2 to 5 hold 14,
    // 13, 13 and 12 codes.
    const QStringList englishRow2 = toList({u"96", u"49", u"50", u"51", u"52", u"53", u"54", u"55", u"56", u"57", u"48",
                                            u"45", u"61", u"4294967304"});
    const QStringList englishRow3 = toList({u"4294967305", u"113", u"119", u"101", u"114", u"116", u"121", u"117", u"105",
                                            u"111", u"112", u"91", u"93"});
    const QStringList englishRow4 = toList({u"4294967556", u"97", u"115", u"100", u"102", u"103", u"104", u"106", u"107",
                                            u"108", u"59", u"34", u"4294967309"});
    const QStringList englishRow5 = toList({u"8589934850", u"122", u"120", u"99", u"118", u"98", u"110", u"109", u"44",
                                            u"46", u"47", u"8589934851"});
    // All keys end with the arrows, Space, Control, Alt, the Windows key, Delete and backslash;
    // in the English courses "93" moves from row 3 to the very end.
    const QStringList allKeysTail = toList({u"4294968065", u"4294968068", u"32", u"4294968066", u"4294968067",
                                                    u"8589934848", u"8589934849", u"8589934853", u"8589934852",
                                                    u"8589934854", u"4294967423", u"92"});
    // "93" stays in row 3 but is left out of the combined list and added behind the tail. The list
    // then has 1 + 12 + 14 + 13 + 13 + 12 = 65 codes from the groups, less one, plus 13 at the
    // end, 77 in all.
    keyGroupToKeyCodesMap = keyGroups(englishRow2, englishRow3, englishRow4, englishRow5, {QStringLiteral("93")},
                                      allKeysTail + QStringList{QStringLiteral("93")});
    // Here "96", "93" and "122" are taken out of the rows themselves, so they are missing from
    // both the row groups and the combined list, and nothing has to be left out later. The rows
    // shrink to 13, 12, 13 and 11 codes, and the combined list has 62 + 12 = 74.
    inscriptKeyGroupToKeyCodesMap = keyGroups(without(englishRow2, QStringLiteral("96")),
                                              without(englishRow3, QStringLiteral("93")), englishRow4,
                                              without(englishRow5, QStringLiteral("122")), {}, allKeysTail);

    // The Escape group and the group of all keys have no row here. A lookup with value() gives 0
    // for them, which is not a row number.
    keyGroupToRowNumberMap = {
        {functionKeysGroup.toString(), 1}, {row2Group.toString(), 2}, {row3Group.toString(), 3},
        {row4Group.toString(), 4},         {row5Group.toString(), 5},
    };

    // Built before the name map, which copies its characters.
    for (const PrintableKey& key : usPrintableKeys) {
        // The character is stored under the table's code, not under its own code point: the
        // apostrophe key gives "34" for ' and "S34" for the double quotation mark.
        keyCodeToEnglishCharacterMap.insert(key.keyCode.toString(), key.unshifted.toString());
        keyCodeToEnglishCharacterMap.insert(shiftedCode(key.keyCode), key.shifted.toString());
    }
    // Only the unshifted code gets a character, so "S32" is absent from this map although it has a
    // name in keyCodeToKeyNameMap.
    keyCodeToEnglishCharacterMap.insert(spaceKeyCode.toString(), QStringLiteral(" "));

    // A key's name is the character it types on the US layout; the space key is "space", and the
    // backquote key is named only in the English courses (see the public constructor).
    keyCodeToKeyNameMap = specialKeyNames();
    // Copies both forms of the 47 printable keys, 94 entries, on top of the 38 special ones. The
    // two sets of codes do not overlap, so no special name is replaced.
    for (auto it = keyCodeToEnglishCharacterMap.cbegin(); it != keyCodeToEnglishCharacterMap.cend(); ++it)
        if (it.key() != spaceKeyCode)
            keyCodeToKeyNameMap.insert(it.key(), it.value());
    keyCodeToKeyNameMap.insert(spaceKeyCode.toString(), QStringLiteral("space"));
    // Space is named the same with and without Shift. With these two entries the name map holds 38
    // + 94 + 2 = 134 keys.
    keyCodeToKeyNameMap.insert(shiftedCode(spaceKeyCode), QStringLiteral("space"));

    homeRowKeyCodeList = toList(homeRowKeyCodes);
    // Holds one character for each code, whereas the input map accepts several texts for it: "113"
    // gives only the sign U+094C here, but can also be asked for by its spoken names.
    keyCodeToInscriptCharacterMap = toHash(inscriptCharacters);

    // Insert replaces silently, so a character listed twice in punctuationNames would keep only
    // its last names, in both languages.
    for (const Punctuation& p : punctuationNames) {
        punctuationToEnglishNameMap.insert(p.character.toString(), p.englishName.toString());
        punctuationToGermanNameMap.insert(p.character.toString(), p.germanName.toString());
    }

    keyCodeToKeySymbolMap = toHash(keySymbols);
    doublePressKeyCodeList = toList(doublePressKeyCodes);
    // The last entry is two code points, U+094D and U+0930, so a reader has to compare whole
    // strings; a test of single characters would never match it.
    combiningSignList = toList(combiningSigns);
}

// The tables are made on the first call and live until the program ends, so the returned reference
// stays valid. C++ initialises local statics once even when several threads arrive together.
const KeyCodeMapping& KeyCodeMapping::builtTables(bool englishCourse)
{
    static const KeyCodeMapping english{Literals{}};
    // Starts from a copy of the English set, so english must be declared before it. Only the name
    // table is changed and detached; the others go on sharing their data with the English set.
    static const KeyCodeMapping otherCourses = [] {
        KeyCodeMapping tables = english;
        // The two codes stay in the map with an empty value instead of being removed.
        // contains("96") is therefore true in every course, and a reader has to check whether the
        // name is set before using it.
        for (const QString& code : {backquoteKeyCode.toString(), shiftedCode(backquoteKeyCode)})
            tables.keyCodeToKeyNameMap.insert(code, std::nullopt);
        return tables;
    }();
    return englishCourse ? english : otherCourses;
}

// The tables are built once and shared copy-on-write: the copy costs a few reference counts, and
// the first change a reader makes to a table of its own instance detaches that table.
KeyCodeMapping::KeyCodeMapping()
    : KeyCodeMapping(Audios::courseLanguage)
{
}

// Goes by the start of the code, ignoring case: "en", "EN" and "en-US" choose the English set.
// Anything else, including an empty text or one with a leading blank, gets the set without
// backquote names. The chosen set is then handed to the implicit copy constructor.
KeyCodeMapping::KeyCodeMapping(const QString& courseLanguage)
    : KeyCodeMapping(builtTables(courseLanguage.toLower().startsWith(u"en")))
{
}
