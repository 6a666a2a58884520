#pragma once

// Every table of the local database, in creation order (the order of the database base's table
// objects and of its allSchemaEntities).

#include "core/database/tables/user_table.h"
#include "core/database/tables/lesson_table.h"
#include "core/database/tables/character_type_table.h"
#include "core/database/tables/expected_input_type_table.h"
#include "core/database/tables/lesson_type_table.h"
#include "core/database/tables/reinforcement_table.h"
#include "core/database/tables/reinforcement_type_table.h"
#include "core/database/tables/sub_lesson_table.h"
#include "core/database/tables/sub_task_table.h"
#include "core/database/tables/task_table.h"
#include "core/database/tables/other_master_character_character_type_table.h"
#include "core/database/tables/other_master_characters_table.h"
#include "core/database/tables/other_master_configuration_configuration_game_table.h"
#include "core/database/tables/other_master_configuration_configuration_lesson_table.h"
#include "core/database/tables/other_master_configuration_evaluation_accuracy_table.h"
#include "core/database/tables/other_master_configuration_evaluation_certificate_grade_accuracy_grade_table.h"
#include "core/database/tables/other_master_configuration_evaluation_certificate_grade_certificate_grade_speed_table.h"
#include "core/database/tables/other_master_configuration_evaluation_certificate_grade_table.h"
#include "core/database/tables/other_master_configuration_evaluation_speed_table.h"
#include "core/database/tables/other_master_configuration_evaluation_table.h"
#include "core/database/tables/other_master_configuration_feedback_message_table.h"
#include "core/database/tables/other_master_configuration_idle_scenario_table.h"
#include "core/database/tables/other_master_configuration_table.h"
#include "core/database/tables/other_master_dubious_key_table.h"
#include "core/database/tables/other_master_dubious_key_row_dubious_instruction_type_table.h"
#include "core/database/tables/other_master_dubious_key_row_table.h"
#include "core/database/tables/other_master_games_difficulty_type_table.h"
#include "core/database/tables/other_master_games_game_instruction_table.h"
#include "core/database/tables/other_master_games_game_instruction_games_instruction_type_table.h"
#include "core/database/tables/other_master_games_levels_steps_table.h"
#include "core/database/tables/other_master_games_levels_table.h"
#include "core/database/tables/other_master_games_table.h"
#include "core/database/tables/other_master_key_strokes_table.h"
#include "core/database/tables/other_master_message_categories_table.h"
#include "core/database/tables/other_master_message_categories_message_groups_message_details_table.h"
#include "core/database/tables/other_master_message_categories_message_groups_table.h"
#include "core/database/tables/other_master_sound_configuration_table.h"
#include "core/database/tables/other_master_configuration_configuration_game_configuration_game_point_table.h"
#include "core/database/tables/other_master_configuration_configuration_game_configuration_game_time_table.h"
#include "core/database/tables/user_progress_table.h"

