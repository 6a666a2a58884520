/*
 * Turns parsed course content into database rows, one insert per call, for characters, key
 * strokes, games, dubious keys, messages, sounds and configuration. A writer fills the companion
 * of its table from one model object and returns the number that the insert gives. No writer here
 * walks into child objects or calls another writer: the caller visits the tree and calls the
 * writer for each node. Rows of a tree are tied together by the ids stored in them, not by the
 * returned numbers, and courseLanguageId marks the course that a row belongs to.
 */
#include "home/data/datasource/content_value_forms.h"
#include "home/data/datasource/content_writers.h"

using namespace content_form;

// Foreign keys come from the model's own field of that key, never from the parent being walked;
// only the games writers take game_id and level_id from the enclosing game and level.

qint64 ContentWriters::fillOtherMasterCharactersTable(const CharacterBaseEntity& character, const QString& code)
{
    // Two languages are stored side by side: languageId is the one the character itself names,
    // courseLanguageId is the code the caller passes in. The code is stored just as given, so the
    // caller must use one spelling for a course throughout. The fields are designated
    // initializers, which C++ requires in the order the companion declares them; a new column has
    // to go in at its declared place.
    return inserter_.insert(database_.otherMasterCharactersTable(),
        OtherMasterCharactersTableCompanion {
            .serverId = textForm(character.id),
            .characterTypeId = textForm(character.characterTypeId),
            .englishCharacter = textForm(character.englishCharacter),
            .usesShift = textForm(character.usesShift),
            .createdAt = kNull,
            .updatedAt = kNull,
            .hand = textForm(character.hand),
            .finger = textForm(character.finger),
            .keyImageCode = textForm(character.keyImageCode),
            .imageCode = textForm(character.imageCode),
            .symbolCode = textForm(character.symbolCode),
            .languageId = textForm(character.languageId),
            .translatedCharacter = textForm(character.translatedCharacter),
            .typingFeedbackSupplement = textForm(character.typingFeedbackSupplement),
            .image = textForm(character.image),
            .randomKeyImage = textForm(character.randomKeyImage),
            .ttsText = textForm(character.ttsText),
            .symbol = textForm(character.symbol),
            .position = textForm(character.position),
            .translatedAudio = textForm(character.translatedAudio),
            .positionAudio = textForm(character.positionAudio),
            .courseLanguageId = code,
        });
}

// Writes the type record itself. A character row refers to it through characterTypeId, which comes
// from the character's own field, so the two can be inserted in separate passes without handing a
// row number from one to the other. The argument order, model first and code second, is not the
// same in all the writers; look at the signature before adding a call.
qint64 ContentWriters::fillOtherMasterCharacterCharacterTypeTable(const CharacterTypeBaseEntity& characterType, const QString& code)
{
    return inserter_.insert(database_.otherMasterCharacterCharacterTypeTable(),
        OtherMasterCharacterCharacterTypeTableCompanion {
            .serverId = textForm(characterType.id),
            .name = textForm(characterType.name),
            .createdAt = kNull,
            .updatedAt = kNull,
            .courseLanguageId = code,
        });
}

// Key names and their descriptions each have a text and an audio column, filled from separate
// fields. Neither is derived from the other here.
qint64 ContentWriters::fillOtherMasterKeyStrokesTable(const QString& code, const KeystrokeBaseEntity& keystroke)
{
    return inserter_.insert(database_.otherMasterKeyStrokesTable(),
        OtherMasterKeyStrokesTableCompanion {
            .serverId = textForm(keystroke.id),
            .createdAt = kNull,
            .updatedAt = kNull,
            .languageId = textForm(keystroke.languageId),
            .key = textForm(keystroke.key),
            .purpose = textForm(keystroke.purpose),
            .description = textForm(keystroke.description),
            .keyAudio = textForm(keystroke.keyAudio),
            .descriptionAudio = textForm(keystroke.descriptionAudio),
            .courseLanguageId = code,
        });
}

// The game's id goes into both serverId and gameId. The tables below a game carry the same gameId,
// so one column name selects a game together with its difficulty, instructions, levels and steps.
// There are no createdAt and updatedAt entries in this group of tables, unlike in the other
// groups.
qint64 ContentWriters::fillOtherMasterGamesTable(const QString& code, const GameBaseEntity& game)
{
    return inserter_.insert(database_.otherMasterGamesTable(),
        OtherMasterGamesTableCompanion {
            .serverId = textForm(game.id),
            .number = textForm(game.number),
            .name = textForm(game.name),
            .nameAudio = textForm(game.nameAudio),
            .published = flagOrFalse(game.published),
            .gameId = textForm(game.id),
            .courseLanguageId = code,
        });
}

