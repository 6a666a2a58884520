/*
 * Pins the tables that tie enum values to the strings in the JSON content, to their "Type.NAME"
 * text forms and to route names. expectRoundTrip takes one value through every conversion and
 * back, and the tests feed it whole tables or samples. Other tests cover what must not match,
 * since strings are compared exactly, down to blanks, case, quotes and line breaks. The fixed
 * counts make a test fail when a value is added without its entry here.
 */
#include "core/util/enum_values.h"
#include "core/util/route_names.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// JSON string -> value -> text form -> value, and value -> JSON string through `reverse`.
template <JsonEnum E>
void expectRoundTrip(const EnumValues<E>& values, E value, const QString& json, const QString& text)
{
    // The text form goes into each failure message, because many values pass through the same few
    // checks and the line number alone would not tell them apart.
    SCOPED_TRACE(text.toStdString());
    // The later checks make sense only once the string decodes, so a failure ends this helper. It
    // returns only from the helper; the calling test goes on with its next value.
    ASSERT_EQ(values.decode(json), value);
    // Reads the map directly, which would give a default value for a missing key. That is why
    // decode, which can report a missing string, is checked first.
    EXPECT_EQ(values.map.value(json), value);
    EXPECT_EQ(toString(value), text);
    EXPECT_EQ(values.textOf(json), text);
    EXPECT_EQ(enumFromText<E>(text), value);
    EXPECT_EQ(enumJson(value), json);
    // The way back needs one string per value. If two strings shared a value, one of them could
    // not return to itself here.
    EXPECT_EQ(values.reverse().value(value), json);
}

struct LessonTypeCase {
    LessonTypeName value;
    const char16_t* json;
    const char* text;
    // Whether the text form of the value is also the name of a lesson route.
    bool route;
};

