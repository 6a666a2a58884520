/*
 * Lists the 22 columns of a character once and has KORUMBELA_TABLE build
 * OtherMasterCharactersTable from them; every column is required text, even usesShift and
 * position.
 */
#pragma once

#include "core/database/generated_table.h"

// One row per keyboard character or key that a course teaches, with its spoken forms and recordings.
#define KORUMBELA_OTHER_MASTER_CHARACTERS_TABLE_COLUMNS(C)                   \
    C(serverId, "server_id", Text, NotNull)                                  \
    C(characterTypeId, "character_type_id", Text, NotNull)                   \
    C(englishCharacter, "english_character", Text, NotNull)                  \
    C(usesShift, "uses_shift", Text, NotNull)                                \
    C(createdAt, "created_at", Text, NotNull)                                \
    C(updatedAt, "updated_at", Text, NotNull)                                \
    C(hand, "hand", Text, NotNull)                                           \
    C(finger, "finger", Text, NotNull)                                       \
    C(keyImageCode, "key_image_code", Text, NotNull)                         \
    C(imageCode, "image_code", Text, NotNull)                                \
    C(symbolCode, "symbol_code", Text, NotNull)                              \
    C(languageId, "language_id", Text, NotNull)                              \
    C(translatedCharacter, "translated_character", Text, NotNull)            \
    C(typingFeedbackSupplement, "typing_feedback_supplement", Text, NotNull) \
    C(image, "image", Text, NotNull)                                         \
    C(randomKeyImage, "random_key_image", Text, NotNull)                     \
    C(ttsText, "tts_text", Text, NotNull)                                    \
    C(symbol, "symbol", Text, NotNull)                                       \
    C(position, "position", Text, NotNull)                                   \
    C(translatedAudio, "translated_audio", Text, NotNull)                    \
    C(positionAudio, "position_audio", Text, NotNull)                        \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// Since usesShift is Text here, while practiceOnly in LessonTable is Boolean, code that tests it
// has to compare a string rather than rely on a truth value. Null is not allowed, so a character
// without a symbol or recording still needs some text value, which may be empty.
#define KORUMBELA_OTHER_MASTER_CHARACTERS_TABLE(T) T(OtherMasterCharactersTable, "other_master_characters_table", RowidTable, WithCompanion, KORUMBELA_OTHER_MASTER_CHARACTERS_TABLE_COLUMNS)

// A line comment placed inside the column list would swallow the columns after it, because the
// backslashes join its lines before comments are removed.
KORUMBELA_OTHER_MASTER_CHARACTERS_TABLE(KORUMBELA_TABLE)