// Takes the whole game, not just the difficulty type, because the row needs ids from both:
// serverId from the type and gameId from the game. If two games share one difficulty type, each
// call gives a row with the same serverId and a different gameId, so serverId alone does not tell
// such rows apart.
qint64 ContentWriters::fillOtherMasterGamesDifficultyTypeTable(const QString& code, const GameBaseEntity& game)
{
    return inserter_.insert(database_.otherMasterGamesDifficultyTypeTable(),
        OtherMasterGamesDifficultyTypeTableCompanion {
            .serverId = textForm(game.difficultyType.id),
            .name = textForm(game.difficultyType.name),
            .gameId = textForm(game.id),
            .courseLanguageId = code,
        });
}

// The type of the instruction is stored by its name, not by its id, so a reader can pick
// instructions of one type without looking at the type table. A change to the type's name
// therefore has to reach both tables.
qint64 ContentWriters::fillOtherMasterGamesGameInstructionTable(
    const QString& code, const GameBaseEntity& game, const GameInstructionBaseEntity& instruction)
{
    return inserter_.insert(database_.otherMasterGamesGameInstructionTable(),
        OtherMasterGamesGameInstructionTableCompanion {
            .serverId = textForm(instruction.id),
            .number = textForm(instruction.number),
            .instruction = textForm(instruction.instruction),
            .instructionAudio = textForm(instruction.instructionAudio),
            .audio = textForm(instruction.audio),
            .gameId = textForm(game.id),
            .instructionType = textForm(instruction.gameInstructionType.name),
            .courseLanguageId = code,
        });
}

// The row links a type to the game and not to the instruction it was found on. The way from an
// instruction to its type is the shared gameId together with the name that the instruction row
// holds in instructionType.
qint64 ContentWriters::fillOtherMasterGamesGameInstructionGamesInstructionTypeTable(
    const QString& code, const GameBaseEntity& game, const TypesBaseEntity& instructionType)
{
    return inserter_.insert(database_.otherMasterGamesGameInstructionGamesInstructionTypeTable(),
        OtherMasterGamesGameInstructionGamesInstructionTypeTableCompanion {
            .serverId = textForm(instructionType.id),
            .name = textForm(instructionType.name),
            .gameId = textForm(game.id),
            .courseLanguageId = code,
        });
}

// The level's id is written twice, as serverId and as levelId, in the same way as the game's id in
// the games table. Steps repeat that levelId, which is how they find their level.
qint64 ContentWriters::fillOtherMasterGamesLevelsTable(const QString& code, const GameBaseEntity& game, const LevelBaseEntity& level)
{
    return inserter_.insert(database_.otherMasterGamesLevelsTable(),
        OtherMasterGamesLevelsTableCompanion {
            .serverId = textForm(level.id),
            .number = textForm(level.number),
            .instruction = textForm(level.instruction),
            .instructionAudio = textForm(level.instructionAudio),
            .gameId = textForm(game.id),
            .levelId = textForm(level.id),
            .courseLanguageId = code,
        });
}

// A step needs both enclosing objects, since its row names the game as well as the level. For game
// 3, level 7 and step 20, serverId is the text form of 20, gameId that of 3 and levelId that of 7.
// A wrong level passed here would compile and file the step under that level.
qint64 ContentWriters::fillOtherMasterGamesLevelsStepsTable(
    const QString& code, const GameBaseEntity& game, const LevelBaseEntity& level, const StepBaseEntity& step)
{
    // The step number goes through integerOrZero, while the numbers of games, instructions and
    // levels go through textForm. Code that sorts or compares numbers across these tables must
    // allow for the two forms.
    return inserter_.insert(database_.otherMasterGamesLevelsStepsTable(),
        OtherMasterGamesLevelsStepsTableCompanion {
            .serverId = textForm(step.id),
            .number = integerOrZero(step.number),
            .instruction = textForm(step.instruction),
            .instructionAudio = textForm(step.instructionAudio),
            .expectedInput = textForm(step.expectedInput),
            .image = textForm(step.image),
            .gameId = textForm(game.id),
            .levelId = textForm(level.id),
            .courseLanguageId = code,
        });
}