// The strings are written out instead of being derived from the value names, because they follow
// no strict rule: WITH_BACK_SPACE is "With BackSpace", and WORD_PRACTICE_WITH_STEPS has a small
// "with". Of the rows, 28 are marked as routes and 16 are not.
const LessonTypeCase kLessonTypes[] = {
    {LessonTypeName::ANY_OF, u"Any Of", "LessonTypeName.ANY_OF", false},
    {LessonTypeName::ATLEAST_OF, u"Atleast Of", "LessonTypeName.ATLEAST_OF", false},
    {LessonTypeName::CHARACTER, u"Character", "LessonTypeName.CHARACTER", false},
    {LessonTypeName::CHARACTER_ACQUAINTANCE, u"Character Acquaintance", "LessonTypeName.CHARACTER_ACQUAINTANCE", true},
    {LessonTypeName::CHARACTER_EDITING_ACQUAINTANCE, u"Character Editing Acquaintance", "LessonTypeName.CHARACTER_EDITING_ACQUAINTANCE", true},
    {LessonTypeName::CHARACTER_EDITING_PRACTICE, u"Character Editing Practice", "LessonTypeName.CHARACTER_EDITING_PRACTICE", true},
    {LessonTypeName::CHARACTER_EDITING_TEST, u"Character Editing Test", "LessonTypeName.CHARACTER_EDITING_TEST", true},
    {LessonTypeName::CHARACTER_NAVIGATION_ACQUAINTANCE, u"Character Navigation Acquaintance", "LessonTypeName.CHARACTER_NAVIGATION_ACQUAINTANCE", true},
    {LessonTypeName::CHARACTER_NAVIGATION_PRACTICE, u"Character Navigation Practice", "LessonTypeName.CHARACTER_NAVIGATION_PRACTICE", true},
    {LessonTypeName::CHARACTER_NAVIGATION_TEST, u"Character Navigation Test", "LessonTypeName.CHARACTER_NAVIGATION_TEST", true},
    {LessonTypeName::CHARACTER_PRACTICE, u"Character Practice", "LessonTypeName.CHARACTER_PRACTICE", true},
    {LessonTypeName::CHARACTER_TEST, u"Character Test", "LessonTypeName.CHARACTER_TEST", true},
    {LessonTypeName::CHARACTER_WITHOUT_KANA_MATRA_ACQUAINTANCE, u"Character Without Kana Matra Acquaintance", "LessonTypeName.CHARACTER_WITHOUT_KANA_MATRA_ACQUAINTANCE", false},
    {LessonTypeName::CHARACTER_WITHOUT_KANA_MATRA_PRACTICE, u"Character Without Kana Matra Practice", "LessonTypeName.CHARACTER_WITHOUT_KANA_MATRA_PRACTICE", true},
    {LessonTypeName::CURSOR_POSITION, u"Cursor Position", "LessonTypeName.CURSOR_POSITION", false},
    {LessonTypeName::DEPENDENT_VOWEL, u"Dependent Vowel", "LessonTypeName.DEPENDENT_VOWEL", false},
    {LessonTypeName::EXACT, u"Exact", "LessonTypeName.EXACT", false},
    {LessonTypeName::EXPLORATION_KEYS, u"Exploration Keys", "LessonTypeName.EXPLORATION_KEYS", false},
    {LessonTypeName::HELP, u"Help", "LessonTypeName.HELP", true},
    {LessonTypeName::INDEPENDENT_VOWEL, u"Independent Vowel", "LessonTypeName.INDEPENDENT_VOWEL", false},
    {LessonTypeName::KEY_ACQUAINTANCE, u"Key Acquaintance", "LessonTypeName.KEY_ACQUAINTANCE", true},
    {LessonTypeName::LINE_EDITING_TEST, u"Line Editing Test", "LessonTypeName.LINE_EDITING_TEST", true},
    {LessonTypeName::LINE_NAVIGATION_PRACTICE, u"Line Navigation Practice", "LessonTypeName.LINE_NAVIGATION_PRACTICE", true},
    {LessonTypeName::LINE_NAVIGATION_TEST, u"Line Navigation Test", "LessonTypeName.LINE_NAVIGATION_TEST", true},
    {LessonTypeName::MIXED, u"Mixed", "LessonTypeName.MIXED", false},
    {LessonTypeName::NAVIGATION_ACQUAINTANCE, u"Navigation Acquaintance", "LessonTypeName.NAVIGATION_ACQUAINTANCE", true},
    {LessonTypeName::NAVIGATION_PRACTICE, u"Navigation Practice", "LessonTypeName.NAVIGATION_PRACTICE", true},
    {LessonTypeName::NON_CHARACTER, u"Non Character", "LessonTypeName.NON_CHARACTER", false},
    {LessonTypeName::NUMBER, u"Number", "LessonTypeName.NUMBER", false},
    {LessonTypeName::SENTENCE_PRACTICE, u"Sentence Practice", "LessonTypeName.SENTENCE_PRACTICE", true},
    {LessonTypeName::SENTENCE_TEST, u"Sentence Test", "LessonTypeName.SENTENCE_TEST", true},
    {LessonTypeName::SOME_OF, u"Some Of", "LessonTypeName.SOME_OF", false},
    {LessonTypeName::WITH_BACK_SPACE, u"With BackSpace", "LessonTypeName.WITH_BACK_SPACE", false},
    {LessonTypeName::WITH_DELETE, u"With Delete", "LessonTypeName.WITH_DELETE", false},
    {LessonTypeName::WITH_SHIFT, u"With Shift", "LessonTypeName.WITH_SHIFT", false},
    {LessonTypeName::WORD_EDITING_PRACTICE, u"Word Editing Practice", "LessonTypeName.WORD_EDITING_PRACTICE", true},
    {LessonTypeName::WORD_EDITING_TEST, u"Word Editing Test", "LessonTypeName.WORD_EDITING_TEST", true},
    {LessonTypeName::WORD_NAVIGATION_ACQUAINTANCE, u"Word Navigation Acquaintance", "LessonTypeName.WORD_NAVIGATION_ACQUAINTANCE", true},
    {LessonTypeName::WORD_NAVIGATION_PRACTICE, u"Word Navigation Practice", "LessonTypeName.WORD_NAVIGATION_PRACTICE", true},
    {LessonTypeName::WORD_NAVIGATION_TEST, u"Word Navigation Test", "LessonTypeName.WORD_NAVIGATION_TEST", true},
    {LessonTypeName::WORD_PRACTICE, u"Word Practice", "LessonTypeName.WORD_PRACTICE", true},
    {LessonTypeName::WORD_PRACTICE_REINFORCEMENT, u"Word Practice Reinforcement", "LessonTypeName.WORD_PRACTICE_REINFORCEMENT", true},
    {LessonTypeName::WORD_TEST, u"Word Test", "LessonTypeName.WORD_TEST", true},
    {LessonTypeName::WORD_PRACTICE_WITH_STEPS, u"Word Practice with Steps", "LessonTypeName.WORD_PRACTICE_WITH_STEPS", true},
};

} // namespace