// TABLE(descriptor, definition class, database getter), in creation order.
#define KORUMBELA_ALL_TABLES(TABLE)                                                                                                                                                                                                                                    \
    TABLE(KORUMBELA_USER_TABLE, UserTable, userTable)                                                                                                                                                                                                                  \
    TABLE(KORUMBELA_LESSON_TABLE, LessonTable, lessonTable)                                                                                                                                                                                                            \
    TABLE(KORUMBELA_CHARACTER_TYPE_TABLE, CharacterTypeTable, characterTypeTable)                                                                                                                                                                                      \
    TABLE(KORUMBELA_EXPECTED_INPUT_TYPE_TABLE, ExpectedInputTypeTable, expectedInputTypeTable)                                                                                                                                                                         \
    TABLE(KORUMBELA_LESSON_TYPE_TABLE, LessonTypeTable, lessonTypeTable)                                                                                                                                                                                               \
    TABLE(KORUMBELA_REINFORCEMENT_TABLE, ReinforcementTable, reinforcementTable)                                                                                                                                                                                       \
    TABLE(KORUMBELA_REINFORCEMENT_TYPE_TABLE, ReinforcementTypeTable, reinforcementTypeTable)                                                                                                                                                                          \
    TABLE(KORUMBELA_SUB_LESSON_TABLE, SubLessonTable, subLessonTable)                                                                                                                                                                                                  \
    TABLE(KORUMBELA_SUB_TASK_TABLE, SubTaskTable, subTaskTable)                                                                                                                                                                                                        \
    TABLE(KORUMBELA_TASK_TABLE, TaskTable, taskTable)                                                                                                                                                                                                                  \
    TABLE(KORUMBELA_OTHER_MASTER_CHARACTER_CHARACTER_TYPE_TABLE, OtherMasterCharacterCharacterTypeTable, otherMasterCharacterCharacterTypeTable)                                                                                                                       \
    TABLE(KORUMBELA_OTHER_MASTER_CHARACTERS_TABLE, OtherMasterCharactersTable, otherMasterCharactersTable)                                                                                                                                                             \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_GAME_TABLE, OtherMasterConfigurationConfigurationGameTable, otherMasterConfigurationConfigurationGameTable)                                                                                               \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_LESSON_TABLE, OtherMasterConfigurationConfigurationLessonTable, otherMasterConfigurationConfigurationLessonTable)                                                                                         \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_ACCURACY_TABLE, OtherMasterConfigurationEvaluationAccuracyTable, otherMasterConfigurationEvaluationAccuracyTable)                                                                                            \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_ACCURACY_GRADE_TABLE, OtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable, otherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable)                          \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_CERTIFICATE_GRADE_SPEED_TABLE, OtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable, otherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable) \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_CERTIFICATE_GRADE_TABLE, OtherMasterConfigurationEvaluationCertificateGradeTable, otherMasterConfigurationEvaluationCertificateGradeTable)                                                                   \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_SPEED_TABLE, OtherMasterConfigurationEvaluationSpeedTable, otherMasterConfigurationEvaluationSpeedTable)                                                                                                     \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_EVALUATION_TABLE, OtherMasterConfigurationEvaluationTable, otherMasterConfigurationEvaluationTable)                                                                                                                     \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_FEEDBACK_MESSAGE_TABLE, OtherMasterConfigurationFeedbackMessageTable, otherMasterConfigurationFeedbackMessageTable)                                                                                                     \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_IDLE_SCENARIO_TABLE, OtherMasterConfigurationIdleScenarioTable, otherMasterConfigurationIdleScenarioTable)                                                                                                              \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_TABLE, OtherMasterConfigurationTable, otherMasterConfigurationTable)                                                                                                                                                    \
    TABLE(KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_TABLE, OtherMasterDubiousKeyTable, otherMasterDubiousKeyTable)                                                                                                                                                            \
    TABLE(KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_DUBIOUS_INSTRUCTION_TYPE_TABLE, OtherMasterDubiousKeyRowDubiousInstructionTypeTable, otherMasterDubiousKeyRowDubiousInstructionTypeTable)                                                                             \
    TABLE(KORUMBELA_OTHER_MASTER_DUBIOUS_KEY_ROW_TABLE, OtherMasterDubiousKeyRowTable, otherMasterDubiousKeyRowTable)                                                                                                                                                  \
    TABLE(KORUMBELA_OTHER_MASTER_GAMES_DIFFICULTY_TYPE_TABLE, OtherMasterGamesDifficultyTypeTable, otherMasterGamesDifficultyTypeTable)                                                                                                                                \
    TABLE(KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_TABLE, OtherMasterGamesGameInstructionTable, otherMasterGamesGameInstructionTable)                                                                                                                             \
    TABLE(KORUMBELA_OTHER_MASTER_GAMES_GAME_INSTRUCTION_GAMES_INSTRUCTION_TYPE_TABLE, OtherMasterGamesGameInstructionGamesInstructionTypeTable, otherMasterGamesGameInstructionGamesInstructionTypeTable)                                                              \
    TABLE(KORUMBELA_OTHER_MASTER_GAMES_LEVELS_STEPS_TABLE, OtherMasterGamesLevelsStepsTable, otherMasterGamesLevelsStepsTable)                                                                                                                                         \
    TABLE(KORUMBELA_OTHER_MASTER_GAMES_LEVELS_TABLE, OtherMasterGamesLevelsTable, otherMasterGamesLevelsTable)                                                                                                                                                         \
    TABLE(KORUMBELA_OTHER_MASTER_GAMES_TABLE, OtherMasterGamesTable, otherMasterGamesTable)                                                                                                                                                                            \
    TABLE(KORUMBELA_OTHER_MASTER_KEY_STROKES_TABLE, OtherMasterKeyStrokesTable, otherMasterKeyStrokesTable)                                                                                                                                                            \
    TABLE(KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_TABLE, OtherMasterMessageCategoriesTable, otherMasterMessageCategoriesTable)                                                                                                                                       \
    TABLE(KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_MESSAGE_DETAILS_TABLE, OtherMasterMessageCategoriesMessageGroupsMessageDetailsTable, otherMasterMessageCategoriesMessageGroupsMessageDetailsTable)                                                  \
    TABLE(KORUMBELA_OTHER_MASTER_MESSAGE_CATEGORIES_MESSAGE_GROUPS_TABLE, OtherMasterMessageCategoriesMessageGroupsTable, otherMasterMessageCategoriesMessageGroupsTable)                                                                                              \
    TABLE(KORUMBELA_OTHER_MASTER_SOUND_CONFIGURATION_TABLE, OtherMasterSoundConfigurationTable, otherMasterSoundConfigurationTable)                                                                                                                                    \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_GAME_CONFIGURATION_GAME_POINT_TABLE, OtherMasterConfigurationConfigurationGameConfigurationGamePointTable, otherMasterConfigurationConfigurationGameConfigurationGamePointTable)                          \
    TABLE(KORUMBELA_OTHER_MASTER_CONFIGURATION_CONFIGURATION_GAME_CONFIGURATION_GAME_TIME_TABLE, OtherMasterConfigurationConfigurationGameConfigurationGameTimeTable, otherMasterConfigurationConfigurationGameConfigurationGameTimeTable)                             \
    TABLE(KORUMBELA_USER_PROGRESS_TABLE, UserProgressTable, userProgressTable)