// Top of the dubious-key group. Its serverId is what the rows of the key name in dubiousKeyId, and
// characterId ties the key to a character.
qint64 ContentWriters::fillOtherMasterDubiousKeyTable(const QString& code, const DubiousKeyBaseEntity& dubiousKey)
{
    return inserter_.insert(database_.otherMasterDubiousKeyTable(),
        OtherMasterDubiousKeyTableCompanion {
            .serverId = textForm(dubiousKey.id),
            .keyName = textForm(dubiousKey.keyName),
            .createdAt = kNull,
            .updatedAt = kNull,
            .characterId = textForm(dubiousKey.characterId),
            .languageId = textForm(dubiousKey.languageId),
            .courseLanguageId = code,
        });
}

// Middle of the group: dubiousKeyId points up to the key, and the serverId written here is what
// the instruction types below name in rowId. Hand, finger and finger position are kept per row,
// not per key.
qint64 ContentWriters::fillOtherMasterDubiousKeyRowTable(const QString& code, const RowBaseEntity& row)
{
    return inserter_.insert(database_.otherMasterDubiousKeyRowTable(),
        OtherMasterDubiousKeyRowTableCompanion {
            .serverId = textForm(row.id),
            .rowName = textForm(row.rowName),
            .hand = textForm(row.hand),
            .finger = textForm(row.finger),
            .createdAt = kNull,
            .updatedAt = kNull,
            .characterId = QString(), // a row carries no character id
            .dubiousKeyId = textForm(row.dubiousKeyId),
            .languageId = textForm(row.languageId),
            .fingerPosition = textForm(row.fingerPosition),
            .courseLanguageId = code,
        });
}

// Lowest level of the group. It points up through rowId and also carries lessonTypeId, so the
// instruction text can differ between lesson types for the same row.
qint64 ContentWriters::fillOtherMasterDubiousKeyRowDubiousInstructionTypeTable(
    const QString& code, const DubiousInstructionTypeBaseEntity& instructionType)
{
    return inserter_.insert(database_.otherMasterDubiousKeyRowDubiousInstructionTypeTable(),
        OtherMasterDubiousKeyRowDubiousInstructionTypeTableCompanion {
            .serverId = textForm(instructionType.id),
            .name = textForm(instructionType.name),
            .createdAt = kNull,
            .updatedAt = kNull,
            .rowId = textForm(instructionType.rowId),
            .lessonTypeId = textForm(instructionType.lessonTypeId),
            .languageId = textForm(instructionType.languageId),
            .instruction = textForm(instructionType.instruction),
            .instructionAudio = textForm(instructionType.instructionAudio),
            .courseLanguageId = code,
        });
}

// Top of the message tree: a group names this row's serverId in messageCategoryId, and a detail
// names the group's in messageGroupId.
qint64 ContentWriters::fillOtherMasterMessageCategoriesTable(const QString& code, const MessageCategoryBaseEntity& category)
{
    return inserter_.insert(database_.otherMasterMessageCategoriesTable(),
        OtherMasterMessageCategoriesTableCompanion {
            .serverId = textForm(category.id),
            .name = textForm(category.name),
            .createdAt = kNull,
            .updatedAt = kNull,
            .languageId = textForm(category.languageId),
            .courseLanguageId = code,
        });
}

// The group has no languageId entry, though the category above it and the details below it do. To
// find a group's language, go through one of those; courseLanguageId gives only the course.
qint64 ContentWriters::fillOtherMasterMessageCategoriesMessageGroupsTable(const QString& code, const MessageGroupBaseEntity& group)
{
    return inserter_.insert(database_.otherMasterMessageCategoriesMessageGroupsTable(),
        OtherMasterMessageCategoriesMessageGroupsTableCompanion {
            .serverId = textForm(group.id),
            .name = textForm(group.name),
            .createdAt = kNull,
            .updatedAt = kNull,
            .messageCategoryId = textForm(group.messageCategoryId),
            .courseLanguageId = code,
        });
}