TEST(LessonTypeNameTest, EveryValueRoundTripsThroughItsJsonStringAndTextForm)
{
    // Table, enumeration, map and reversed map must agree in size. A new value therefore needs a
    // row above and a new count here, and a reversed map that came out smaller would reveal two
    // strings for one value.
    ASSERT_EQ(std::size(kLessonTypes), 44u);
    ASSERT_EQ(allEnumValues<LessonTypeName>().size(), 44u);
    ASSERT_EQ(lessonTypeNameValues().map.size(), 44);
    ASSERT_EQ(lessonTypeNameValues().reverse().size(), 44);

    // The row count alone would accept a value listed twice in place of another; the set would
    // then hold only 43.
    QSet<LessonTypeName> seen;
    for (const auto& c : kLessonTypes) {
        expectRoundTrip(lessonTypeNameValues(), c.value, QString::fromUtf16(c.json), QString::fromLatin1(c.text));
        seen.insert(c.value);
    }
    EXPECT_EQ(seen.size(), 44);
}

TEST(LessonTypeNameTest, ExactlyTheRoutedTextFormsAreRouteNames)
{
    const QStringList routes = RouteNames::lessonRouteNames();
    int routed = 0;
    for (const auto& c : kLessonTypes) {
        SCOPED_TRACE(c.text);
        // Checks both directions: a marked type has to be in the route list, and an unmarked one
        // must be absent from it.
        EXPECT_EQ(routes.contains(toString(c.value)), c.route);
        routed += c.route ? 1 : 0;
    }
    // Counts the marks in the table, so changing a mark together with the route list still calls
    // for a deliberate change of this number.
    EXPECT_EQ(routed, 28);
    // A sub-lesson of this type has no screen, so it leads to the error route.
    const auto noRoute = lessonTypeNameValues().decode(QStringLiteral("Character Without Kana Matra Acquaintance"));
    // The optional is dereferenced on the next line, so the test has to stop here if the string
    // did not decode.
    ASSERT_TRUE(noRoute.has_value());
    EXPECT_FALSE(routes.contains(toString(*noRoute)));
}

TEST(LessonTypeNameTest, JsonStringsCompareExactly)
{
    const auto& values = lessonTypeNameValues();
    // These three are the irregular spellings; tidying them up in the map would stop the content's
    // strings from decoding.
    EXPECT_EQ(values.decode(QStringLiteral("With BackSpace")), LessonTypeName::WITH_BACK_SPACE);
    EXPECT_EQ(values.decode(QStringLiteral("Word Practice with Steps")), LessonTypeName::WORD_PRACTICE_WITH_STEPS);
    EXPECT_EQ(values.decode(QStringLiteral("Atleast Of")), LessonTypeName::ATLEAST_OF);

    // Near misses: other case, a blank at either end, a word split differently, and the value name
    // or text form in place of the JSON string. The empty string is refused too, since no lesson
    // type is mapped to it, unlike the types with an EMPTY value tested below.
    const QString outside[] = {
        QStringLiteral("With Backspace"),
        QStringLiteral("with backspace"),
        QStringLiteral("WITH BACKSPACE"),
        QStringLiteral("With Back Space"),
        QStringLiteral("Word Practice With Steps"),
        QStringLiteral("word practice"),
        QStringLiteral(" Help"),
        QStringLiteral("Help "),
        QStringLiteral("At Least Of"),
        QStringLiteral("WORD_PRACTICE"),
        QStringLiteral("LessonTypeName.WORD_PRACTICE"),
        QStringLiteral(""),
        QStringLiteral("null"),
    };
    for (const QString& json : outside) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_FALSE(values.decode(json).has_value());
        // A string without a value becomes the word "null" and not an empty text, the same as for
        // an empty optional below. Code that reads text forms has to expect that word.
        EXPECT_EQ(values.textOf(json), QStringLiteral("null"));
    }
    EXPECT_EQ(toString(std::optional<LessonTypeName>()), QStringLiteral("null"));
}

