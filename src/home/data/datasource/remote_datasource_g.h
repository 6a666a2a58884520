#pragma once

// The database base of HomeRemoteDatasource: its connection and one table object for each of
// the 40 tables, in creation order.

#include "core/database/generated_database.h"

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

#include <memory>
#include <vector>

// The 40 tables in creation order: TABLE(definition class, getter).
#define KORUMBELA_ALL_TABLES(TABLE)                                                                                                                                   \
    TABLE(UserTable, userTable)                                                                                                                                       \
    TABLE(LessonTable, lessonTable)                                                                                                                                   \
    TABLE(CharacterTypeTable, characterTypeTable)                                                                                                                     \
    TABLE(ExpectedInputTypeTable, expectedInputTypeTable)                                                                                                             \
    TABLE(LessonTypeTable, lessonTypeTable)                                                                                                                           \
    TABLE(ReinforcementTable, reinforcementTable)                                                                                                                     \
    TABLE(ReinforcementTypeTable, reinforcementTypeTable)                                                                                                             \
    TABLE(SubLessonTable, subLessonTable)                                                                                                                             \
    TABLE(SubTaskTable, subTaskTable)                                                                                                                                 \
    TABLE(TaskTable, taskTable)                                                                                                                                       \
    TABLE(OtherMasterCharacterCharacterTypeTable, otherMasterCharacterCharacterTypeTable)                                                                             \
    TABLE(OtherMasterCharactersTable, otherMasterCharactersTable)                                                                                                     \
    TABLE(OtherMasterConfigurationConfigurationGameTable, otherMasterConfigurationConfigurationGameTable)                                                             \
    TABLE(OtherMasterConfigurationConfigurationLessonTable, otherMasterConfigurationConfigurationLessonTable)                                                         \
    TABLE(OtherMasterConfigurationEvaluationAccuracyTable, otherMasterConfigurationEvaluationAccuracyTable)                                                           \
    TABLE(OtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable, otherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable)                 \
    TABLE(OtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable, otherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable) \
    TABLE(OtherMasterConfigurationEvaluationCertificateGradeTable, otherMasterConfigurationEvaluationCertificateGradeTable)                                           \
    TABLE(OtherMasterConfigurationEvaluationSpeedTable, otherMasterConfigurationEvaluationSpeedTable)                                                                 \
    TABLE(OtherMasterConfigurationEvaluationTable, otherMasterConfigurationEvaluationTable)                                                                           \
    TABLE(OtherMasterConfigurationFeedbackMessageTable, otherMasterConfigurationFeedbackMessageTable)                                                                 \
    TABLE(OtherMasterConfigurationIdleScenarioTable, otherMasterConfigurationIdleScenarioTable)                                                                       \
    TABLE(OtherMasterConfigurationTable, otherMasterConfigurationTable)                                                                                               \
    TABLE(OtherMasterDubiousKeyTable, otherMasterDubiousKeyTable)                                                                                                     \
    TABLE(OtherMasterDubiousKeyRowDubiousInstructionTypeTable, otherMasterDubiousKeyRowDubiousInstructionTypeTable)                                                   \
    TABLE(OtherMasterDubiousKeyRowTable, otherMasterDubiousKeyRowTable)                                                                                               \
    TABLE(OtherMasterGamesDifficultyTypeTable, otherMasterGamesDifficultyTypeTable)                                                                                   \
    TABLE(OtherMasterGamesGameInstructionTable, otherMasterGamesGameInstructionTable)                                                                                 \
    TABLE(OtherMasterGamesGameInstructionGamesInstructionTypeTable, otherMasterGamesGameInstructionGamesInstructionTypeTable)                                         \
    TABLE(OtherMasterGamesLevelsStepsTable, otherMasterGamesLevelsStepsTable)                                                                                         \
    TABLE(OtherMasterGamesLevelsTable, otherMasterGamesLevelsTable)                                                                                                   \
    TABLE(OtherMasterGamesTable, otherMasterGamesTable)                                                                                                               \
    TABLE(OtherMasterKeyStrokesTable, otherMasterKeyStrokesTable)                                                                                                     \
    TABLE(OtherMasterMessageCategoriesTable, otherMasterMessageCategoriesTable)                                                                                       \
    TABLE(OtherMasterMessageCategoriesMessageGroupsMessageDetailsTable, otherMasterMessageCategoriesMessageGroupsMessageDetailsTable)                                 \
    TABLE(OtherMasterMessageCategoriesMessageGroupsTable, otherMasterMessageCategoriesMessageGroupsTable)                                                             \
    TABLE(OtherMasterSoundConfigurationTable, otherMasterSoundConfigurationTable)                                                                                     \
    TABLE(OtherMasterConfigurationConfigurationGameConfigurationGamePointTable, otherMasterConfigurationConfigurationGameConfigurationGamePointTable)                 \
    TABLE(OtherMasterConfigurationConfigurationGameConfigurationGameTimeTable, otherMasterConfigurationConfigurationGameConfigurationGameTimeTable)                   \
    TABLE(UserProgressTable, userProgressTable)


class HomeRemoteDatasourceBase : public db::GeneratedDatabase {
public:
    explicit HomeRemoteDatasourceBase(std::unique_ptr<db::DatabaseConnection> connection);
    ~HomeRemoteDatasourceBase() override;

    // One getter per table: makes the table object on first use, the same object afterwards.
#define KORUMBELA_TABLE_GETTER(Name, getter) const Name##Table& getter();
    KORUMBELA_ALL_TABLES(KORUMBELA_TABLE_GETTER)
#undef KORUMBELA_TABLE_GETTER

    // A new list of the 40 table objects in creation order (making those not yet made).
    std::vector<const db::TableInfo*> allSchemaEntities() override;

private:
#define KORUMBELA_TABLE_FIELD(Name, getter) std::unique_ptr<Name##Table> getter##_;
    KORUMBELA_ALL_TABLES(KORUMBELA_TABLE_FIELD)
#undef KORUMBELA_TABLE_FIELD
};
