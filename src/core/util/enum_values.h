#pragma once

// The program's enumerations, their JSON strings as the content carries them, and their text
// form "Enum.VALUE" (such as "LessonTypeName.WORD_PRACTICE"), which the content import stores and
// the readers compare. Each enumeration is declared once as a list; its values, names, JSON
// strings and look-ups are all derived from that list.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringView>

#include <array>
#include <concepts>
#include <optional>

template <typename E>
struct EnumEntry {
    E value;
    const char* name; // the identifier, as in the text form
    const char16_t* json; // the JSON string; nullptr for enumerations used only inside the program
};

// Specialised for every enumeration by the macros below.
template <typename E>
struct EnumInfo;

template <typename E>
concept NamedEnum = requires {
    { EnumInfo<E>::typeName } -> std::convertible_to<const char*>;
    EnumInfo<E>::entries;
};

template <typename E>
concept JsonEnum = NamedEnum<E> && EnumInfo<E>::hasJson;

#define KORUMBELA_ENUM_ID(id, ...) id,
#define KORUMBELA_ENUM_JSON_ENTRY(id, json) EnumEntry<EnumType> {EnumType::id, #id, json},
#define KORUMBELA_ENUM_PLAIN_ENTRY(id) EnumEntry<EnumType> {EnumType::id, #id, nullptr},

#define KORUMBELA_ENUM(Enum, LIST, ENTRY, withJson)                                                                \
    enum class Enum { LIST(KORUMBELA_ENUM_ID) };                                                                   \
    template <>                                                                                                    \
    struct EnumInfo<Enum> {                                                                                        \
        using EnumType = Enum;                                                                                     \
        static constexpr const char* typeName = #Enum;                                                             \
        static constexpr bool hasJson = withJson;                                                                  \
        static constexpr std::array entries {LIST(ENTRY)};                                                         \
    };

// An enumeration whose values arrive as JSON strings in the content.
#define KORUMBELA_JSON_ENUM(Enum, LIST) KORUMBELA_ENUM(Enum, LIST, KORUMBELA_ENUM_JSON_ENTRY, true)
// An enumeration used only inside the program.
#define KORUMBELA_APP_ENUM(Enum, LIST) KORUMBELA_ENUM(Enum, LIST, KORUMBELA_ENUM_PLAIN_ENTRY, false)

// ---- Enumerations with JSON strings (in the order of their maps) ----