TEST(EnumValuesTest, OneSampleOfEveryEnumerationWithJsonStringsRoundTrips)
{
    expectRoundTrip(difficultyTypeNameValues(), DifficultyTypeName::WORD_INPUT, QStringLiteral("Word Input"),
        QStringLiteral("DifficultyTypeName.WORD_INPUT"));
    expectRoundTrip(difficultyTypeNameValues(), DifficultyTypeName::TEXT, QStringLiteral("Text"),
        QStringLiteral("DifficultyTypeName.TEXT"));
    expectRoundTrip(characterTypeNameValues(), CharacterTypeName::PUNCTUATION, QStringLiteral("Punctuation"),
        QStringLiteral("CharacterTypeName.PUNCTUATION"));
    // "Key Acquaintance" is a lesson type as well. The type name in front of the dot keeps the two
    // text forms apart.
    expectRoundTrip(dubiousInstructionTypeNameValues(), DubiousInstructionTypeName::KEY_ACQUAINTANCE,
        QStringLiteral("Key Acquaintance"), QStringLiteral("DubiousInstructionTypeName.KEY_ACQUAINTANCE"));
    expectRoundTrip(handValues(), Hand::LEFT, QStringLiteral("Left"), QStringLiteral("Hand.LEFT"));
    expectRoundTrip(fingerValues(), Finger::LITTLE, QStringLiteral("Little"), QStringLiteral("Finger.LITTLE"));
    expectRoundTrip(reinforcementTypeNameValues(), ReinforcementTypeName::LAST, QStringLiteral("Last"),
        QStringLiteral("ReinforcementTypeName.LAST"));
    // A single blank is a real entry here, so trimming a string before decoding it would turn this
    // value into EMPTY.
    expectRoundTrip(infoQuittingValues(), InfoQuitting::INFO_QUITTING, QStringLiteral(" "),
        QStringLiteral("InfoQuitting.INFO_QUITTING"));
    expectRoundTrip(instructionValues(), Instruction::INSTRUCTION, QString::fromUtf8("फिर एक बार"),
        QStringLiteral("Instruction.INSTRUCTION"));
    // The name misleads: this EMPTY stands for a sentence of its own and not for the empty string,
    // as it does for Hand or Finger.
    expectRoundTrip(instructionValues(), Instruction::EMPTY, QString::fromUtf8("और अंत में एक बार"),
        QStringLiteral("Instruction.EMPTY"));
    expectRoundTrip(instructionAudioValues(), InstructionAudio::FIR_EK_BAR_MP3, QStringLiteral("fir_ek_bar.mp3"),
        QStringLiteral("InstructionAudio.FIR_EK_BAR_MP3"));

    // The samples above touch only some entries, so the sizes guard the rest against being dropped
    // or added unnoticed. The supplements are only counted here; their strings are compared one by
    // one in a test of their own.
    EXPECT_EQ(difficultyTypeNameValues().map.size(), 6);
    EXPECT_EQ(characterTypeNameValues().map.size(), 6);
    EXPECT_EQ(dubiousInstructionTypeNameValues().map.size(), 2);
    EXPECT_EQ(handValues().map.size(), 3);
    EXPECT_EQ(fingerValues().map.size(), 5);
    EXPECT_EQ(reinforcementTypeNameValues().map.size(), 2);
    EXPECT_EQ(infoQuittingValues().map.size(), 2);
    EXPECT_EQ(typingFeedbackSupplementValues().map.size(), 14);
    EXPECT_EQ(instructionValues().map.size(), 2);
    EXPECT_EQ(instructionAudioValues().map.size(), 2);
}

