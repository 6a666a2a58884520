/*
 * Gathers the operations into one struct with two halves: local use cases over HomeRepositoryBase
 * and server use cases over ServerRepository. The struct does no work itself; a screen picks a
 * member, and that member's type already fixes which repository method runs. Adding an operation
 * therefore takes a use-case type, its include, a member here and its initialiser in the
 * constructor.
 */
#pragma once

#include "home/domain/usecase/change_course_language_use_case.h"
#include "home/domain/usecase/create_session_usecase.h"
#include "home/domain/usecase/fetch_app_starting_tune_usecase.h"
#include "home/domain/usecase/fetch_audio_from_database_usecase.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/domain/usecase/fetch_config_data_usecase.h"
#include "home/domain/usecase/fetch_current_sublesson_progress_usecase.h"
#include "home/domain/usecase/fetch_dubious_key_data_usecase.h"
#include "home/domain/usecase/fetch_evaluation_data_usecase.h"
#include "home/domain/usecase/fetch_expected_input_type_usecase.h"
#include "home/domain/usecase/fetch_feedback_msg_and_reinforcement_data_usecase.h"
#include "home/domain/usecase/fetch_game_details_use_case.h"
#include "home/domain/usecase/fetch_game_difficulty_details_use_case.h"
#include "home/domain/usecase/fetch_game_instructions_details_use_case.h"
#include "home/domain/usecase/fetch_game_level_details_use_case.h"
#include "home/domain/usecase/fetch_game_level_steps_details_use_case.h"
#include "home/domain/usecase/fetch_idle_scenario_data_usecase.h"
#include "home/domain/usecase/fetch_key_strokes_data_usecase.h"
#include "home/domain/usecase/fetch_latest_completion_usecase.h"
#include "home/domain/usecase/fetch_lesson_data_from_local_db_usecase.h"
#include "home/domain/usecase/fetch_lesson_progress_usecase.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_list_of_sub_task_usecase.h"
#include "home/domain/usecase/fetch_list_of_task_usecase.h"
#include "home/domain/usecase/fetch_side_audio_usecase.h"
#include "home/domain/usecase/fetch_sound_configuration_table_data_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_of_help_lesson_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "home/domain/usecase/fetch_user_by_id_from_local_use_case.h"
#include "home/domain/usecase/save_user_progress_in_db_usecase.h"
#include "home/domain/usecase/server_usecases.h"
#include "home/domain/usecase/set_aside_progress_usecase.h"
#include "home/domain/usecase/set_dubious_keys_on_local_use_case.h"

#include <memory>

// Every use case of the program, made once over the one repository and the server calls, and
// handed to the screens and controllers that need them. Copies are cheap: a use case holds only
// its repository.
struct UseCases {
    // Members are initialised in the order they are declared, whatever order the initialiser list
    // is written in. Inside that list `repository` and `server` name the parameters, which hide
    // the members, so moving from a parameter early leaves a moved-from value for the use cases
    // initialised after it.
    UseCases(std::shared_ptr<HomeRepositoryBase> repository, ServerRepository server);

    // Shared ownership: copying this struct copies the pointer, so the copies work on the same
    // repository object, which lives until its last holder is gone.
    std::shared_ptr<HomeRepositoryBase> repository;
    // Declared before the use cases and therefore ready when they are initialised. Code can also
    // build from it a server use case that has no member below, such as RefreshTokenUsecase.
    ServerRepository server;

