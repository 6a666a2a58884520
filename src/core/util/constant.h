#pragma once

#include "core/database/tables/lesson_table.h"
#include "core/database/tables/lesson_type_table.h"
#include "core/database/tables/other_master_characters_table.h"
#include "core/database/tables/other_master_sound_configuration_table.h"
#include "core/database/tables/sub_lesson_table.h"
#include "core/util/enum_values.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct UseCases;

// The fixed option lists and texts of forms and dialogs, and the state of the running session
// that screens hand on to each other. Nothing here is ever stored.
class Constants {
public:
    Constants();

    QStringList genderList;
    QStringList dateList;
    QStringList monthList;
    QStringList yearList;
    QStringList stateList;
    QStringList complaintReasonList;
    QStringList themeNameList;
    QStringList rowPositionList;
    // Course-language code to display name; the codes in the order the dialogs offer them.
    QHash<QString, QString> courseLanguageNameMap;
    QStringList courseLanguageCodes;

    // The prompt spoken when the press-Enter recording cannot be played, by upper-case course code.
    static const QHash<QString, QString> pressEnterTextMap;

    static const QStringList menuItemList;
    static const QStringList menuItemListForOnlineAppWithoutTracking;
    static const QStringList menuItemListForGameAndTestLessons;

    // A desktop window has no orientation to change; kept for the callers that ask. The window's
    // size and shape are the view's (UiConstant).
    static void changeScreenOrientation(bool landscape);

    // The stored course-language code, as stored.
    static std::optional<QString> getCurrentCourseLanguage();
    // The route of the current sub-lesson's screen, or the empty text.
    static QString getNextSublessonScreenName();
    // The name of a sub-lesson's lesson type (the route of its screen), or the empty text.
    static QString lessonTypeNameOf(const SubLessonTableData& subLesson);
    // Whether a lesson type is a test: its name speaks of a test, not of a practice.
    static bool isTestLessonType(const QString& lessonTypeName);

    // Everything the running session holds back to its start: the lesson lists and positions, the
    // reference lists and settings, the marks and the input flags. Used when the session ends, and by tests.
    static void resetSession();

    // Leaves a finished lesson for the next one (its welcome screen, or its game), or for the lesson
    // list after the last lesson or when the next one cannot be opened.
    static void moveToNextLesson(const UseCases& useCases);

    // ---- content folders of the stored course language ----
    // Each ends with "/"; the caller appends a file name (see contentFilePath). The empty text when
    // no course language is stored or it is none of the seven known codes.
    static QString getCharacterAudioFilePath();
    static QString getCharacterPositionFilePath();
    static QString getLessonNameAudio();
    static QString getSublessonInstructionsFilePath();
    static QString getPathForInfoSuccessAudioOfSublesson(); // tolerates blanks around the stored code
    static QString getTaskInstructionsFilePath();
    static QString getSubTaskInstructionsFilePath();
    static QString getInfoSuccessAudioFilePath();
    static QString getDubiousInsAudioFilePath();
    static QString getRightWrongAudioMessagePath();
    static QString getReinforcementAudioPath();
    static QString getSideAudioFilePath();
    // The folder of any kind of content ("keystrokes", "keys"; no sub folder for "sound_configurations").
    static QString contentFolderPath(const QString& kindFolder, const QString& subFolder);
    // The press-Enter recording's path, or the empty text.
    static QString getAudioPathPressEnterToMoveForward();

    // ---- the session ----
    static inline QList<LessonTableData> listOfLessonTableData;
    static inline QStringList lessonIdList;
    static inline int currentLessonIndex = 0;
    static inline QString currentLessonTitle;
    static inline QList<SubLessonTableData> subLessonList;
    static inline int currentSubLessonIndex = 0;
    static inline QList<SubLessonTableData> listOfAllSublessonOfHelpLesson;
    static inline QList<LessonTypeTableData> listOfLessonType;
    static inline QHash<QString, QString> expectedInputTypeWithIdMap;
    // Adds expected input types (id to name) to expectedInputTypeWithIdMap; an id already there keeps
    // its name. Logs the map.
    static void addExpectedInputTypes(const QHash<QString, QString>& types);
    static inline QList<OtherMasterCharactersTableData> otherMasterCharactersTableData;
    static inline QList<OtherMasterSoundConfigurationTableData> otherMasterSoundConfigurationTableData;

    static inline QStringList listOfObjectiveMsg;
    static inline QStringList listOfObjectiveAudio;
    static inline QStringList listOfAppreciationMsg;
    static inline QStringList listOfAppreciationAudio;
    static inline QStringList listOfWarningMsg;
    static inline QStringList listOfWarningAudio;
    static inline QStringList listOfEncouragementMsgOfGoodScore;
    static inline QStringList listOfEncouragementMsgOfAverageScore;
    static inline QStringList listOfEncouragementMsgOfLowScore;
    static inline QStringList listOfEncouragementAudioOfGoodScore;
    static inline QStringList listOfEncouragementAudioOfAverageScore;
    static inline QStringList listOfEncouragementAudioOfLowScore;
    static inline QStringList listOfFirstTestMessage;
    static inline QStringList listOfFirstTestAudioMessage;
    static inline QStringList listOfMasterTestMessage;
    static inline QStringList listOfMasterTestAudioMessage;
    static inline QStringList listOfSoundPlayedAfterGoodAttemptLesson;
    static inline QStringList listOfSoundPlayedAfterAverageAttemptLesson;
    static inline QStringList listOfSoundPlayedAfterPoorAttemptLesson;
    static inline QString subLessonStartSound;
    static inline QString userSignsUpSound;
    static inline QStringList dubiousKeyDeleteInstructionText;
    static inline QStringList dubiousKeyDeleteInstructionAudio;
    static inline QStringList dubiousKeyBackslashInstructionText;
    static inline QStringList dubiousKeyBackslashInstructionAudio;
    static inline QStringList initialText;
    static inline QStringList initialAudio;
    static inline QStringList finalText;
    static inline QStringList finalAudio;

    static inline int idleScenarioInterval = 0; // seconds: the configured interval plus 30
    static inline int idleScenarioCount = 0;
    static inline int humanHelpCount = 0;
    static inline int positionGuidanceCount = 0;
    static inline int reinforcementCount = 0;
    static inline double badScoreSlab = 0;
    static inline double averageScoreSlab = 0;
    static inline double goodScoreSlab = 0;
    // The course language's evaluation row gave the two upper slabs; without them the test summary
    // grades nothing as passed.
    static inline bool hasScoreSlabs = false;
    // Only logged: the test summary grades by the slabs above.
    static inline double passingPercentage = 0;

    // Right keys of the practice lessons.
    static inline int practiceTotalMarks = 0;
    static inline int practiceMarksObtained = 0;
    static inline int testMarksObtained = 0;
    static inline int testTotalMarks = 0;
    static inline bool isLessonListRefreshNeeded = false;
    static inline NavigationState navigationState = NavigationState::before_f10_f11;
};

// The result of one test sub-task.
struct SubLessonStatus {
    double accuracy = 0; // 100 for a right answer, 0 for a wrong one
    int wordsPerMinute = 0;
};