TEST(EnumValuesTest, EmptyAndBlankStrings)
{
    // A null QString equals the empty one as a key, so a string that was not set finds the entry
    // for "" and decodes to EMPTY instead of to no value.
    EXPECT_EQ(handValues().decode(QString()), Hand::EMPTY);
    EXPECT_EQ(fingerValues().decode(QString()), Finger::EMPTY);
    EXPECT_EQ(infoQuittingValues().decode(QString()), InfoQuitting::EMPTY);
    EXPECT_EQ(typingFeedbackSupplementValues().decode(QString()), TypingFeedbackSupplement::EMPTY);
    EXPECT_EQ(handValues().textOf(QString()), QStringLiteral("Hand.EMPTY"));

    // One blank means something different from type to type: it is a value for InfoQuitting but
    // unknown to Hand, whose only entry near it is the empty string.
    EXPECT_EQ(infoQuittingValues().decode(QStringLiteral(" ")), InfoQuitting::INFO_QUITTING);
    EXPECT_FALSE(handValues().decode(QStringLiteral(" ")).has_value());
    EXPECT_EQ(handValues().textOf(QStringLiteral(" ")), QStringLiteral("null"));
    EXPECT_FALSE(handValues().decode(QStringLiteral("left")).has_value());
    EXPECT_FALSE(fingerValues().decode(QStringLiteral("Thumb")).has_value());
}

TEST(EnumValuesTest, TypingFeedbackSupplementKeepsEveryQuoteAndLineBreak)
{
    struct Case {
        TypingFeedbackSupplement value;
        const char* json;
    };
    // Straight and curly quotes are mixed, some are left unpaired, one string starts with a blank
    // and some hold \r\n. Each has to match the content character by character, so an editor that
    // evens out quotes or line ends would break the lookup.
    const Case cases[] = {
        {TypingFeedbackSupplement::EMPTY, ""},
        {TypingFeedbackSupplement::FLUFFY, "\r\n"},
        {TypingFeedbackSupplement::H, "'H’ ‘प’ ‘पतंग का’"},
        {TypingFeedbackSupplement::I, "\"i' 'ग 'गणेशजी का'\""},
        {TypingFeedbackSupplement::J, "‘J’ ‘र' 'रथ का'"},
        {TypingFeedbackSupplement::K, "'K' 'क' 'कबूतर का'"},
        {TypingFeedbackSupplement::L, "'L' 'त' 'तबले का'"},
        {TypingFeedbackSupplement::LEFT_BRACKET, " left bracket 'ड' 'डमरु का"},
        {TypingFeedbackSupplement::PURPLE, "‘सिंगल कोट’ ‘ट’ 'टमाटर का'"},
        {TypingFeedbackSupplement::STICKY, "\"ज' 'जल का'\r\n'ज' व्यंजन है।\""},
        {TypingFeedbackSupplement::TENTACLED, "\"द' 'दरवाजे का'\r\n'द' व्यंजन है।\""},
        {TypingFeedbackSupplement::TYPING_FEEDBACK_SUPPLEMENT, "‘;’ 'च' 'चरखे का'"},
        {TypingFeedbackSupplement::U, "\"‘u’ ‘ह’ ‘ह हल का'\""},
        {TypingFeedbackSupplement::Y, "\"y' 'ब' 'बकरी का ब\""},
    };
    // Matches the size checked for the same map in the sample test, so together they show that the
    // map holds these strings and no others.
    ASSERT_EQ(std::size(cases), 14u);
    for (const auto& c : cases) {
        const QString json = QString::fromUtf8(c.json);
        // The expected text form comes from toString itself, so this call tests the JSON string in
        // both directions and the parsing of the text form, not how the names are spelled.
        expectRoundTrip(typingFeedbackSupplementValues(), c.value, json, toString(c.value));
    }
    // Straight and curly quotes are different strings.
    EXPECT_FALSE(typingFeedbackSupplementValues()
                     .decode(QString::fromUtf8("'H' 'प' 'पतंग का'"))
                     .has_value());
    // FLUFFY is "\r\n"; a lone "\n" must not be taken for it, so line ends may not be converted
    // before decoding.
    EXPECT_FALSE(typingFeedbackSupplementValues().decode(QStringLiteral("\n")).has_value());
}

