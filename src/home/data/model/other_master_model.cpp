/*
 * Turns the reference data of a course language from JSON text into typed records. The small
 * readers each take one object through JsonFields and call one another for nested objects, so a
 * wrong value anywhere below leaves as an exception. At the top, readEach walks the body and
 * passes each finished element to an OtherMasterReceiver. Building a whole model and merely
 * checking a body are that same walk with different receivers, while replay sends an already built
 * model through the same calls. forEachList is the one table that keeps reading and replaying in
 * step.
 */
#include "home/data/model/other_master_model.h"

#include <QJsonDocument>

namespace other_master_model {

using namespace Qt::StringLiterals;

// The reader pattern used throughout: JsonFields gets the model name for its error messages, and
// members are read in the order written. That order decides which of several wrong values is
// reported: with both id and ticker_sound wrong, the error names id.
IdleScenario IdleScenario::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "IdleScenario");
    IdleScenario scenario;
    scenario.id = fields.integer("id"_L1);
    scenario.tickerSound = fields.integer("ticker_sound"_L1);
    scenario.repeatInterval = fields.integer("repeat_interval"_L1);
    scenario.repetitionCount = fields.integer("repetition_count"_L1);
    scenario.configurationId = fields.integer("configuration_id"_L1);
    return scenario;
}

ConfigurationLesson ConfigurationLesson::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "ConfigurationLesson");
    ConfigurationLesson lesson;
    lesson.id = fields.integer("id"_L1);
    lesson.spellOutCount = fields.integer("spell_out_count"_L1);
    lesson.reinforcementCount = fields.integer("reinforcement_count"_L1);
    lesson.configurationId = fields.integer("configuration_id"_L1);
    return lesson;
}

FeedbackMessage FeedbackMessage::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "FeedbackMessage");
    FeedbackMessage message;
    message.id = fields.integer("id"_L1);
    message.positionGuidance = fields.integer("position_guidance"_L1);
    message.humanHelp = fields.integer("human_help"_L1);
    message.longKeyPressTimer = fields.integer("long_key_press_timer"_L1);
    message.configurationId = fields.integer("configuration_id"_L1);
    return message;
}

// Reads both the time and the point object of a game, so an error names
// ConfigurationGamePointClass whichever of the two held the bad value.
ConfigurationGamePointClass ConfigurationGamePointClass::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "ConfigurationGamePointClass");
    ConfigurationGamePointClass point;
    point.id = fields.integer("id"_L1);
    point.enough = fields.integer("enough"_L1);
    point.some = fields.integer("some"_L1);
    point.little = fields.integer("little"_L1);
    point.configurationGameId = fields.integer("configuration_game_id"_L1);
    return point;
}

ConfigurationGame ConfigurationGame::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "ConfigurationGame");
    ConfigurationGame game;
    game.id = fields.integer("id"_L1);
    game.configurationId = fields.integer("configuration_id"_L1);
    // Both objects go through the same reader and must therefore use the same keys (enough, some,
    // little); only the key they are found under tells them apart.
    game.configurationGameTime = ConfigurationGamePointClass::fromJson(fields.object("configuration_game_time"_L1));
    game.configurationGamePoint = ConfigurationGamePointClass::fromJson(fields.object("configuration_game_point"_L1));
    return game;
}

Accuracy Accuracy::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Accuracy");
    Accuracy accuracy;
    accuracy.id = fields.integer("id"_L1);
    accuracy.lowerLevelSlab = fields.integer("lower_level_slab"_L1);
    accuracy.middleLevelSlab = fields.integer("middle_level_slab"_L1);
    accuracy.highLevelSlab = fields.integer("high_level_slab"_L1);
    accuracy.testPassingPercentage = fields.integer("test_passing_percentage"_L1);
    accuracy.evaluationId = fields.integer("evaluation_id"_L1);
    return accuracy;
}