// Lesson types of sub-lessons, character types and expected input types of sub-tasks.
#define KORUMBELA_LESSON_TYPE_NAME(X)                                                                              \
    X(ANY_OF, u"Any Of")                                                                                           \
    X(ATLEAST_OF, u"Atleast Of")                                                                                   \
    X(CHARACTER, u"Character")                                                                                     \
    X(CHARACTER_ACQUAINTANCE, u"Character Acquaintance")                                                           \
    X(CHARACTER_EDITING_ACQUAINTANCE, u"Character Editing Acquaintance")                                           \
    X(CHARACTER_EDITING_PRACTICE, u"Character Editing Practice")                                                   \
    X(CHARACTER_EDITING_TEST, u"Character Editing Test")                                                           \
    X(CHARACTER_NAVIGATION_ACQUAINTANCE, u"Character Navigation Acquaintance")                                     \
    X(CHARACTER_NAVIGATION_PRACTICE, u"Character Navigation Practice")                                             \
    X(CHARACTER_NAVIGATION_TEST, u"Character Navigation Test")                                                     \
    X(CHARACTER_PRACTICE, u"Character Practice")                                                                   \
    X(CHARACTER_TEST, u"Character Test")                                                                           \
    X(CHARACTER_WITHOUT_KANA_MATRA_ACQUAINTANCE, u"Character Without Kana Matra Acquaintance")                     \
    X(CHARACTER_WITHOUT_KANA_MATRA_PRACTICE, u"Character Without Kana Matra Practice")                             \
    X(CURSOR_POSITION, u"Cursor Position")                                                                         \
    X(DEPENDENT_VOWEL, u"Dependent Vowel")                                                                         \
    X(EXACT, u"Exact")                                                                                             \
    X(EXPLORATION_KEYS, u"Exploration Keys")                                                                       \
    X(HELP, u"Help")                                                                                               \
    X(INDEPENDENT_VOWEL, u"Independent Vowel")                                                                     \
    X(KEY_ACQUAINTANCE, u"Key Acquaintance")                                                                       \
    X(LINE_EDITING_TEST, u"Line Editing Test")                                                                     \
    X(LINE_NAVIGATION_PRACTICE, u"Line Navigation Practice")                                                       \
    X(LINE_NAVIGATION_TEST, u"Line Navigation Test")                                                               \
    X(MIXED, u"Mixed")                                                                                             \
    X(NAVIGATION_ACQUAINTANCE, u"Navigation Acquaintance")                                                         \
    X(NAVIGATION_PRACTICE, u"Navigation Practice")                                                                 \
    X(NON_CHARACTER, u"Non Character")                                                                             \
    X(NUMBER, u"Number")                                                                                           \
    X(SENTENCE_PRACTICE, u"Sentence Practice")                                                                     \
    X(SENTENCE_TEST, u"Sentence Test")                                                                             \
    X(SOME_OF, u"Some Of")                                                                                         \
    X(WITH_BACK_SPACE, u"With BackSpace")                                                                          \
    X(WITH_DELETE, u"With Delete")                                                                                 \
    X(WITH_SHIFT, u"With Shift")                                                                                   \
    X(WORD_EDITING_PRACTICE, u"Word Editing Practice")                                                             \
    X(WORD_EDITING_TEST, u"Word Editing Test")                                                                     \
    X(WORD_NAVIGATION_ACQUAINTANCE, u"Word Navigation Acquaintance")                                               \
    X(WORD_NAVIGATION_PRACTICE, u"Word Navigation Practice")                                                       \
    X(WORD_NAVIGATION_TEST, u"Word Navigation Test")                                                               \
    X(WORD_PRACTICE, u"Word Practice")                                                                             \
    X(WORD_PRACTICE_REINFORCEMENT, u"Word Practice Reinforcement")                                                 \
    X(WORD_TEST, u"Word Test")                                                                                     \
    X(WORD_PRACTICE_WITH_STEPS, u"Word Practice with Steps")
KORUMBELA_JSON_ENUM(LessonTypeName, KORUMBELA_LESSON_TYPE_NAME)

// Game kinds of the game difficulty types, and the two kinds of game instruction.
#define KORUMBELA_DIFFICULTY_TYPE_NAME(X)                                                                          \
    X(AUDIO, u"Audio")                                                                                             \
    X(CHARACTER_FALLING, u"Character Falling")                                                                     \
    X(CHARACTER_INPUT, u"Character Input")                                                                         \
    X(TEXT, u"Text")                                                                                               \
    X(WORD_INPUT, u"Word Input")                                                                                   \
    X(WORD_PUZZLE, u"Word Puzzle")
KORUMBELA_JSON_ENUM(DifficultyTypeName, KORUMBELA_DIFFICULTY_TYPE_NAME)

#define KORUMBELA_CHARACTER_TYPE_NAME(X)                                                                           \
    X(CHARACTER, u"Character")                                                                                     \
    X(DEPENDENT_VOWEL, u"Dependent Vowel")                                                                         \
    X(INDEPENDENT_VOWEL, u"Independent Vowel")                                                                     \
    X(NON_CHARACTER, u"Non Character")                                                                             \
    X(NUMBER, u"Number")                                                                                           \
    X(PUNCTUATION, u"Punctuation")
KORUMBELA_JSON_ENUM(CharacterTypeName, KORUMBELA_CHARACTER_TYPE_NAME)

#define KORUMBELA_DUBIOUS_INSTRUCTION_TYPE_NAME(X)                                                                 \
    X(CHARACTER_PRACTICE, u"Character Practice")                                                                   \
    X(KEY_ACQUAINTANCE, u"Key Acquaintance")
KORUMBELA_JSON_ENUM(DubiousInstructionTypeName, KORUMBELA_DUBIOUS_INSTRUCTION_TYPE_NAME)

#define KORUMBELA_HAND(X)                                                                                          \
    X(EMPTY, u"")                                                                                                  \
    X(LEFT, u"Left")                                                                                               \
    X(RIGHT, u"Right")
