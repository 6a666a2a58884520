/*
 * Keeps one shared table of values for each JSON enum and finds a game's type from the name of its
 * difficulty. The accessors return references to the same tables on each call.
 */
#include "core/util/enum_values.h"

namespace {
template <JsonEnum E>
const EnumValues<E>& keptValues()
{
    // A function-local static: each enum type gets its own table, built on the first call and kept
    // until the program ends, so callers may hold the reference.
    static const EnumValues<E> values;
    return values;
}
}

const EnumValues<LessonTypeName>& lessonTypeNameValues() { return keptValues<LessonTypeName>(); }
const EnumValues<DifficultyTypeName>& difficultyTypeNameValues() { return keptValues<DifficultyTypeName>(); }
const EnumValues<CharacterTypeName>& characterTypeNameValues() { return keptValues<CharacterTypeName>(); }
const EnumValues<DubiousInstructionTypeName>& dubiousInstructionTypeNameValues()
{
    return keptValues<DubiousInstructionTypeName>();
}
const EnumValues<Hand>& handValues() { return keptValues<Hand>(); }
const EnumValues<Finger>& fingerValues() { return keptValues<Finger>(); }
const EnumValues<ReinforcementTypeName>& reinforcementTypeNameValues() { return keptValues<ReinforcementTypeName>(); }
const EnumValues<InfoQuitting>& infoQuittingValues() { return keptValues<InfoQuitting>(); }
const EnumValues<TypingFeedbackSupplement>& typingFeedbackSupplementValues()
{
    return keptValues<TypingFeedbackSupplement>();
}
const EnumValues<Instruction>& instructionValues() { return keptValues<Instruction>(); }
const EnumValues<InstructionAudio>& instructionAudioValues() { return keptValues<InstructionAudio>(); }

std::optional<GameType> gameTypeFromDifficultyName(const QString& difficultyName)
{
    // Only the given name is lowered, so an enum name has to be in lower case itself to be found
    // in it.
    const QString lowered = difficultyName.toLower();
    // The name may stand anywhere in the text, and the first match in the order of allEnumValues
    // wins.
    for (const GameType game : allEnumValues<GameType>())
        if (lowered.contains(enumName(game)))
            return game;
    return std::nullopt;
}
