/*
 * Lists the columns of a table that describes one typing step: what to tell the learner, which
 * input is expected, and where the cursor starts and should end. The step belongs to a task
 * through taskId, and characterTypeId and expectedInputTypeId classify it by text ids.
 * Instruction, expected input and success information each have an audio column of the same name.
 */
#pragma once

#include "core/database/generated_table.h"

// One row per sub-task of a task, read in stored (rowid) order.
#define KORUMBELA_SUB_TASK_TABLE_COLUMNS(C)                                  \
    C(serverId, "server_id", Text, NotNull)                                  \
    C(taskId, "task_id", Text, NotNull)                                      \
    C(characterTypeId, "character_type_id", Text, NotNull)                   \
    C(expectedInputTypeId, "expected_input_type_id", Text, NotNull)          \
    C(number, "number", Integer, NotNull)                                    \
    C(instruction, "instruction", Text, NotNull)                             \
    C(startingCursorPos, "starting_cursor_pos", Integer, NotNull)            \
    C(expectedCursorPos, "expected_cursor_pos", Integer, NotNull)            \
    C(createdAt, "created_at", Text, NotNull)                                \
    C(updatedAt, "updated_at", Text, NotNull)                                \
    C(expectedInput, "expected_input", Text, NotNull)                        \
    C(keystrokesCount, "keystrokes_count", Text, NotNull)                    \
    C(typingFeedbackSupplement, "typing_feedback_supplement", Text, NotNull) \
    C(infoSuccess, "info_success", Text, NotNull)                            \
    C(instructionAudio, "instruction_audio", Text, NotNull)                  \
    C(expectedInputAudio, "expected_input_audio", Text, NotNull)             \
    C(feedbackAudio, "feedback_audio", Text, NotNull)                        \
    C(infoSuccessAudio, "info_success_audio", Text, NotNull)                 \
    C(courseLanguageId, "course_language_id", Text, NotNull)

// The two cursor positions are Integer, but keystrokesCount is Text: it has to be converted before
// it is compared or added up, since as text "9" sorts after "12". A // comment placed among the
// column lines above would swallow the rest of the list, because the backslashes join the lines
// first.
#define KORUMBELA_SUB_TASK_TABLE(T) T(SubTaskTable, "sub_task_table", RowidTable, WithCompanion, KORUMBELA_SUB_TASK_TABLE_COLUMNS)

KORUMBELA_SUB_TASK_TABLE(KORUMBELA_TABLE)
