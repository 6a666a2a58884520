/*
 * Checks the two routes to a key code string and the comparison that joins them. One route turns a
 * key event into a code, from its logical id or, for printable keys in the German course, from its
 * physical usage; the other looks up written expected input in the tables of the course. Both must
 * yield the same spelling, prefix included, or a correct key press would not match. The events are
 * built by a small helper, and the last test runs both routes together.
 */
#include "core/util/key_code.h"

#include "core/util/kecode_mapping_german.h"

#include <gtest/gtest.h>

namespace {

using KeyCode::Modifiers;

// Callers pass an empty label for keys that print nothing, such as Tab and Enter. The logical id
// is 64 bits wide because ids such as 4294967305 do not fit in 32.
KeyEvent key(quint64 logical, quint32 physical, QString label, bool shift = false, bool control = false)
{
    KeyEvent event;
    event.type = KeyEvent::Type::Up;
    event.logicalKey = logical;
    event.physicalKey = physical;
    event.label = std::move(label);
    event.shift = shift;
    event.control = control;
    return event;
}

// The low 16 bits of 0x70000 are zero, so the OR acts as an addition: usage(0x1D) is 0x7001D, or
// 458781.
constexpr quint32 usage(quint32 id)
{
    return 0x70000 | id;
}

TEST(KeyCodeTest, LogicalKeyPrefixFollowsTheHandlersRule)
{
    // ShiftOnly drops Control altogether, so Control with "a" stays "97". The other two modes
    // differ only when both modifiers are held: the one named first wins, and a code never carries
    // two prefixes.
    const struct {
        bool shift;
        bool control;
        Modifiers modifiers;
        const char* expected;
    } cases[] = {
        {false, false, Modifiers::ControlOverShift, "97"},
        {true, false, Modifiers::ShiftOnly, "S97"},
        {false, true, Modifiers::ShiftOnly, "97"},
        {true, true, Modifiers::ShiftOnly, "S97"},
        {false, true, Modifiers::ControlOverShift, "C97"},
        {true, true, Modifiers::ControlOverShift, "C97"},
        {false, true, Modifiers::ShiftOverControl, "C97"},
        {true, true, Modifiers::ShiftOverControl, "S97"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCode::fromLogicalKey(key(97, usage(0x04), "a", c.shift, c.control), c.modifiers), c.expected)
            << c.shift << c.control << int(c.modifiers);

    EXPECT_EQ(KeyCode::fromLogicalKey(key(LogicalKeys::tab, usage(0x2B), "", true), Modifiers::ShiftOnly),
              "S4294967305");
    EXPECT_EQ(KeyCode::fromLogicalKey(key(LogicalKeys::function(1), usage(0x3A), ""), Modifiers::ShiftOnly),
              "4294969345");
}

TEST(KeyCodeTest, GermanCourseNamesOneCharacterKeysByPhysicalKey)
{
    const QString de = QStringLiteral("de");
    // The calls below pass ShiftOnly, under which fromLogicalKey ignores Control, yet a German "a"
    // with Control still gives "C97", even with Shift held. Without Control the physical key
    // decides: usage 0x1E gives 0x7001E, or 458782.
    const struct {
        KeyEvent event;
        const char* expected;
    } cases[] = {
        {key(49, usage(0x1E), "1"), "458782"},
        {key(32, usage(0x2C), " "), "458796"},
        {key(121, usage(0x1D), "y"), "458781"},
        {key(122, usage(0x1C), "z", true), "S458780"},
        {key(97, usage(0x04), "a", true, true), "C97"}, // Control names the logical key
        {key(97, usage(0x04), "a", false, true), "C97"},
        {key(LogicalKeys::enter, usage(0x28), ""), "4294967309"}, // not printable: logical id
        {key(LogicalKeys::tab, usage(0x2B), "", true), "S4294967305"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCode::forCourse(c.event, Modifiers::ShiftOnly, de), c.expected) << c.expected;

    // Every spelling of the German course; other courses keep the logical id.
    const KeyEvent one = key(49, usage(0x1E), "1");
    EXPECT_EQ(KeyCode::forCourse(one, Modifiers::ShiftOnly, QStringLiteral("DE")), "458782");
    EXPECT_EQ(KeyCode::forCourse(one, Modifiers::ShiftOnly, QStringLiteral(" De ")), "458782");
    EXPECT_EQ(KeyCode::forCourse(one, Modifiers::ShiftOnly, QStringLiteral("EN")), "49");
    EXPECT_EQ(KeyCode::forCourse(one, Modifiers::ShiftOnly, QStringLiteral("MR")), "49");
}

TEST(KeyCodeTest, GermanCharacterCodeIgnoresControl)
{
    const KeyCodeMappingGerman tables;
    // The first two events carry the logical ids 121 and 122 on the keys for z and y, which shows
    // that the code comes from the physical key alone. The character is then read back from the
    // German table with that code.
    const struct {
        KeyEvent event;
        const char* code;
        const char* character;
    } cases[] = {
        {key(121, usage(0x1C), "z"), "458780", "z"},
        {key(122, usage(0x1D), "y", true), "S458781", "Y"},
        {key(97, usage(0x04), "a", false, true), "458756", "a"},
        {key(50, usage(0x1F), "\"", true), "S458783", "\""},
        {key(32, usage(0x2C), " "), "458796", " "},
    };
    for (const auto& c : cases) {
        const QString code = KeyCode::forGermanCharacter(c.event);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(tables.keyCodeToGermanCharacterMap.value(code), QString::fromUtf8(c.character)) << c.code;
    }
    // Unlike forGermanCharacter, this function does heed Control: it switches to the logical id
    // and wins over Shift.
    EXPECT_EQ(KeyCode::fromPhysicalKey(key(97, usage(0x04), "a", true, true)), "C97");
    EXPECT_EQ(KeyCode::fromPhysicalKey(key(97, usage(0x04), "a", true)), "S458756");
}

TEST(KeyCodeTest, ExpectedInputLookupPerCourse)
{
    const struct {
        const char* course;
        const char* input;
        std::optional<QString> expected;
    } cases[] = {
        // English and InScript tables.
        {"EN", "Tab", "4294967305"}, // only through the lower-case names
        {"EN", "auto", "4294967305"},
        {"EN", "Control", "8589934848"},
        {"EN", "control", "8589934849"}, // found before the lower-case map's left Control
        {"EN", " a ", "97"},
        {"EN", "a", "97"},
        {"EN", "'", "34"},
        {"EN_MR", "apostrophe", "34"},
        {"EN", "\"", "S34"},
        {"EN", "~", std::nullopt},
        {"EN", "Shift & ~", "S96"},
        {"EN", "  ESCAPE ", "4294967323"},
        {"EN", "Space", "32"},
        {"EN", " ", "32"},
        {"EN", "", std::nullopt},
        {"EN", "no such key", std::nullopt},
        {"MR", "ऑ की मात्रा", "S92"},
        {"MR", " ओ की मात्रा ", "97"},
        {"MR", "विसर्ग", "45"},
        {"HI", "shift & विसर्ग", "S45"},
        {"HI", "बडी ई", "114"},
        {"HI", "ट", "34"},
        {"MR", "एकेरी अवतरण चिन्ह", "34"},
        // German tables.
        {"de", "y", "458781"},
        {"DE", "z", "458780"},
        {"de", "shift & Z", "S458780"},
        {"de", " Space ", "458796"},
        {"de", " ", "458796"},
        {"de", ":", "S458807"},
        {"de", "semicolon", "S458806"},
        {"de", "STRG", "8589934848"},
        {"de", "strg", "8589934849"},
        {"de", "Tab", "4294967305"},
        {"de", "Shift &  \u00DC", "S458799"},
        {"de", "Shift & \u00DC", std::nullopt},
        {"de", "backslash", std::nullopt},
        {"de", "a", "458756"},
    };
    // The inputs include Devanagari and umlauts, so the narrow strings are decoded as UTF-8 before
    // the lookup.
    for (const auto& c : cases)
        EXPECT_EQ(KeyCode::forExpectedInput(QString::fromUtf8(c.input), QString::fromUtf8(c.course)), c.expected)
            << c.course << " '" << c.input << "'";
}

TEST(KeyCodeTest, PressedKeyMatchesTheExpectedInput)
{
    // Ctrl+A in the German course is "C97", which no German table contains.
    const KeyEvent controlA = key(97, usage(0x04), "a", false, true);
    const QString pressed = KeyCode::forCourse(controlA, Modifiers::ControlOverShift, QStringLiteral("de"));
    EXPECT_EQ(pressed, "C97");
    const KeyCodeMappingGerman german;
    EXPECT_FALSE(german.keyCodeToKeyNameMap.contains(pressed));
    EXPECT_FALSE(german.keyCodeToGermanCharacterMap.contains(pressed));
    // The expected code is 458756, so pressing Control with the right letter does not count as
    // typing it.
    EXPECT_NE(KeyCode::forExpectedInput(QStringLiteral("a"), QStringLiteral("de")), pressed);

    // The German z key answers "z", where the US rule would have named it "121".
    const KeyEvent z = key(121, usage(0x1C), "z");
    // The star needs a value in the optional; the lookup test above pins "z" to 458780, which is
    // also what usage 0x1C gives.
    EXPECT_TRUE(KeyCode::matches(KeyCode::forCourse(z, Modifiers::ShiftOnly, QStringLiteral("de")),
                                 *KeyCode::forExpectedInput(QStringLiteral("z"), QStringLiteral("de"))));
    EXPECT_FALSE(KeyCode::matches(KeyCode::fromLogicalKey(z, Modifiers::ShiftOnly),
                                  *KeyCode::forExpectedInput(QStringLiteral("z"), QStringLiteral("de"))));

    // Blanks around either code are ignored, but the prefix counts, so a shifted and an unshifted
    // press of one key differ.
    EXPECT_TRUE(KeyCode::matches(QStringLiteral(" S97"), QStringLiteral("S97 ")));
    EXPECT_FALSE(KeyCode::matches(QStringLiteral("97"), QStringLiteral("S97")));
}

} // namespace