// The texts and audio of a message are stored at this level alone; the category and group rows
// hold just names and links. A detail does not name its category, which is reached through the
// group.
qint64 ContentWriters::fillOtherMasterMessageCategoriesMessageGroupsMessageDetailsTable(
    const QString& code, const MessageDetailBaseEntity& detail)
{
    return inserter_.insert(database_.otherMasterMessageCategoriesMessageGroupsMessageDetailsTable(),
        OtherMasterMessageCategoriesMessageGroupsMessageDetailsTableCompanion {
            .serverId = textForm(detail.id),
            .createdAt = kNull,
            .updatedAt = kNull,
            .messageGroupId = textForm(detail.messageGroupId),
            .languageId = textForm(detail.languageId),
            .instruction = textForm(detail.instruction),
            .instructionAudio = textForm(detail.instructionAudio),
            .courseLanguageId = code,
        });
}

// Sound records stand alone: they have no parent id and no languageId, so courseLanguageId is the
// only column that ties them to a course. The column sound_file breaks the naming pattern of its
// neighbours and is filled from soundFile.
qint64 ContentWriters::fillOtherMasterSoundConfigurationTable(const QString& code, const SoundConfigurationBaseEntity& sound)
{
    return inserter_.insert(database_.otherMasterSoundConfigurationTable(),
        OtherMasterSoundConfigurationTableCompanion {
            .serverId = textForm(sound.id),
            .number = textForm(sound.number),
            .intent = textForm(sound.intent),
            .createdAt = kNull,
            .updatedAt = kNull,
            .purpose = textForm(sound.purpose),
            .description = textForm(sound.description),
            .sound_file = textForm(sound.soundFile),
            .courseLanguageId = code,
        });
}

// The insert is wrapped in guardedInsert, alone among the writers here. The lambda captures the
// arguments by reference, so it may run only while this call lasts and must not be stored for
// later. Its result passes through guardedInsert to the caller.
qint64 ContentWriters::fillOtherMasterConfigurationTable(const ConfigurationBaseEntity& configuration, const QString& code)
{
    // The lock flag and the test numbers go through nullable and not through textForm. Each test
    // column pairs with the field that ends in the same language codes: en_mr_first_test takes
    // firstTestNoEnMr, and en_mr_master_test takes masterTestNoEnMr. The columns do not follow one
    // order of languages, so check both halves of a pair when adding a language.
    return guardedInsert([&] {
        return inserter_.insert(database_.otherMasterConfigurationTable(),
            OtherMasterConfigurationTableCompanion {
                .serverId = textForm(configuration.id),
                .createdAt = kNull,
                .updatedAt = kNull,
                .commonTestImage = textForm(configuration.commonTestImage),
                .courseLanguageId = code,
                .lesson_locked = nullable(configuration.isLessonLocked),
                .mr_first_test = nullable(configuration.firstTestNoMr),
                .en_first_test = nullable(configuration.firstTestNoEn),
                .en_mr_first_test = nullable(configuration.firstTestNoEnMr),
                .hi_first_test = nullable(configuration.firstTestNoHi),
                .mr_master_test = nullable(configuration.masterTestNoMr),
                .en_master_test = nullable(configuration.masterTestNoEn),
                .en_mr_master_test = nullable(configuration.masterTestNoEnMr),
                .hi_master_test = nullable(configuration.masterTestNoHi),
                .de_first_test = nullable(configuration.firstTestNoDe),
                .de_master_test = nullable(configuration.masterTestNoDe),
                .en_hi_first_test = nullable(configuration.firstTestNoEnHi),
                .en_hi_master_test = nullable(configuration.masterTestNoEnHi),
                .en_kn_first_test = nullable(configuration.firstTestNoEnKn),
                .en_kn_master_test = nullable(configuration.masterTestNoEnKn),
            });
    });
}

// One of the children of a configuration, linked by configurationId. The interval and the count
// are stored in text form, so code that calculates with them has to convert them first.
qint64 ContentWriters::fillOtherMasterConfigurationIdleScenarioTable(const QString& code, const IdleScenarioBaseEntity& idleScenario)
{
    return inserter_.insert(database_.otherMasterConfigurationIdleScenarioTable(),
        OtherMasterConfigurationIdleScenarioTableCompanion {
            .serverId = textForm(idleScenario.id),
            .tickerSound = textForm(idleScenario.tickerSound),
            .repeatInterval = textForm(idleScenario.repeatInterval),
            .repetitionCount = textForm(idleScenario.repetitionCount),
            .createdAt = kNull,
            .updatedAt = kNull,
            .configurationId = textForm(idleScenario.configurationId),
            .courseLanguageId = code,
        });
}