// The grade keys are upper case in the JSON although the members are lower case. JSON keys are
// case sensitive, so "a" would not match "A".
AccuracyGrade AccuracyGrade::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "AccuracyGrade");
    AccuracyGrade grade;
    grade.id = fields.integer("id"_L1);
    grade.a = fields.integer("A"_L1);
    grade.b = fields.integer("B"_L1);
    grade.c = fields.integer("C"_L1);
    grade.certificateGradeId = fields.integer("certificate_grade_id"_L1);
    return grade;
}

CertificateGrade CertificateGrade::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "CertificateGrade");
    CertificateGrade grade;
    grade.id = fields.integer("id"_L1);
    grade.evaluationId = fields.integer("evaluation_id"_L1);
    grade.accuracyGrade = AccuracyGrade::fromJson(fields.object("accuracy_grade"_L1));
    grade.certificateGradeSpeed = AccuracyGrade::fromJson(fields.object("certificate_grade_speed"_L1));
    return grade;
}

Evaluation Evaluation::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Evaluation");
    Evaluation evaluation;
    evaluation.id = fields.integer("id"_L1);
    evaluation.configurationId = fields.integer("configuration_id"_L1);
    evaluation.accuracy = Accuracy::fromJson(fields.object("accuracy"_L1));
    // The speed object is read with the keys of the accuracy object, test_passing_percentage and
    // evaluation_id included.
    evaluation.speed = Accuracy::fromJson(fields.object("speed"_L1));
    evaluation.certificateGrade = CertificateGrade::fromJson(fields.object("certificate_grade"_L1));
    return evaluation;
}

// Reads the single configuration object with its five nested objects. They are read in place, so a
// failure in any of them leaves this function by exception and no partly filled configuration is
// returned.
Configuration Configuration::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Configuration");
    Configuration configuration;
    configuration.id = fields.integer("id"_L1);
    configuration.commonTestImage = fields.text("common_test_image"_L1);
    configuration.idleScenario = IdleScenario::fromJson(fields.object("idle_scenario"_L1));
    configuration.configurationLesson = ConfigurationLesson::fromJson(fields.object("configuration_lesson"_L1));
    configuration.feedbackMessage = FeedbackMessage::fromJson(fields.object("feedback_message"_L1));
    configuration.configurationGame = ConfigurationGame::fromJson(fields.object("configuration_game"_L1));
    configuration.evaluation = Evaluation::fromJson(fields.object("evaluation"_L1));
    configuration.isLessonLocked = fields.flag("is_lesson_locked"_L1);
    // Each suffix has a pair of numbers, a first and a master test. A new suffix needs a member in
    // the base entity and two reads here; the order of the pairs matters only for which error
    // comes first.
    configuration.firstTestNoMr = fields.integer("first_test_no_mr"_L1);
    configuration.firstTestNoHi = fields.integer("first_test_no_hi"_L1);
    configuration.firstTestNoEn = fields.integer("first_test_no_en"_L1);
    configuration.firstTestNoEnMr = fields.integer("first_test_no_en_mr"_L1);
    configuration.masterTestNoMr = fields.integer("master_test_no_mr"_L1);
    configuration.masterTestNoHi = fields.integer("master_test_no_hi"_L1);
    configuration.masterTestNoEn = fields.integer("master_test_no_en"_L1);
    configuration.masterTestNoEnMr = fields.integer("master_test_no_en_mr"_L1);
    configuration.firstTestNoDe = fields.integer("first_test_no_de"_L1);
    configuration.masterTestNoDe = fields.integer("master_test_no_de"_L1);
    configuration.firstTestNoEnHi = fields.integer("first_test_no_en_hi"_L1);
    configuration.masterTestNoEnHi = fields.integer("master_test_no_en_hi"_L1);
    configuration.firstTestNoEnKn = fields.integer("first_test_no_en_kn"_L1);
    configuration.masterTestNoEnKn = fields.integer("master_test_no_en_kn"_L1);
    return configuration;
}

