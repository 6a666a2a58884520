#pragma once

// The configuration and reference data of a course language as the repository and the use cases
// pass it: the configuration branch, the message categories, the sound configurations, and the
// keyboard characters, key strokes, games and dubious keys. The JSON models of the data layer
// derive from these and add only their parsing. Every field that the body may leave out holds no
// value then.

#include "core/util/enum_values.h"

#include <QCborValue>
#include <QList>
#include <QString>

#include <optional>

// ---- configuration branch ----

struct IdleScenarioBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> tickerSound;
    std::optional<qint64> repeatInterval;
    std::optional<qint64> repetitionCount;
    std::optional<qint64> configurationId;
};

struct ConfigurationLessonBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> spellOutCount;
    std::optional<qint64> reinforcementCount;
    std::optional<qint64> configurationId;
};

struct FeedbackMessageBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> positionGuidance;
    std::optional<qint64> humanHelp;
    std::optional<qint64> longKeyPressTimer;
    std::optional<qint64> configurationId;
};

// One shape for the game time and the game point thresholds.
struct ConfigurationGamePointBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> enough;
    std::optional<qint64> some;
    std::optional<qint64> little;
    std::optional<qint64> configurationGameId;
};

struct ConfigurationGameBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> configurationId;
    ConfigurationGamePointBaseEntity configurationGameTime {};
    ConfigurationGamePointBaseEntity configurationGamePoint {};
};

// One shape for the accuracy and the speed slabs.
struct AccuracyBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> lowerLevelSlab;
    std::optional<qint64> middleLevelSlab;
    std::optional<qint64> highLevelSlab;
    std::optional<qint64> testPassingPercentage;
    std::optional<qint64> evaluationId;
};

// One shape for the accuracy grades and the speed grades (JSON keys A, B, C).
struct AccuracyGradeBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> a;
    std::optional<qint64> b;
    std::optional<qint64> c;
    std::optional<qint64> certificateGradeId;
};

struct CertificateGradeBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> evaluationId;
    AccuracyGradeBaseEntity accuracyGrade {};
    AccuracyGradeBaseEntity certificateGradeSpeed {};
};

struct EvaluationBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> configurationId;
    AccuracyBaseEntity accuracy {};
    AccuracyBaseEntity speed {};
    CertificateGradeBaseEntity certificateGrade {};
};

struct ConfigurationBaseEntity {
    std::optional<qint64> id;
    std::optional<QString> commonTestImage {};
    IdleScenarioBaseEntity idleScenario {};
    ConfigurationLessonBaseEntity configurationLesson {};
    FeedbackMessageBaseEntity feedbackMessage {};
    ConfigurationGameBaseEntity configurationGame {};
    EvaluationBaseEntity evaluation {};
    std::optional<bool> isLessonLocked {};
    std::optional<qint64> firstTestNoMr;
    std::optional<qint64> firstTestNoHi;
    std::optional<qint64> firstTestNoEn;
    std::optional<qint64> firstTestNoEnMr;
    std::optional<qint64> masterTestNoMr;
    std::optional<qint64> masterTestNoHi;
    std::optional<qint64> masterTestNoEn;
    std::optional<qint64> masterTestNoEnMr;
    std::optional<qint64> firstTestNoDe;
    std::optional<qint64> masterTestNoDe;
    std::optional<qint64> firstTestNoEnHi;
    std::optional<qint64> masterTestNoEnHi;
    std::optional<qint64> firstTestNoEnKn;
    std::optional<qint64> masterTestNoEnKn;
};

// ---- messages and sounds ----

struct SoundConfigurationBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> number;
    std::optional<QString> intent {};
    std::optional<QString> purpose {};
    std::optional<QString> description {};
    std::optional<QString> soundFile {};
};

struct MessageDetailBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> messageGroupId;
    std::optional<qint64> languageId;
    std::optional<QString> instruction {};
    std::optional<QString> instructionAudio {};
};

struct MessageGroupBaseEntity {
    std::optional<qint64> id;
    std::optional<QString> name {};
    std::optional<qint64> messageCategoryId;
    QList<MessageDetailBaseEntity> messageDetails {};
};