// Holds the lesson counts of a configuration. They are stored as text like the idle-scenario
// values, and configurationId comes from the record itself, so the configuration need not be at
// hand when this is called.
qint64 ContentWriters::fillOtherMasterConfigurationConfigurationLessonTable(
    const ConfigurationLessonBaseEntity& lessonConfiguration, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationConfigurationLessonTable(),
        OtherMasterConfigurationConfigurationLessonTableCompanion {
            .serverId = textForm(lessonConfiguration.id),
            .spellOutCount = textForm(lessonConfiguration.spellOutCount),
            .reinforcementCount = textForm(lessonConfiguration.reinforcementCount),
            .configurationId = textForm(lessonConfiguration.configurationId),
            .createdAt = kNull,
            .updatedAt = kNull,
            .courseLanguageId = code,
        });
}

// Links to its configuration as the idle scenario and lesson records do. The long-press timer is
// stored in text form as well, without any unit added here.
qint64 ContentWriters::fillOtherMasterConfigurationFeedbackMessageTable(const QString& code, const FeedbackMessageBaseEntity& feedback)
{
    return inserter_.insert(database_.otherMasterConfigurationFeedbackMessageTable(),
        OtherMasterConfigurationFeedbackMessageTableCompanion {
            .serverId = textForm(feedback.id),
            .positionGuidance = textForm(feedback.positionGuidance),
            .humanHelp = textForm(feedback.humanHelp),
            .longKeyPressTimer = textForm(feedback.longKeyPressTimer),
            .createdAt = kNull,
            .updatedAt = kNull,
            .configurationId = textForm(feedback.configurationId),
            .courseLanguageId = code,
        });
}

// The row has no settings of its own. It is the joint between a configuration and the game time
// and game point records, which name its serverId in configurationGameId; without it they could
// not be traced back to a configuration.
qint64 ContentWriters::fillOtherMasterConfigurationConfigurationGameTable(
    const ConfigurationGameBaseEntity& gameConfiguration, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationConfigurationGameTable(),
        OtherMasterConfigurationConfigurationGameTableCompanion {
            .serverId = textForm(gameConfiguration.id),
            .createdAt = kNull,
            .updatedAt = kNull,
            .configurationId = textForm(gameConfiguration.configurationId),
            .courseLanguageId = code,
        });
}

namespace {

// The game time and the game point records share one shape.
template <typename Companion>
Companion gameThresholdRow(const ConfigurationGamePointBaseEntity& threshold, const QString& code)
{
    // The companion type appears only in the return type, so it cannot be deduced and callers must
    // name it. The two companions are separate types that happen to have the same members; a
    // column renamed in just one of them stops that instantiation from compiling.
    return Companion {
        .serverId = textForm(threshold.id),
        .enough = textForm(threshold.enough),
        .some = textForm(threshold.some),
        .little = textForm(threshold.little),
        .createdAt = kNull,
        .updatedAt = kNull,
        .configurationGameId = textForm(threshold.configurationGameId),
        .courseLanguageId = code,
    };
}

// The accuracy and the speed slabs share one shape.
template <typename Companion>
Companion slabRow(const AccuracyBaseEntity& slabs, const QString& code)
{
    // The parameter is an AccuracyBaseEntity even for speed, so testPassingPercentage is written
    // for both. A column added to one companion alone cannot be set here, since the other
    // instantiation would then fail to compile; such a column needs a row of its own kind.
    return Companion {
        .serverId = textForm(slabs.id),
        .lowerLevelSlab = textForm(slabs.lowerLevelSlab),
        .middleLevelSlab = textForm(slabs.middleLevelSlab),
        .highLevelSlab = textForm(slabs.highLevelSlab),
        .testPassingPercentage = textForm(slabs.testPassingPercentage),
        .createdAt = kNull,
        .updatedAt = kNull,
        .evaluationId = textForm(slabs.evaluationId),
        .courseLanguageId = code,
    };
}

// The accuracy grades and the speed grades share one shape.
template <typename Companion>
Companion gradeRow(const AccuracyGradeBaseEntity& grades, const QString& code)
{
    // The three grade limits are copied as they are, with no check of their order. The link goes
    // to the certificate grade, not directly to the evaluation.
    return Companion {
        .serverId = textForm(grades.id),
        .a = textForm(grades.a),
        .b = textForm(grades.b),
        .c = textForm(grades.c),
        .createdAt = kNull,
        .updatedAt = kNull,
        .certificateGradeId = textForm(grades.certificateGradeId),
        .courseLanguageId = code,
    };
}

} // namespace