TEST(EnumValuesTest, ReverseIsBuiltAnewAtEveryRead)
{
    // Held by value and not const, so the test can alter its own copy.
    auto first = difficultyTypeNameValues().reverse();
    EXPECT_EQ(first.value(DifficultyTypeName::WORD_INPUT), QStringLiteral("Word Input"));
    // Replaces the string in this copy only. If reverse handed out shared data, the next read
    // would return "changed".
    first.insert(DifficultyTypeName::WORD_INPUT, QStringLiteral("changed"));
    EXPECT_EQ(difficultyTypeNameValues().reverse().value(DifficultyTypeName::WORD_INPUT), QStringLiteral("Word Input"));
    EXPECT_EQ(difficultyTypeNameValues().reverse().size(), 6);
}

TEST(EnumValuesTest, TextFormsServeTheReadersComparisons)
{
    // Trimmed and lower-cased, the text form keeps its dot and underscores. Code that compares
    // against such lower-case literals depends on both the type name and the value name, so
    // renaming either would break the match silently.
    EXPECT_EQ(toString(LessonTypeName::HELP).trimmed().toLower(), QStringLiteral("lessontypename.help"));
    EXPECT_EQ(toString(ReinforcementTypeName::INITIAL).trimmed().toLower(),
        QStringLiteral("reinforcementtypename.initial"));
    EXPECT_EQ(toString(ReinforcementTypeName::LAST).trimmed().toLower(), QStringLiteral("reinforcementtypename.last"));
    // Here a part of the text is searched for. That works only while the other value does not
    // contain the same words, which the next check confirms.
    EXPECT_TRUE(toString(DubiousInstructionTypeName::KEY_ACQUAINTANCE).toLower().contains(u"key_acquaintance"));
    EXPECT_FALSE(toString(DubiousInstructionTypeName::CHARACTER_PRACTICE).toLower().contains(u"key_acquaintance"));
    EXPECT_TRUE(toString(LessonTypeName::EXACT).toLower().contains(u"exact"));
}

TEST(EnumValuesTest, TextFormsParseOnlyExactly)
{
    EXPECT_EQ(enumFromText<Hand>(u"Hand.RIGHT"), Hand::RIGHT);
    // The type name, the dot and the value name must all fit, with no blanks around them.
    // "Finger.RING" is well formed but belongs to another type, and "null", the text of a missing
    // value, has no way back to a value.
    const char16_t* rejected[] = {
        u"null",
        u"",
        u"Hand.",
        u"Hand",
        u"hand.RIGHT",
        u"Hand.right",
        u"Hand.RIGHT ",
        u" Hand.RIGHT",
        u"HandX.RIGHT",
        u"Hand:RIGHT",
        u"Finger.RING",
    };
    for (const char16_t* text : rejected) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_FALSE(enumFromText<Hand>(text).has_value());
    }
}

