/*
 * Turns decoded JSON objects into the keyboard and game records of the reference body. Each
 * fromJson wraps its object in a JsonFields under its own model name, takes the values field by
 * field and calls the fromJson of the records nested in it, so a Game pulls in its instructions,
 * levels and steps, and a DubiousKey its rows and their instruction types. Nothing here catches: a
 * failure at the bottom leaves through the callers above it and the half-filled records are
 * dropped. The records hold copies rather than views, so they outlive the document.
 */
#include "home/data/model/keyboard_game_model.h"

namespace other_master_model {

using namespace Qt::StringLiterals;

CharacterType CharacterType::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "CharacterType");
    CharacterType type;
    // Null or a missing key leaves the id empty, but a number written 12.0 or 1e2 fails, as does a
    // text.
    type.id = fields.integer("id"_L1);
    // A string outside the known names, or a value that is no text, gives nothing here rather than
    // a failure.
    type.name = fields.enumeration("name"_L1, characterTypeNameValues());
    return type;
}

Character Character::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Character");
    Character character;
    character.id = fields.integer("id"_L1);
    character.characterTypeId = fields.integer("character_type_id"_L1);
    character.englishCharacter = fields.text("english_character"_L1);
    // The question mark belongs to the key; without it the lookup would miss the member and the
    // flag would read as null.
    character.usesShift = fields.flag("uses_shift?"_L1);
    // The one enumeration in these models that must match: null, a missing key or an unknown
    // string throws, whereas the finger below falls back to nothing.
    character.hand = fields.requiredEnumeration("hand"_L1, handValues());
    character.finger = fields.enumeration("finger"_L1, fingerValues());
    // No kind is checked for these codes. The value is copied out of the document, since a
    // ContentValue would dangle once the document is gone.
    character.keyImageCode = fields.any("key_image_code"_L1);
    character.imageCode = fields.any("image_code"_L1);
    character.symbolCode = fields.any("symbol_code"_L1);
    character.languageId = fields.integer("language_id"_L1);
    character.translatedCharacter = fields.text("translated_character"_L1);
    character.typingFeedbackSupplement = fields.text("typing_feedback_supplement"_L1);
    character.image = fields.any("image"_L1);
    character.randomKeyImage = fields.any("random_key_image"_L1);
    character.ttsText = fields.text("tts_text"_L1);
    character.symbol = fields.text("symbol"_L1);
    character.position = fields.text("position"_L1);
    character.translatedAudio = fields.text("translated_audio"_L1);
    character.positionAudio = fields.text("position_audio"_L1);
    // The nested object is required: a missing or null character_type fails the character, though
    // the id and name inside it may be null.
    character.characterType = CharacterType::fromJson(fields.object("character_type"_L1));
    return character;
}

Keystroke Keystroke::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Keystroke");
    Keystroke keystroke;
    // Every field of a keystroke may be null or missing, so an empty object gives a keystroke
    // without values; a wrong kind still fails.
    keystroke.id = fields.integer("id"_L1);
    keystroke.languageId = fields.integer("language_id"_L1);
    keystroke.key = fields.text("key"_L1);
    keystroke.purpose = fields.text("purpose"_L1);
    keystroke.description = fields.text("description"_L1);
    keystroke.keyAudio = fields.text("key_audio"_L1);
    keystroke.descriptionAudio = fields.text("description_audio"_L1);
    return keystroke;
}

Types Types::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Types");
    Types types;
    types.id = fields.integer("id"_L1);
    // The string is looked up among the difficulty type names; another string leaves the name
    // empty while the id is kept.
    types.name = fields.enumeration("name"_L1, difficultyTypeNameValues());
    return types;
}

GameInstruction GameInstruction::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "GameInstruction");
    GameInstruction instruction;
    // Values are read in the order written here, not in the order of the JSON, so with several
    // wrong values this order decides which one the failure names.
    instruction.id = fields.integer("id"_L1);
    instruction.number = fields.integer("number"_L1);
    instruction.gameInstructionType = Types::fromJson(fields.object("game_instruction_type"_L1));
    instruction.instruction = fields.text("instruction"_L1);
    instruction.instructionAudio = fields.text("instruction_audio"_L1);
    instruction.audio = fields.text("audio"_L1);
    return instruction;
}