KORUMBELA_JSON_ENUM(Hand, KORUMBELA_HAND)

#define KORUMBELA_FINGER(X)                                                                                        \
    X(EMPTY, u"")                                                                                                  \
    X(INDEX, u"Index")                                                                                             \
    X(LITTLE, u"Little")                                                                                           \
    X(MIDDLE, u"Middle")                                                                                           \
    X(RING, u"Ring")
KORUMBELA_JSON_ENUM(Finger, KORUMBELA_FINGER)

#define KORUMBELA_REINFORCEMENT_TYPE_NAME(X)                                                                       \
    X(INITIAL, u"Initial")                                                                                         \
    X(LAST, u"Last")
KORUMBELA_JSON_ENUM(ReinforcementTypeName, KORUMBELA_REINFORCEMENT_TYPE_NAME)

#define KORUMBELA_INFO_QUITTING(X)                                                                                 \
    X(EMPTY, u"")                                                                                                  \
    X(INFO_QUITTING, u" ")
KORUMBELA_JSON_ENUM(InfoQuitting, KORUMBELA_INFO_QUITTING)

// Sample feedback texts as the content carries them: straight apostrophes mixed with curly single
// quotes, Devanagari words and CR LF line breaks. Escaped so that no compiler depends on the
// source file's encoding; the readable text is beside each.
#define KORUMBELA_TYPING_FEEDBACK_SUPPLEMENT(X)                                                                    \
    X(EMPTY, u"")                                                                                                  \
    X(FLUFFY, u"\r\n")                                                                                             \
    /* 'H’ ‘प’ ‘पतंग का’ */                                                                                        \
    X(H, u"'H\u2019 \u2018\u092A\u2019 \u2018\u092A\u0924\u0902\u0917 \u0915\u093E\u2019")                         \
    /* "i' 'ग 'गणेशजी का'" */                                                                                      \
    X(I, u"\"i' '\u0917 '\u0917\u0923\u0947\u0936\u091C\u0940 \u0915\u093E'\"")                                    \
    /* ‘J’ ‘र' 'रथ का' */                                                                                           \
    X(J, u"\u2018J\u2019 \u2018\u0930' '\u0930\u0925 \u0915\u093E'")                                               \
    /* 'K' 'क' 'कबूतर का' */                                                                                       \
    X(K, u"'K' '\u0915' '\u0915\u092C\u0942\u0924\u0930 \u0915\u093E'")                                            \
    /* 'L' 'त' 'तबले का' */                                                                                        \
    X(L, u"'L' '\u0924' '\u0924\u092C\u0932\u0947 \u0915\u093E'")                                                  \
    /*  left bracket 'ड' 'डमरु का */                                                                                \
    X(LEFT_BRACKET, u" left bracket '\u0921' '\u0921\u092E\u0930\u0941 \u0915\u093E")                              \
    /* ‘सिंगल कोट’ ‘ट’ 'टमाटर का' */                                                                                 \
    X(PURPLE,                                                                                                      \
        u"\u2018\u0938\u093F\u0902\u0917\u0932 \u0915\u094B\u091F\u2019 \u2018\u091F\u2019 "                       \
        u"'\u091F\u092E\u093E\u091F\u0930 \u0915\u093E'")                                                          \
    /* "ज' 'जल का'<CR LF>'ज' व्यंजन है।" */                                                                          \
    X(STICKY, u"\"\u091C' '\u091C\u0932 \u0915\u093E'\r\n'\u091C' \u0935\u094D\u092F\u0902\u091C\u0928 \u0939\u0948\u0964\"") \
    /* "द' 'दरवाजे का'<CR LF>'द' व्यंजन है।" */                                                                        \
    X(TENTACLED,                                                                                                   \
        u"\"\u0926' '\u0926\u0930\u0935\u093E\u091C\u0947 \u0915\u093E'\r\n"                                       \
        u"'\u0926' \u0935\u094D\u092F\u0902\u091C\u0928 \u0939\u0948\u0964\"")                                     \
    /* ‘;’ 'च' 'चरखे का' */                                                                                         \
    X(TYPING_FEEDBACK_SUPPLEMENT, u"\u2018;\u2019 '\u091A' '\u091A\u0930\u0916\u0947 \u0915\u093E'")               \
    /* "‘u’ ‘ह’ ‘ह हल का'" */                                                                                       \
    X(U, u"\"\u2018u\u2019 \u2018\u0939\u2019 \u2018\u0939 \u0939\u0932 \u0915\u093E'\"")                          \
    /* "y' 'ब' 'बकरी का ब" */                                                                                       \
    X(Y, u"\"y' '\u092C' '\u092C\u0915\u0930\u0940 \u0915\u093E \u092C\"")