struct MessageCategoryBaseEntity {
    std::optional<qint64> id;
    std::optional<QString> name {};
    std::optional<qint64> languageId;
    QList<MessageGroupBaseEntity> messageGroups {};
};

// ---- keyboard characters and key strokes ----

struct CharacterTypeBaseEntity {
    std::optional<qint64> id;
    std::optional<CharacterTypeName> name {};
};

struct CharacterBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> characterTypeId;
    std::optional<QString> englishCharacter {};
    std::optional<bool> usesShift {}; // JSON key "uses_shift?"
    Hand hand = Hand::EMPTY; // required: a character always has a hand
    std::optional<Finger> finger {};
    QCborValue keyImageCode {}; // any JSON value
    QCborValue imageCode {}; // any JSON value
    QCborValue symbolCode {}; // any JSON value
    std::optional<qint64> languageId;
    std::optional<QString> translatedCharacter {};
    std::optional<QString> typingFeedbackSupplement {};
    QCborValue image {}; // any JSON value
    QCborValue randomKeyImage {}; // any JSON value
    std::optional<QString> ttsText {};
    std::optional<QString> symbol {};
    std::optional<QString> position {};
    std::optional<QString> translatedAudio {};
    std::optional<QString> positionAudio {};
    CharacterTypeBaseEntity characterType {};
};

struct KeystrokeBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> languageId;
    std::optional<QString> key {};
    std::optional<QString> purpose {};
    std::optional<QString> description {};
    std::optional<QString> keyAudio {};
    std::optional<QString> descriptionAudio {};
};

// ---- games ----

// The kind of a game (difficulty type) or of a game instruction.
struct TypesBaseEntity {
    std::optional<qint64> id;
    std::optional<DifficultyTypeName> name {};
};

struct GameInstructionBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> number;
    TypesBaseEntity gameInstructionType {};
    std::optional<QString> instruction {};
    std::optional<QString> instructionAudio {};
    std::optional<QString> audio {};
};

struct StepBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> number;
    std::optional<QString> instruction {};
    std::optional<QString> expectedInput {};
    QCborValue image {}; // any JSON value
    std::optional<QString> instructionAudio {};
};

struct LevelBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> number;
    std::optional<QString> instruction {};
    std::optional<QString> instructionAudio {};
    QList<StepBaseEntity> steps {};
};

struct GameBaseEntity {
    std::optional<qint64> id;
    std::optional<qint64> number;
    std::optional<QString> name {};
    std::optional<QString> nameAudio {};
    std::optional<bool> published {};
    TypesBaseEntity difficultyType {};
    QList<GameInstructionBaseEntity> gameInstructions {};
    QList<LevelBaseEntity> levels {};
};

// ---- dubious keys ----

struct DubiousInstructionTypeBaseEntity {
    std::optional<qint64> id;
    std::optional<DubiousInstructionTypeName> name {};
    std::optional<qint64> rowId;
    std::optional<qint64> lessonTypeId;
    std::optional<qint64> languageId;
    std::optional<QString> instruction {};
    std::optional<QString> instructionAudio {};
};

struct RowBaseEntity {
    std::optional<qint64> id;
    std::optional<QString> rowName {};
    std::optional<Hand> hand {};
    std::optional<Finger> finger {};
    std::optional<qint64> dubiousKeyId;
    std::optional<qint64> languageId;
    std::optional<QString> fingerPosition {};
    QList<DubiousInstructionTypeBaseEntity> dubiousInstructionTypes {};
};

struct DubiousKeyBaseEntity {
    std::optional<qint64> id;
    std::optional<QString> keyName {};
    std::optional<qint64> characterId;
    std::optional<qint64> languageId;
    QList<RowBaseEntity> rows {};
};

// ---- the whole body ----

struct OtherMasterModelBaseEntity {
    QList<CharacterBaseEntity> characters {};
    QList<KeystrokeBaseEntity> keystrokes {};
    QList<GameBaseEntity> games {};
    QList<DubiousKeyBaseEntity> dubiousKey {};
    QList<MessageCategoryBaseEntity> messageCategories {};
    QList<SoundConfigurationBaseEntity> soundConfigurations {};
    ConfigurationBaseEntity configuration {};
};
