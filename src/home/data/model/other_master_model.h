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

struct OtherMasterModel : OtherMasterModelBaseEntity {
    static OtherMasterModel fromJson(const ContentObject& body);
    // The members of several objects read as one body; a later object's member wins.
    static OtherMasterModel fromJson(const QList<ContentObject>& parts);
    // A body decoded by Qt, where a number written as 12.0 has already become 12.
    static OtherMasterModel fromJson(const QJsonObject& body);
    // Decodes a body and reads it. Throws ContentJsonException.
    static OtherMasterModel decode(QByteArrayView text);
};

} // namespace other_master_model
