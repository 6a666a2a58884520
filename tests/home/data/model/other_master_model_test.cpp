/*
 * Decodes a content body into an OtherMasterModel and checks three things: what the values of an
 * intact body become, which edits are refused and under which key, and which gaps are tolerated. A
 * body starts as the CBOR map from fixture(), may pass through edited(), which changes the value
 * at a dotted path, and ends in parse(), which writes it as JSON text and decodes that.
 * failureOf() wraps parse() so that a refusal can be compared as text. The tests share no state,
 * since each starts from its own fixture().
 */
#include "home/data/model/other_master_model.h"

#include "home/data/content_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace content_test;

using other_master_model::OtherMasterModel;

QCborMap fixture()
{
    return fixtureBody(QStringLiteral("content/other_master.json"));
}

// Going through JSON text means that an edit made on the CBOR map is judged after a full write and
// read, not by handing the map over directly.
OtherMasterModel parse(const QCborMap& body)
{
    return OtherMasterModel::decode(jsonText(body));
}

// The failure of a body, or "<parsed>".
QString failureOf(const QCborMap& body)
{
    // Other exception types are not caught here and so fail the running test. When nothing is
    // thrown, the result "<parsed>" begins with none of the expected keys, so a body that is
    // wrongly accepted shows up as a mismatch.
    try {
        parse(body);
    } catch (const JsonValueException& failure) {
        return failure.message();
    }
    return QStringLiteral("<parsed>");
}

TEST(OtherMasterModelTest, ReadsTheWholeFixture)
{
    const OtherMasterModel model = parse(fixture());
    // ASSERT ends the test on a wrong size, before the indexing below could reach past the end of
    // the list.
    ASSERT_EQ(model.characters.size(), 2);
    const CharacterBaseEntity& f = model.characters[0];
    EXPECT_EQ(f.usesShift, false);
    EXPECT_EQ(f.hand, Hand::LEFT);
    EXPECT_EQ(f.finger, Finger::INDEX);
    // toInteger() falls back to 0 for a value that holds no number, so 70 cannot come from an
    // absent code.
    EXPECT_EQ(f.keyImageCode.toInteger(), 70);
    EXPECT_TRUE(f.image.isArray());
    EXPECT_EQ(f.characterType.name, CharacterTypeName::DEPENDENT_VOWEL);

    const CharacterBaseEntity& space = model.characters[1];
    EXPECT_EQ(space.usesShift, std::nullopt) << "the key is \"uses_shift?\", with the question mark";
    // Hand::EMPTY is a value, not an absence: a character without a hand is refused, as the next
    // test shows, while its finger may be nullopt.
    EXPECT_EQ(space.hand, Hand::EMPTY);
    EXPECT_EQ(space.finger, std::nullopt);
    EXPECT_EQ(space.characterType.name, std::nullopt);

    ASSERT_EQ(model.games.size(), 2);
    EXPECT_EQ(model.games[0].difficultyType.name, DifficultyTypeName::CHARACTER_FALLING);
    // Instruction types are looked up in the same enum as difficulty types, so a change to
    // DifficultyTypeName affects both.
    EXPECT_EQ(model.games[0].gameInstructions[0].gameInstructionType.name, DifficultyTypeName::TEXT);
    EXPECT_EQ(model.games[0].levels[0].number, std::nullopt);
    EXPECT_EQ(model.games[0].levels[0].steps[0].image.toInteger(), 3);
    // An unknown type name becomes nullopt and the game stays in the list, whereas the hand "left"
    // fails the whole body.
    EXPECT_EQ(model.games[1].difficultyType.name, std::nullopt) << "\"word puzzle\" is not \"Word Puzzle\"";
    EXPECT_TRUE(model.games[1].levels.isEmpty());

    ASSERT_EQ(model.dubiousKey.size(), 1);
    EXPECT_EQ(model.dubiousKey[0].rows[0].hand, std::nullopt) << "a row's hand may miss";
    EXPECT_EQ(model.dubiousKey[0].rows[0].finger, Finger::LITTLE);
    EXPECT_EQ(model.dubiousKey[0].rows[0].dubiousInstructionTypes[0].name, DubiousInstructionTypeName::KEY_ACQUAINTANCE);
    // An instruction type whose name gives nullopt keeps its place, so index 1 still exists.
    EXPECT_EQ(model.dubiousKey[0].rows[0].dubiousInstructionTypes[1].name, std::nullopt);

    EXPECT_EQ(model.messageCategories[0].messageGroups[0].messageDetails.size(), 2);
    // The blanks at both ends belong to the expected text: decoding does not trim it.
    EXPECT_EQ(model.soundConfigurations[1].intent, QStringLiteral(" SubLessonStart "));

    const ConfigurationBaseEntity& configuration = model.configuration;
    EXPECT_EQ(configuration.isLessonLocked, true);
    EXPECT_EQ(configuration.firstTestNoMr, 5);
    EXPECT_EQ(configuration.masterTestNoEnKn, 12);
    EXPECT_EQ(configuration.firstTestNoDe, std::nullopt);
    EXPECT_EQ(configuration.configurationGame.configurationGamePoint.little, std::nullopt);
    EXPECT_EQ(configuration.evaluation.certificateGrade.accuracyGrade.a, 90);
    EXPECT_EQ(configuration.evaluation.certificateGrade.certificateGradeSpeed.a, std::nullopt)
        << "lower-case a, b, c are not the keys A, B, C";
}