// The table's name repeats the configuration-game part that the method's name has once. Time and
// point records are of the same model type, so the compiler accepts a point record here; the
// caller has to keep the two apart.
qint64 ContentWriters::fillOtherMasterConfigurationConfigurationGameTimeTable(
    const ConfigurationGamePointBaseEntity& gameTime, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationConfigurationGameConfigurationGameTimeTable(),
        gameThresholdRow<OtherMasterConfigurationConfigurationGameConfigurationGameTimeTableCompanion>(gameTime, code));
}

// Same row as for the game time, but in the point table. The template argument and the table must
// be changed together when one of these two writers is copied.
qint64 ContentWriters::fillOtherMasterConfigurationConfigurationGamePointTable(
    const ConfigurationGamePointBaseEntity& gamePoint, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationConfigurationGameConfigurationGamePointTable(),
        gameThresholdRow<OtherMasterConfigurationConfigurationGameConfigurationGamePointTableCompanion>(gamePoint, code));
}

// Another joint without values: it leads up through configurationId, and the accuracy slabs, speed
// slabs and certificate grade name its serverId in evaluationId.
qint64 ContentWriters::fillOtherMasterConfigurationEvaluationTable(const QString& code, const EvaluationBaseEntity& evaluation)
{
    return inserter_.insert(database_.otherMasterConfigurationEvaluationTable(),
        OtherMasterConfigurationEvaluationTableCompanion {
            .serverId = textForm(evaluation.id),
            .createdAt = kNull,
            .updatedAt = kNull,
            .configurationId = textForm(evaluation.configurationId),
            .courseLanguageId = code,
        });
}

// Accuracy and speed share a model type too, so only the choice of method decides which table a
// slab record lands in.
qint64 ContentWriters::fillOtherMasterConfigurationEvaluationAccuracyTable(const AccuracyBaseEntity& accuracy, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationEvaluationAccuracyTable(),
        slabRow<OtherMasterConfigurationEvaluationAccuracyTableCompanion>(accuracy, code));
}

// The row does not say that it holds speed limits. That is known from the table alone, so slabs
// from the two tables must not be mixed when read.
qint64 ContentWriters::fillOtherMasterConfigurationEvaluationSpeedTable(const AccuracyBaseEntity& speed, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationEvaluationSpeedTable(),
        slabRow<OtherMasterConfigurationEvaluationSpeedTableCompanion>(speed, code));
}

// The joint between an evaluation and its grade limits: evaluationId leads up, and the accuracy
// and speed grades name this serverId in certificateGradeId. A grade is thus traced to its
// configuration in three steps, over certificate grade and evaluation.
qint64 ContentWriters::fillOtherMasterConfigurationEvaluationCertificateGradeTable(
    const CertificateGradeBaseEntity& certificateGrade, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationEvaluationCertificateGradeTable(),
        OtherMasterConfigurationEvaluationCertificateGradeTableCompanion {
            .serverId = textForm(certificateGrade.id),
            .createdAt = kNull,
            .updatedAt = kNull,
            .evaluationId = textForm(certificateGrade.evaluationId),
            .courseLanguageId = code,
        });
}

// Writes the accuracy limits of a certificate grade. They are kept apart from the accuracy slabs,
// which hang directly on the evaluation.
qint64 ContentWriters::fillOtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable(
    const AccuracyGradeBaseEntity& accuracyGrade, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable(),
        gradeRow<OtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTableCompanion>(accuracyGrade, code));
}

// The counterpart for speed, again taking the accuracy model type. Both grade records of one
// certificate carry the same certificateGradeId and differ in the table they are in.
qint64 ContentWriters::fillOtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable(
    const AccuracyGradeBaseEntity& speedGrade, const QString& code)
{
    return inserter_.insert(database_.otherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable(),
        gradeRow<OtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTableCompanion>(speedGrade, code));
}