KORUMBELA_JSON_ENUM(TypingFeedbackSupplement, KORUMBELA_TYPING_FEEDBACK_SUPPLEMENT)

// The two reinforcement instructions: "और अंत में एक बार" and "फिर एक बार".
#define KORUMBELA_INSTRUCTION(X)                                                                                   \
    X(EMPTY, u"\u0914\u0930 \u0905\u0902\u0924 \u092E\u0947\u0902 \u090F\u0915 \u092C\u093E\u0930")                \
    X(INSTRUCTION, u"\u092B\u093F\u0930 \u090F\u0915 \u092C\u093E\u0930")
KORUMBELA_JSON_ENUM(Instruction, KORUMBELA_INSTRUCTION)

#define KORUMBELA_INSTRUCTION_AUDIO(X)                                                                             \
    X(ANTMEEKBAR_MP3, u"antmeekbar.mp3")                                                                           \
    X(FIR_EK_BAR_MP3, u"fir_ek_bar.mp3")
KORUMBELA_JSON_ENUM(InstructionAudio, KORUMBELA_INSTRUCTION_AUDIO)

// ---- Enumerations used only inside the program ----

// The four games, in the order in which a difficulty name is matched against them.
#define KORUMBELA_GAME_TYPE(X) X(character_input) X(character_falling) X(word_input) X(word_puzzle)
KORUMBELA_APP_ENUM(GameType, KORUMBELA_GAME_TYPE)

// Whether a games or tests list was opened from a lesson with F10/F11, and whether a lesson was
// then started from it.
#define KORUMBELA_NAVIGATION_STATE(X) X(before_f10_f11) X(pressed_f10_f11) X(started_a_lesson_after_f10_f11)
KORUMBELA_APP_ENUM(NavigationState, KORUMBELA_NAVIGATION_STATE)

#define KORUMBELA_LESSON_LIST_CATEGORY(X) X(all) X(games) X(practice) X(test)
KORUMBELA_APP_ENUM(LessonListCategory, KORUMBELA_LESSON_LIST_CATEGORY)

// The first failing field of a form; `none` when every field passes.
#define KORUMBELA_FORM_FIELDS(X)                                                                                   \
    X(confirmPin) X(date) X(email) X(lessonType) X(mobile) X(month) X(name) X(none) X(reasonDetailsText)           \
        X(reasonType) X(state) X(uniquePin) X(userGender) X(userName) X(userType) X(year)
KORUMBELA_APP_ENUM(FormFields, KORUMBELA_FORM_FIELDS)

// Which form a shared drop-down serves.
#define KORUMBELA_SCREEN(X) X(editProfile) X(signUp)
KORUMBELA_APP_ENUM(Screen, KORUMBELA_SCREEN)

#define KORUMBELA_ARROW_DIRECTION(X) X(left) X(right)
KORUMBELA_APP_ENUM(ArrowDirection, KORUMBELA_ARROW_DIRECTION)

// The entries of the course-language dialog; a value's name is the stored course language code.
#define KORUMBELA_LANGUAGES(X) X(SelectLanguage) X(MR) X(HI) X(EN_MR)
KORUMBELA_APP_ENUM(Languages, KORUMBELA_LANGUAGES)

// ---- Names, text forms and look-ups, for every enumeration above ----

// What a column holds for a value that the JSON did not name.
inline constexpr QStringView kNullEnumText = u"null";

template <NamedEnum E>
constexpr const EnumEntry<E>* enumEntry(E value)
{
    for (const auto& entry : EnumInfo<E>::entries)
        if (entry.value == value)
            return &entry;
    return nullptr;
}