SoundConfiguration SoundConfiguration::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "SoundConfiguration");
    SoundConfiguration sound;
    sound.id = fields.integer("id"_L1);
    sound.number = fields.integer("number"_L1);
    sound.intent = fields.text("intent"_L1);
    sound.purpose = fields.text("purpose"_L1);
    sound.description = fields.text("description"_L1);
    // Only the text of the entry is taken; the file it names is not opened or looked for here.
    sound.soundFile = fields.text("sound_file"_L1);
    return sound;
}

MessageDetail MessageDetail::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "MessageDetail");
    MessageDetail detail;
    detail.id = fields.integer("id"_L1);
    detail.messageGroupId = fields.integer("message_group_id"_L1);
    detail.languageId = fields.integer("language_id"_L1);
    detail.instruction = fields.text("instruction"_L1);
    detail.instructionAudio = fields.text("instruction_audio"_L1);
    return detail;
}

MessageGroup MessageGroup::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "MessageGroup");
    MessageGroup group;
    group.id = fields.integer("id"_L1);
    group.name = fields.text("name"_L1);
    group.messageCategoryId = fields.integer("message_category_id"_L1);
    // The element type is named as the base entity because the model's list holds base entities,
    // while the reader returns the derived MessageDetail. The derived struct adds only a static
    // function, so storing the base part loses no data.
    group.messageDetails = fields.list<MessageDetailBaseEntity>("message_details"_L1, MessageDetail::fromJson);
    return group;
}

// Top of a three-level tree: categories hold groups and groups hold details. A category is handed
// on only when all its groups and details are read, so one bad detail keeps its whole category
// from the receiver.
MessageCategory MessageCategory::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "MessageCategory");
    MessageCategory category;
    category.id = fields.integer("id"_L1);
    category.name = fields.text("name"_L1);
    category.languageId = fields.integer("language_id"_L1);
    category.messageGroups = fields.list<MessageGroupBaseEntity>("message_groups"_L1, MessageGroup::fromJson);
    return category;
}

namespace {

// The six lists of the body in the order they are read, written and replayed: the key, the
// model's list, how an element is read and what receives it.
template <typename Each>
void forEachList(Each&& each)
{
    // The order of these calls is part of the receiver's contract: listEnded carries no name, so a
    // receiver can tell the lists apart only by position, the third call closing the games for
    // instance. The argument types differ from call to call, so `each` has to be a generic
    // callable. A new list needs a line here and a method in every receiver.
    each("characters"_L1, &OtherMasterModelBaseEntity::characters, &Character::fromJson, &OtherMasterReceiver::character);
    each("keystrokes"_L1, &OtherMasterModelBaseEntity::keystrokes, &Keystroke::fromJson, &OtherMasterReceiver::keystroke);
    each("games"_L1, &OtherMasterModelBaseEntity::games, &Game::fromJson, &OtherMasterReceiver::game);
    each("dubious_key"_L1, &OtherMasterModelBaseEntity::dubiousKey, &DubiousKey::fromJson, &OtherMasterReceiver::dubiousKey);
    each("message_categories"_L1, &OtherMasterModelBaseEntity::messageCategories, &MessageCategory::fromJson,
        &OtherMasterReceiver::messageCategory);
    each("sound_configurations"_L1, &OtherMasterModelBaseEntity::soundConfigurations, &SoundConfiguration::fromJson,
        &OtherMasterReceiver::soundConfiguration);
}

// Collects what is read into a model.
class ModelBuilder final : public OtherMasterReceiver {
public:
    // Filled by the calls below and moved out by decodeAsOne once reading has ended without an
    // exception.
    OtherMasterModel model;