TEST(AppEnumTest, NamesOrderAndTextForms)
{
    struct Case {
        QString name;
        QString text;
    };
    // Pairs values and expected names by position, so the order of each enumeration is pinned too:
    // swapping two enumerators fails even though every name is still there.
    const auto check = [](auto values, std::initializer_list<Case> expected) {
        // Guards the indexing below, since values[i] is read once for each expected name. On a
        // mismatch only this lambda returns, and the next enumeration is still checked.
        ASSERT_EQ(values.size(), expected.size());
        std::size_t i = 0;
        // The parsers cannot deduce the enum type from a string, so it is taken from the element
        // type of the container.
        for (const Case& c : expected) {
            using E = typename decltype(values)::value_type;
            SCOPED_TRACE(c.text.toStdString());
            EXPECT_EQ(enumName(values[i]), c.name);
            EXPECT_EQ(toString(values[i]), c.text);
            // The short name and the text form have separate parsers: "word_input" goes through
            // enumFromName, "GameType.word_input" through enumFromText.
            EXPECT_EQ(enumFromName<E>(c.name), values[i]);
            EXPECT_EQ(enumFromText<E>(c.text), values[i]);
            ++i;
        }
    };
    check(allEnumValues<GameType>(),
        {{"character_input", "GameType.character_input"}, {"character_falling", "GameType.character_falling"},
            {"word_input", "GameType.word_input"}, {"word_puzzle", "GameType.word_puzzle"}});
    check(allEnumValues<NavigationState>(),
        {{"before_f10_f11", "NavigationState.before_f10_f11"}, {"pressed_f10_f11", "NavigationState.pressed_f10_f11"},
            {"started_a_lesson_after_f10_f11", "NavigationState.started_a_lesson_after_f10_f11"}});
    check(allEnumValues<LessonListCategory>(),
        {{"all", "LessonListCategory.all"}, {"games", "LessonListCategory.games"},
            {"practice", "LessonListCategory.practice"}, {"test", "LessonListCategory.test"}});
    check(allEnumValues<Screen>(), {{"editProfile", "Screen.editProfile"}, {"signUp", "Screen.signUp"}});
    check(allEnumValues<ArrowDirection>(), {{"left", "ArrowDirection.left"}, {"right", "ArrowDirection.right"}});
    check(allEnumValues<Languages>(),
        {{"SelectLanguage", "Languages.SelectLanguage"}, {"MR", "Languages.MR"}, {"HI", "Languages.HI"},
            {"EN_MR", "Languages.EN_MR"}});

    // Listed in the order of the enumeration, because the loop below compares by index.
    const QStringList formFields = {"confirmPin", "date", "email", "lessonType", "mobile", "month", "name", "none",
        "reasonDetailsText", "reasonType", "state", "uniquePin", "userGender", "userName", "userType", "year"};
    const auto fields = allEnumValues<FormFields>();
    // The cast is needed because a QStringList has a signed size. As an ASSERT, it also keeps
    // formFields from being read past its end.
    ASSERT_EQ(fields.size(), std::size_t(formFields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(enumName(fields[i]), formFields[qsizetype(i)]);
        EXPECT_EQ(toString(fields[i]), QStringLiteral("FormFields.") + formFields[qsizetype(i)]);
    }
    // Names are compared with case here as well: MR is a value of Languages, mr is not.
    EXPECT_FALSE(enumFromName<Languages>(u"mr").has_value());
    EXPECT_FALSE(enumFromText<GameType>(u"GameType.Word_Puzzle").has_value());
}

TEST(GameTypeTest, ChosenFromTheStoredDifficultyName)
{
    // AUDIO and TEXT have no game, so the result has to be an empty optional and not some default
    // game.
    const std::pair<DifficultyTypeName, std::optional<GameType>> cases[] = {
        {DifficultyTypeName::AUDIO, std::nullopt},
        {DifficultyTypeName::CHARACTER_FALLING, GameType::character_falling},
        {DifficultyTypeName::CHARACTER_INPUT, GameType::character_input},
        {DifficultyTypeName::TEXT, std::nullopt},
        {DifficultyTypeName::WORD_INPUT, GameType::word_input},
        {DifficultyTypeName::WORD_PUZZLE, GameType::word_puzzle},
    };
    for (const auto& [difficulty, game] : cases) {
        SCOPED_TRACE(toString(difficulty).toStdString());
        // The function is given the text form and not the enum value:
        // "DifficultyTypeName.WORD_INPUT" holds word_input once lower-cased and leads to
        // GameType::word_input.
        EXPECT_EQ(gameTypeFromDifficultyName(toString(difficulty)), game);
    }
    // Every game name is contained in exactly one difficulty text form.
    for (const GameType game : allEnumValues<GameType>()) {
        int containing = 0;
        for (const DifficultyTypeName d : allEnumValues<DifficultyTypeName>())
            containing += toString(d).toLower().contains(enumName(game)) ? 1 : 0;
        // With two matches, a search by part of the text would depend on the order in which games
        // are tried; with none, the game could not be reached that way. A new difficulty whose
        // name contains an existing game name fails here.
        EXPECT_EQ(containing, 1) << enumName(game).toStdString();
    }
    // "null" is the text form of a missing difficulty, so it must lead to no game, just as an
    // empty string does.
    EXPECT_FALSE(gameTypeFromDifficultyName(QStringLiteral("null")).has_value());
    EXPECT_FALSE(gameTypeFromDifficultyName(QString()).has_value());
}