// Edits of the fixture that must fail, each with the key that the message names.
TEST(OtherMasterModelTest, RefusesMissingPartsAndValuesOfTheWrongKind)
{
    // Each row holds a path, its new value and the key expected in the message. A number in a path
    // picks a list item; std::nullopt takes the value out, while QCborValue(nullptr) leaves a JSON
    // null, and both are refused for a required part. The key names the owning type and not the
    // full path, so "characters.0.hand" is reported as "Character.hand"; a bad list item adds its
    // index, as in "keystrokes[0]".
    const std::tuple<const char*, std::optional<QCborValue>, const char*> cases[] = {
        {"configuration", std::nullopt, "OtherMasterModel.configuration"},
        {"configuration", QCborValue(nullptr), "OtherMasterModel.configuration"},
        {"sound_configurations", std::nullopt, "OtherMasterModel.sound_configurations"},
        {"characters", QCborValue(QStringLiteral("x")), "OtherMasterModel.characters"},
        {"configuration.idle_scenario", std::nullopt, "Configuration.idle_scenario"},
        {"configuration.configuration_lesson", std::nullopt, "Configuration.configuration_lesson"},
        {"configuration.feedback_message", std::nullopt, "Configuration.feedback_message"},
        {"configuration.configuration_game", std::nullopt, "Configuration.configuration_game"},
        {"configuration.evaluation", QCborValue(1), "Configuration.evaluation"},
        {"configuration.evaluation.accuracy", std::nullopt, "Evaluation.accuracy"},
        {"configuration.evaluation.speed", std::nullopt, "Evaluation.speed"},
        {"configuration.evaluation.certificate_grade", std::nullopt, "Evaluation.certificate_grade"},
        {"configuration.evaluation.certificate_grade.accuracy_grade", std::nullopt, "CertificateGrade.accuracy_grade"},
        {"configuration.evaluation.certificate_grade.certificate_grade_speed", std::nullopt,
            "CertificateGrade.certificate_grade_speed"},
        {"configuration.configuration_game.configuration_game_time", std::nullopt, "ConfigurationGame.configuration_game_time"},
        {"configuration.configuration_game.configuration_game_point", std::nullopt, "ConfigurationGame.configuration_game_point"},
        {"configuration.evaluation.accuracy.lower_level_slab", QCborValue(QStringLiteral("40")), "Accuracy.lower_level_slab"},
        {"configuration.is_lesson_locked", QCborValue(1), "Configuration.is_lesson_locked"},
        {"message_categories.0.message_groups.0.message_details", std::nullopt, "MessageGroup.message_details"},
        {"characters.0.hand", QCborValue(QStringLiteral("left")), "Character.hand"},
        {"characters.0.hand", std::nullopt, "Character.hand"},
        {"characters.0.hand", QCborValue(nullptr), "Character.hand"},
        {"characters.0.character_type", std::nullopt, "Character.character_type"},
        {"characters.0.uses_shift?", QCborValue(QStringLiteral("true")), "Character.uses_shift?"},
        {"games.0.difficulty_type", std::nullopt, "Game.difficulty_type"},
        {"games.0.game_instructions.0.game_instruction_type", std::nullopt, "GameInstruction.game_instruction_type"},
        {"games.0.levels.0.steps", std::nullopt, "Level.steps"},
        {"games.0.published", QCborValue(QStringLiteral("yes")), "Game.published"},
        {"dubious_key.0.tasks", std::nullopt, "DubiousKey.tasks"},
        {"dubious_key.0.tasks", QCborValue(nullptr), "DubiousKey.tasks"},
        {"dubious_key.0.rows.0.dubious_instruction_types", std::nullopt, "Row.dubious_instruction_types"},
        {"keystrokes.0", QCborValue(5), "OtherMasterModel.keystrokes[0]"},
    };
    for (const auto& [path, value, key] : cases) {
        // A fresh fixture for each row keeps the edits apart, so a failure can come from that
        // row's edit alone.
        const QString message = failureOf(edited(fixture(), QLatin1String(path), value));
        // The colon closes the key: without it, a message about a longer key with the same
        // beginning would pass too.
        EXPECT_TRUE(message.startsWith(QLatin1String(key) + u':')) << path << ": " << message.toStdString();
    }
}

TEST(OtherMasterModelTest, AcceptsEmptyListsAndAbsentOptionalValues)
{
    QCborMap body = fixture();
    // Here the edits pile up in one body. An empty list is accepted where a missing one is
    // refused, as "sound_configurations" shows in the test above.
    for (const char* list : {"characters", "keystrokes", "games", "dubious_key", "message_categories", "sound_configurations"})
        body = edited(body, QLatin1String(list), QCborArray());
    for (const char* key : {"is_lesson_locked", "first_test_no_mr", "master_test_no_mr", "first_test_no_hi",
             "master_test_no_en_kn"})
        body = edited(body, QStringLiteral("configuration.") + QLatin1String(key), std::nullopt);
    const OtherMasterModel model = parse(body);
    EXPECT_TRUE(model.characters.isEmpty());
    EXPECT_TRUE(model.soundConfigurations.isEmpty());
    EXPECT_EQ(model.configuration.isLessonLocked, std::nullopt);
    EXPECT_EQ(model.configuration.firstTestNoMr, std::nullopt);
    // A value next to the removed ones still has its number, so the gaps did not disturb the rest
    // of the configuration.
    EXPECT_EQ(model.configuration.evaluation.accuracy.highLevelSlab, 90);

    // A dubious key's tasks may be any list; a step's image any value.
    const OtherMasterModel relaxed = parse(
        edited(edited(fixture(), QStringLiteral("dubious_key.0.tasks"), QCborArray {QStringLiteral("a"), 1}),
            QStringLiteral("games.0.levels.0.steps.0.image"), QCborMap {{QStringLiteral("x"), true}}));
    // The same image was the number 3 in the untouched fixture; as a map it is kept in its own
    // kind, not converted.
    EXPECT_TRUE(relaxed.games[0].levels[0].steps[0].image.isMap());
}

} // namespace
