#pragma once

// The keyboard characters, key strokes, games and dubious keys of the reference content body.
// None of these models guards its reading: the first wrong value fails the whole body with a
// JsonValueException that names the model and the key.

#include "home/data/model/content_json.h"
#include "home/domain/entity/other_master_model_base_entity.h"

namespace other_master_model {

struct CharacterType : CharacterTypeBaseEntity {
    static CharacterType fromJson(const ContentObject& json);
};

struct Character : CharacterBaseEntity {
    static Character fromJson(const ContentObject& json);
};

struct Keystroke : KeystrokeBaseEntity {
    static Keystroke fromJson(const ContentObject& json);
};

// The game content's type record (the lesson tree has its own record of the same name).
struct Types : TypesBaseEntity {
    static Types fromJson(const ContentObject& json);
};

struct GameInstruction : GameInstructionBaseEntity {
    static GameInstruction fromJson(const ContentObject& json);
};

struct Step : StepBaseEntity {
    static Step fromJson(const ContentObject& json);
};

struct Level : LevelBaseEntity {
    static Level fromJson(const ContentObject& json);
};

struct Game : GameBaseEntity {
    static Game fromJson(const ContentObject& json);
};

struct DubiousInstructionType : DubiousInstructionTypeBaseEntity {
    static DubiousInstructionType fromJson(const ContentObject& json);
};

// A keyboard row of a dubious key.
struct Row : RowBaseEntity {
    static Row fromJson(const ContentObject& json);
};

struct DubiousKey : DubiousKeyBaseEntity {
    static DubiousKey fromJson(const ContentObject& json);
};

} // namespace other_master_model
