#pragma once

// The configuration and reference content body of a course language (the other-master request,
// or the seven joined text files of a picked archive). None of these models guards its reading:
// the first wrong value fails the whole body with a JsonValueException naming model and key.

#include "home/data/model/content_json.h"
#include "home/data/model/keyboard_game_model.h"
#include "home/domain/entity/other_master_model_base_entity.h"

#include <QJsonObject>

namespace other_master_model {

struct IdleScenario : IdleScenarioBaseEntity {
    static IdleScenario fromJson(const ContentObject& json);
};

struct ConfigurationLesson : ConfigurationLessonBaseEntity {
    static ConfigurationLesson fromJson(const ContentObject& json);
};

struct FeedbackMessage : FeedbackMessageBaseEntity {
    static FeedbackMessage fromJson(const ContentObject& json);
};

// One shape for the game time and the game point thresholds.
struct ConfigurationGamePointClass : ConfigurationGamePointBaseEntity {
    static ConfigurationGamePointClass fromJson(const ContentObject& json);
};

struct ConfigurationGame : ConfigurationGameBaseEntity {
    static ConfigurationGame fromJson(const ContentObject& json);
};

// One shape for the accuracy and the speed slabs.
struct Accuracy : AccuracyBaseEntity {
    static Accuracy fromJson(const ContentObject& json);
};

// One shape for the accuracy grades and the speed grades.
struct AccuracyGrade : AccuracyGradeBaseEntity {
    static AccuracyGrade fromJson(const ContentObject& json);
};

struct CertificateGrade : CertificateGradeBaseEntity {
    static CertificateGrade fromJson(const ContentObject& json);
};

struct Evaluation : EvaluationBaseEntity {
    static Evaluation fromJson(const ContentObject& json);
};

struct Configuration : ConfigurationBaseEntity {
    static Configuration fromJson(const ContentObject& json);
};

struct SoundConfiguration : SoundConfigurationBaseEntity {
    static SoundConfiguration fromJson(const ContentObject& json);
};

struct MessageDetail : MessageDetailBaseEntity {
    static MessageDetail fromJson(const ContentObject& json);
};

struct MessageGroup : MessageGroupBaseEntity {
    static MessageGroup fromJson(const ContentObject& json);
};

struct MessageCategory : MessageCategoryBaseEntity {
    static MessageCategory fromJson(const ContentObject& json);
};

// What reading the reference data hands on, in this order: each character, then the end of the
// characters; likewise the key strokes, the games, the dubious keys, the message categories and
// the sound configurations; the configuration last.
class OtherMasterReceiver {
public:
    virtual ~OtherMasterReceiver() = default;
    virtual void character(const CharacterBaseEntity& character) = 0;
    virtual void keystroke(const KeystrokeBaseEntity& keystroke) = 0;
    virtual void game(const GameBaseEntity& game) = 0;
    virtual void dubiousKey(const DubiousKeyBaseEntity& dubiousKey) = 0;
    virtual void messageCategory(const MessageCategoryBaseEntity& category) = 0;
    virtual void soundConfiguration(const SoundConfigurationBaseEntity& sound) = 0;
    // After each of the six lists.
    virtual void listEnded() = 0;
    virtual void configuration(const ConfigurationBaseEntity& configuration) = 0;
};

struct OtherMasterModel : OtherMasterModelBaseEntity {
    // A body decoded by Qt, where a number written as 12.0 has already become 12.
    static OtherMasterModel fromJson(const QJsonObject& body);
    // Decodes a body and reads it. Throws ContentJsonException.
    static OtherMasterModel decode(QByteArrayView text);
    // The members of several objects read as one body; a later object's member wins. (Its own name,
    // so that &OtherMasterModel::decode names one function.)
    static OtherMasterModel decodeAsOne(QList<QByteArray> texts);

    // Reads a body (one object, or several read as one) one element at a time (see ContentStream)
    // and hands each on as soon as it is read. Throws as decode does, with the same message, once
    // the whole body is decoded; what was handed on before is not taken back. Any other exception
    // of the receiver ends the reading at once.
    static void readEach(QList<QByteArray> texts, OtherMasterReceiver& receiver);
    // Reads a body as decode does, keeping nothing.
    static void check(QList<QByteArray> texts);
    // Hands on the parts of a model that was read before, in the same order.
    static void replay(const OtherMasterModelBaseEntity& model, OtherMasterReceiver& receiver);
};

} // namespace other_master_model
