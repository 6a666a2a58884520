/*
 * Declares the instructions of a game as required text columns, with separate values for
 * instructionAudio and audio.
 */
#pragma once

#include "core/database/generated_table.h"

// The instructions of a game; the field instructionType is the column game_instruction_type.
#define KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_TABLE_COLUMNS(C) \
    C(serverId, "server_id", Text, NotNull)                            \
    C(number, "number", Text, NotNull)                                 \
    C(instruction, "instruction", Text, NotNull)                       \
    C(instructionAudio, "instruction_audio", Text, NotNull)            \
    C(audio, "audio", Text, NotNull)                                   \
    C(gameId, "game_id", Text, NotNull)                                \
    C(instructionType, "game_instruction_type", Text, NotNull)         \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// number is Text, unlike the Integer number of OtherMasterGamesLevelsStepsTable, so sorting by it
// in SQL puts "10" before "2" unless the query casts it.
#define KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_TABLE(T) T(OtherMasterGamesGameInstructionTable, "other_master_games_game_instruction_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_TABLE_COLUMNS)

KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_TABLE(KORUMBELA_TABLE)