Step Step::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Step");
    Step step;
    step.id = fields.integer("id"_L1);
    step.number = fields.integer("number"_L1);
    step.instruction = fields.text("instruction"_L1);
    step.expectedInput = fields.text("expected_input"_L1);
    step.image = fields.any("image"_L1);
    step.instructionAudio = fields.text("instruction_audio"_L1);
    return step;
}

Level Level::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Level");
    Level level;
    level.id = fields.integer("id"_L1);
    level.number = fields.integer("number"_L1);
    level.instruction = fields.text("instruction"_L1);
    level.instructionAudio = fields.text("instruction_audio"_L1);
    // The list holds StepBaseEntity, so each Step is cut down to its base when appended. Nothing
    // is lost while Step adds no fields of its own; a field declared in Step instead of the base
    // would vanish here.
    level.steps = fields.list<StepBaseEntity>("steps"_L1, Step::fromJson);
    return level;
}

Game Game::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Game");
    Game game;
    game.id = fields.integer("id"_L1);
    game.number = fields.integer("number"_L1);
    game.name = fields.text("name"_L1);
    game.nameAudio = fields.text("name_audio"_L1);
    game.published = fields.flag("published"_L1);
    // The same reader serves a game instruction's type, so a failure inside either one names the
    // model Types.
    game.difficultyType = Types::fromJson(fields.object("difficulty_type"_L1));
    game.gameInstructions = fields.list<GameInstructionBaseEntity>("game_instructions"_L1, GameInstruction::fromJson);
    // Levels bring their steps along, so one bad step fails the whole game. An empty list is
    // accepted, a missing one is not.
    game.levels = fields.list<LevelBaseEntity>("levels"_L1, Level::fromJson);
    return game;
}

DubiousInstructionType DubiousInstructionType::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "DubiousInstructionType");
    DubiousInstructionType type;
    type.id = fields.integer("id"_L1);
    type.name = fields.enumeration("name"_L1, dubiousInstructionTypeNameValues());
    type.rowId = fields.integer("row_id"_L1);
    type.lessonTypeId = fields.integer("lesson_type_id"_L1);
    type.languageId = fields.integer("language_id"_L1);
    type.instruction = fields.text("instruction"_L1);
    type.instructionAudio = fields.text("instruction_audio"_L1);
    return type;
}

Row Row::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "Row");
    Row row;
    row.id = fields.integer("id"_L1);
    row.rowName = fields.text("row_name"_L1);
    // Here a missing or unknown hand just stays empty; Character fails in the same case.
    row.hand = fields.enumeration("hand"_L1, handValues());
    row.finger = fields.enumeration("finger"_L1, fingerValues());
    row.dubiousKeyId = fields.integer("dubious_key_id"_L1);
    row.languageId = fields.integer("language_id"_L1);
    row.fingerPosition = fields.text("finger_position"_L1);
    // A wrong row_id in an element is reported under DubiousInstructionType; nothing here adds
    // which row held it.
    row.dubiousInstructionTypes
        = fields.list<DubiousInstructionTypeBaseEntity>("dubious_instruction_types"_L1, DubiousInstructionType::fromJson);
    return row;
}

DubiousKey DubiousKey::fromJson(const ContentObject& json)
{
    const JsonFields fields(json, "DubiousKey");
    DubiousKey key;
    key.id = fields.integer("id"_L1);
    key.keyName = fields.text("key_name"_L1);
    key.characterId = fields.integer("character_id"_L1);
    key.languageId = fields.integer("language_id"_L1);
    // Rows are read in full at this point, so a fault in them is reported before a missing tasks
    // list.
    key.rows = fields.list<RowBaseEntity>("rows"_L1, Row::fromJson);
    fields.anyList("tasks"_L1); // a list is required, its elements are dropped
    return key;
}

} // namespace other_master_model