    // ---- local data ----
    FetchSubLessonListUsecase fetchSubLessonList;
    FetchSubLessonListOfHelpLessonUsecase fetchSubLessonListOfHelpLesson;
    FetchListOfTaskUsecase fetchListOfTask;
    FetchListOfSubTaskUsecase fetchListOfSubTask;
    FetchLessonDataFromLocalDbUsecase fetchLessonDataFromLocalDb;
    FetchListOfLessonTypeObjectUsecase fetchListOfLessonTypeObject;
    FetchExpectedInputTypeUsecase fetchExpectedInputType;
    FetchUserByIdFromLocalUseCase fetchUserByIdFromLocal;
    // The local record of a progress event; saveCurrentUserProgressOnServer is the separate call
    // that sends progress to the server, and neither type triggers the other.
    SaveUserProgressInDbUsecase saveUserProgressInDb;
    FetchLessonProgressUsecase fetchLessonProgress;
    FetchCurrentSublessonProgressUsecase fetchCurrentSublessonProgress;
    FetchLatestCompletionUsecase fetchLatestCompletion;
    // Throws on failure, unlike saveUserProgressInDb, which logs it, so the caller needs a
    // handler.
    SetAsideProgressUsecase setAsideProgress;
    // For rows whose owner's id was lost. Using setAsideProgress without a learner instead would
    // file them under no known learner, and the next login would not claim them.
    SetAsideProgressForNextLoginUsecase setAsideProgressForNextLogin;
    CreateSessionUsecase createSession;
    ChangeCourseLanguageUseCase changeCourseLanguage;
    // Argument order carries the meaning: swapping the two would store each key's row for the
    // other.
    SetDubiousKeysOnLocalUseCase setDubiousKeysOnLocal;
    FetchIdleScenarioDataUsecase fetchIdleScenarioData;
    FetchFeedbackMsgAndReinforcementDataUsecase fetchFeedbackMsgAndReinforcementData;
    FetchEvaluationDataUsecase fetchEvaluationData;
    FetchCharactersObjectsFromDatabaseUsecase fetchCharactersObjectsFromDatabase;
    FetchDubiousKeyDataUsecase fetchDubiousKeyData;
    FetchAudioFromDatabaseUsecase fetchAudioFromDatabase;
    FetchSideAudioUsecase fetchSideAudio;
    FetchSoundConfigurationTableDataUsecase fetchSoundConfigurationTableData;
    FetchAppStartingTuneUsecase fetchAppStartingTune;
    FetchConfigDataUsecase fetchConfigData;
    FetchKeyStrokesDataUsecase fetchKeyStrokesData;
    FetchGameDetailsUseCase fetchGameDetails;
    FetchGameDifficultyDetailsUseCase fetchGameDifficultyDetails;
    FetchGameLevelDetailsUseCase fetchGameLevelDetails;
    FetchGameLevelStepsDetailsUseCase fetchGameLevelStepsDetails;
    FetchGameInstructionsDetailsUseCase fetchGameInstructionsDetails;

    // ---- server calls ----
    LoginUserUsecase loginUser;
    SignupUserUsecase signupUser;
    UserNameCheckUsercase userNameCheck;
    ChangePasswordUsecase changePassword;
    EditUserOnServerUseCase editUserOnServer;
    ForgotPasswordUsecase forgotPassword;
    LogoutUserUsecase logoutUser;
    FetchNotificationListUsecase fetchNotificationList;
    MarkNotificationReadUsecase markNotificationRead;
    // The four contactDolmet members work on complaints: this one fetches their list, the next
    // ones fetch the details of a complaint and cancel it, and contactDolmet sends one.
    ContactDolmetStatusListUsecase contactDolmetStatusList;
    ContactDolmetDetailsCase contactDolmetDetails;
    ContactDolmetCancelCase contactDolmetCancel;
    ContactDolmetUsercase contactDolmet;
    UserLessonProgressStatusListUsecase userLessonProgressStatusList;
    UserLessonProgressDetailsUsecase userLessonProgressDetails;
    // Runs getCertificatePath, which is a separate operation from downloadCertificate below.
    GetCertificateUsecase getCertificate;
    DownloadCertificateUsecase downloadCertificate;
    SaveCurrentUserProgressOnServerUseCase saveCurrentUserProgressOnServer;
    FetchLessonDataFromServerUsecase fetchLessonDataFromServer;
    FetchOtherMasterDataUsecase fetchOtherMasterData;
    DownloadMediaContentUsecase downloadMediaContent;
};