// Every value, in the order of the declaration.
template <NamedEnum E>
constexpr std::array<E, EnumInfo<E>::entries.size()> allEnumValues()
{
    std::array<E, EnumInfo<E>::entries.size()> values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = EnumInfo<E>::entries[i].value;
    return values;
}

// The value's name alone ("word_puzzle", "MR").
template <NamedEnum E>
QString enumName(E value)
{
    const auto* entry = enumEntry(value);
    return entry ? QString::fromLatin1(entry->name) : QString();
}

// The text form: the enumeration's name, a dot and the value's name ("LessonTypeName.WORD_PRACTICE").
template <NamedEnum E>
QString toString(E value)
{
    return QString::fromLatin1(EnumInfo<E>::typeName) + u'.' + enumName(value);
}

// The text form, or "null" for no value.
template <NamedEnum E>
QString toString(std::optional<E> value)
{
    return value ? toString(*value) : kNullEnumText.toString();
}

// The value of a name alone; exact comparison.
template <NamedEnum E>
std::optional<E> enumFromName(QStringView name)
{
    for (const auto& entry : EnumInfo<E>::entries)
        if (name == QLatin1String(entry.name))
            return entry.value;
    return std::nullopt;
}

// The value of a text form; exact comparison. "null" and any other text give nothing.
template <NamedEnum E>
std::optional<E> enumFromText(QStringView text)
{
    const QLatin1String prefix(EnumInfo<E>::typeName);
    if (!text.startsWith(prefix) || text.size() <= prefix.size() || text[prefix.size()] != u'.')
        return std::nullopt;
    return enumFromName<E>(text.mid(prefix.size() + 1));
}

// The JSON string of a value of an enumeration that has them.
template <JsonEnum E>
QString enumJson(E value)
{
    const auto* entry = enumEntry(value);
    return entry ? QString::fromUtf16(entry->json) : QString();
}

// Pairs an enumeration with the table from each of its JSON strings to its value.
template <JsonEnum E>
class EnumValues {
public:
    EnumValues()
        : map(buildMap())
    {
    }

    // JSON string -> value; compared exactly (case and blanks count).
    const QHash<QString, E> map;

    // The value of a JSON string, or nothing for a string outside the map.
    std::optional<E> decode(const QString& json) const
    {
        const auto it = map.constFind(json);
        if (it == map.constEnd())
            return std::nullopt;
        return *it;
    }

    // What the content import stores for a JSON string: the text form, or "null".
    QString textOf(const QString& json) const { return toString(decode(json)); }

    // Value -> JSON string, built anew at every call.
    QMap<E, QString> reverse() const
    {
        QMap<E, QString> result;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            result.insert(it.value(), it.key());
        return result;
    }

private:
    static QHash<QString, E> buildMap()
    {
        QHash<QString, E> result;
        for (const auto& entry : EnumInfo<E>::entries)
            result.insert(QString::fromUtf16(entry.json), entry.value);
        return result;
    }
};

// One holder per enumeration with JSON strings, made on first use and kept for the run.
const EnumValues<LessonTypeName>& lessonTypeNameValues();
const EnumValues<DifficultyTypeName>& difficultyTypeNameValues();
const EnumValues<CharacterTypeName>& characterTypeNameValues();
const EnumValues<DubiousInstructionTypeName>& dubiousInstructionTypeNameValues();
const EnumValues<Hand>& handValues();
const EnumValues<Finger>& fingerValues();
const EnumValues<ReinforcementTypeName>& reinforcementTypeNameValues();
const EnumValues<InfoQuitting>& infoQuittingValues();
const EnumValues<TypingFeedbackSupplement>& typingFeedbackSupplementValues();
const EnumValues<Instruction>& instructionValues();
const EnumValues<InstructionAudio>& instructionAudioValues();

// The game of a stored difficulty name ("DifficultyTypeName.WORD_PUZZLE" gives word_puzzle): the
// first GameType, in declaration order, whose name is contained in the lower-cased text. The
// audio and text instruction kinds give no game.
std::optional<GameType> gameTypeFromDifficultyName(const QString& difficultyName);