    void character(const CharacterBaseEntity& character) override { model.characters.append(character); }
    void keystroke(const KeystrokeBaseEntity& keystroke) override { model.keystrokes.append(keystroke); }
    void game(const GameBaseEntity& game) override { model.games.append(game); }
    void dubiousKey(const DubiousKeyBaseEntity& dubiousKey) override { model.dubiousKey.append(dubiousKey); }
    void messageCategory(const MessageCategoryBaseEntity& category) override { model.messageCategories.append(category); }
    void soundConfiguration(const SoundConfigurationBaseEntity& sound) override { model.soundConfigurations.append(sound); }
    // Nothing to close, since each kind of element goes to its own list.
    void listEnded() override { }
    void configuration(const ConfigurationBaseEntity& configuration) override { model.configuration = configuration; }
};

// Keeps nothing of what is read.
class Discarded final : public OtherMasterReceiver {
public:
    // The element has been fully read before it arrives here, so dropping it skips none of the
    // checks on its values.
    void character(const CharacterBaseEntity&) override { }
    void keystroke(const KeystrokeBaseEntity&) override { }
    void game(const GameBaseEntity&) override { }
    void dubiousKey(const DubiousKeyBaseEntity&) override { }
    void messageCategory(const MessageCategoryBaseEntity&) override { }
    void soundConfiguration(const SoundConfigurationBaseEntity&) override { }
    void listEnded() override { }
    void configuration(const ConfigurationBaseEntity&) override { }
};

} // namespace

OtherMasterModel OtherMasterModel::fromJson(const QJsonObject& body)
{
    // Writes the object back to text so that there is a single reading path, with the same checks
    // and messages as for a downloaded body.
    return decode(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

OtherMasterModel OtherMasterModel::decode(QByteArrayView text)
{
    QByteArray copy;
    // The room is reserved before the append, so the buffer keeps kJsonPadding spare bytes behind
    // the text: 1000 bytes of text give a size of 1000 and a capacity of at least 1000 +
    // kJsonPadding. The copy is needed as well because a view owns nothing and readEach takes over
    // its texts.
    copy.reserve(text.size() + kJsonPadding);
    copy.append(text);
    return decodeAsOne(QList<QByteArray> {std::move(copy)});
}

OtherMasterModel OtherMasterModel::decodeAsOne(QList<QByteArray> texts)
{
    ModelBuilder builder;
    readEach(std::move(texts), builder);
    // A member of a local object is not moved by a plain return, so without std::move the model
    // would be copied. If readEach throws, the builder goes with it and the caller gets no partial
    // model.
    return std::move(builder.model);
}

void OtherMasterModel::readEach(QList<QByteArray> texts, OtherMasterReceiver& receiver)
{
    ContentStream stream(std::move(texts), "OtherMasterModel");
    forEachList([&](QLatin1StringView key, auto, auto read, auto receive) {
        // The record is a temporary that lives only for this call, so a receiver that wants to
        // keep it must copy it, as ModelBuilder does.
        stream.list(key, {}, [&](const ContentObject& json) { (receiver.*receive)(read(json)); });
        // A failed list is not reported as ended, so a receiver never takes a broken list for a
        // complete one. The failure is held by the stream until later, which is why it is asked
        // for here.
        if (!stream.failed())
            receiver.listEnded();
    });
    stream.object("configuration"_L1, [&](const ContentObject& json) { receiver.configuration(Configuration::fromJson(json)); });
    // Has to come last: a failure held back during the lists surfaces here, and a normal return
    // means that the whole body was readable.
    stream.finish();
}

// Does the full work of reading, so returning without an exception is the positive result.
void OtherMasterModel::check(QList<QByteArray> texts)
{
    Discarded discarded;
    readEach(std::move(texts), discarded);
}

void OtherMasterModel::replay(const OtherMasterModelBaseEntity& model, OtherMasterReceiver& receiver)
{
    // Uses the member pointer of each table row and ignores its key and reader, the reverse of
    // readEach. Nothing is parsed, and an empty list still gives its listEnded, so the positions
    // stay right.
    forEachList([&](QLatin1StringView, auto list, auto, auto receive) {
        for (const auto& item : model.*list)
            (receiver.*receive)(item);
        receiver.listEnded();
    });
    receiver.configuration(model.configuration);
}

} // namespace other_master_model
