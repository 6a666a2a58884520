/*
 * Holds the fixed choice lists of the forms and menus together with the state of the running
 * session. The choice lists built in the constructor belong to each object, while the session's
 * lists, indexes and scores are static and shared by the whole program. The lesson type table
 * links a sub-lesson to the name of its screen, and that name also tells whether it is a test.
 * resetSession empties the shared state, after which it has to be loaded again before lessons can
 * be found.
 */
#include "core/util/constant.h"

#include "core/platform/log.h"
#include "core/util/input_flags.h"
#include "home/data/datasource/local_sf_storage.h"


// The lookup is exact and the keys are in upper case, so a code in lower case finds no text. A new
// course language needs an entry here.
const QHash<QString, QString> Constants::pressEnterTextMap {
    {QStringLiteral("MR"), QStringLiteral("पुढे जाण्यासाठी एंटर की दाबुया")},
    {QStringLiteral("HI"), QStringLiteral("आगे जाने के लिए एंटर की दबाईये")},
    {QStringLiteral("EN_MR"), QStringLiteral("पुढे जाण्यासाठी एंटर की दाबुया")},
    {QStringLiteral("EN"), QStringLiteral("Please press enter to continue")},
    {QStringLiteral("DE"), QStringLiteral("Bitte drücke die Eingabetaste, um fortzufahren")},
    {QStringLiteral("EN_HI"), QStringLiteral("आगे जाने के लिए एंटर की दबाईये")},
    {QStringLiteral("EN_KN"), QStringLiteral("ಮುಂದುವರಿಯಲು ದಯವಿಟ್ಟು ಎಂಟರ್ ಒತ್ತಿರಿ.")},
};

const QStringList Constants::menuItemList {QStringLiteral("Accessibility Option")};

const QStringList Constants::menuItemListForOnlineAppWithoutTracking {
    QStringLiteral("Accessibility Option"),
    QStringLiteral("Refresh Content"),
    QStringLiteral("Practice lessons"),
    QStringLiteral("Change Course Language"),
    QStringLiteral("Logout"),
};

const QStringList Constants::menuItemListForGameAndTestLessons {QStringLiteral("Accessibility Option")};

// Most lists begin with a prompt, so index 0 means that nothing was chosen; in monthList this also
// makes the index the month's number, with "Jan" at 1. courseLanguageCodes repeats the keys of
// courseLanguageNameMap because a QHash has no fixed order, so the two must be changed together.
// The names in that map are more than labels: Audios::langFolderPath makes folder names of them in
// lower case.
Constants::Constants()
    : genderList {QStringLiteral("Select"), QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")}
    , monthList {QStringLiteral("Month"), QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
          QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"),
          QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"),
          QStringLiteral("Dec")}
    , stateList {QStringLiteral("Select"), QStringLiteral("Andhra Pradesh (AP)"), QStringLiteral("Arunachal Pradesh (AR)"),
          QStringLiteral("Assam (AS)"), QStringLiteral("Bihar (BR)"), QStringLiteral("Chhattisgarh (CG)"),
          QStringLiteral("Goa (GA)"), QStringLiteral("Gujarat (GJ)"), QStringLiteral("Haryana (HR)"),
          QStringLiteral("Himachal Pradesh (HP)"), QStringLiteral("Jammu and Kashmir (JK)"),
          QStringLiteral("Jharkhand (JH)"), QStringLiteral("Karnataka (KA)"), QStringLiteral("Kerala (KL)"),
          QStringLiteral("Madhya Pradesh (MP)"), QStringLiteral("Maharashtra (MH)"), QStringLiteral("Manipur (MN)"),
          QStringLiteral("Meghalaya (ML)"), QStringLiteral("Mizoram (MZ)"), QStringLiteral("Nagaland (NL)"),
          QStringLiteral("Odisha(OR)"), QStringLiteral("Punjab (PB)"), QStringLiteral("Rajasthan (RJ)"),
          QStringLiteral("Sikkim (SK)"), QStringLiteral("Tamil Nadu (TN)"), QStringLiteral("Telangana (TS)"),
          QStringLiteral("Tripura (TR)"), QStringLiteral("Uttar Pradesh (UP)"), QStringLiteral("Uttarakhand (UK)"),
          QStringLiteral("West Bengal (WB)")}
    , complaintReasonList {QStringLiteral("Select"), QStringLiteral("App  related issue"),
          QStringLiteral("Lesson related issue"), QStringLiteral("Sublesson related issue"),
          QStringLiteral("Certificate related issue"), QStringLiteral("Track Progress related  issue")}
    , themeNameList {QStringLiteral("Black on White"), QStringLiteral("Black on Orange"), QStringLiteral("White on Grey"),
          QStringLiteral("White on Black")}
    , rowPositionList {QStringLiteral("Select"), QStringLiteral("Row 1"), QStringLiteral("Row 2"), QStringLiteral("Row 3"),
          QStringLiteral("Row 4"), QStringLiteral("Row 5"), QStringLiteral("Row 6")}
    , courseLanguageNameMap {
          {QStringLiteral("Select Language"), QStringLiteral("Select Language")},
          {QStringLiteral("MR"), QStringLiteral("Marathi")},
          {QStringLiteral("HI"), QStringLiteral("Hindi")},
          {QStringLiteral("EN_MR"), QStringLiteral("English_Typing_Marathi_Instructions")},
      }
    , courseLanguageCodes {QStringLiteral("Select Language"), QStringLiteral("MR"), QStringLiteral("HI"),
          QStringLiteral("EN_MR")}
{
    // The prompt takes index 0, so the index equals the day; days are padded to two digits, as in
    // "07" at index 7.
    dateList << QStringLiteral("Date");
    for (int day = 1; day <= 31; ++day)
        dateList << QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    // The years run backwards after the prompt: index 1 is 2023 and index 54 is 1970.
    yearList << QStringLiteral("Year");
    for (int year = 2023; year >= 1970; --year)
        yearList << QString::number(year);
}

void Constants::changeScreenOrientation(bool)
{
}

std::optional<QString> Constants::getCurrentCourseLanguage()
{
    return LocalSfStorage().getCurrentCourseLanguage();
}

// The empty text has two causes, an index outside the list and a lesson type that is not in
// listOfLessonType.
QString Constants::getNextSublessonScreenName()
{
    // An index outside the list names no screen: the error page, never a crash.
    if (currentSubLessonIndex < 0 || currentSubLessonIndex >= subLessonList.size())
        return {};
    return lessonTypeNameOf(subLessonList.at(currentSubLessonIndex));
}

QString Constants::lessonTypeNameOf(const SubLessonTableData& subLesson)
{
    // Ids are compared without case and outer spaces on both sides. The first match wins, and its
    // name is returned exactly as the table holds it.
    const QString wanted = subLesson.lessonTypeId.trimmed().toLower();
    for (const auto& type : listOfLessonType)
        if (type.serverId.trimmed().toLower() == wanted)
            return type.name;
    return {};
}

// The word "practice" overrules "test": "Master Test" is a test, "Practice Test" is not, and
// neither is the empty name. The answer also decides where a lesson starts, since
// getCurrentLessonSublessonIndex sends a test back to index 0.
bool Constants::isTestLessonType(const QString& lessonTypeName)
{
    const QString name = lessonTypeName.trimmed().toLower();
    return !name.contains(QLatin1String("practice")) && name.contains(QLatin1String("test"));
}

// Merges new types into the map without overwriting: if "1" is already "text", a later "number"
// for "1" is ignored. The log line then shows the whole merged map, not only what was added.
void Constants::addExpectedInputTypes(const QHash<QString, QString>& types)
{
    for (auto type = types.constBegin(); type != types.constEnd(); ++type)
        if (!expectedInputTypeWithIdMap.contains(type.key()))
            expectedInputTypeWithIdMap.insert(type.key(), type.value());
    QStringList entries;
    QStringList ids = expectedInputTypeWithIdMap.keys();
    // The keys of a QHash come in no fixed order, so they are sorted to give the same map the same
    // line. They sort as text, "10" before "2".
    ids.sort();
    for (const QString& id : ids)
        entries.append(id + QStringLiteral(": ") + expectedInputTypeWithIdMap.value(id));
    Log::write(QStringLiteral("Data of expected input type with its id :- {") + entries.join(QStringLiteral(", ")) + u'}');
}

// Clears what one session leaves in the static fields, so that the next does not start with its
// lessons, messages or marks. A new static session field has to be added here by hand. Stored
// settings and Audios::courseLanguage are not touched.
void Constants::resetSession()
{
    listOfLessonTableData.clear();
    lessonIdList.clear();
    // Index 0 in an empty list points at no lesson; the checks against the list's size catch this
    // until lessons are loaded again.
    currentLessonIndex = 0;
    currentLessonTitle.clear();
    subLessonList.clear();
    currentSubLessonIndex = 0;
    listOfAllSublessonOfHelpLesson.clear();
    listOfLessonType.clear();
    // This has to be emptied because addExpectedInputTypes keeps the first value of an id: an old
    // entry would win over the new session's.
    expectedInputTypeWithIdMap.clear();
    otherMasterCharactersTableData.clear();
    otherMasterSoundConfigurationTableData.clear();
    // The loop goes over the addresses of the lists, so clear() empties the shared lists
    // themselves and not copies.
    for (QStringList* list : {&listOfObjectiveMsg, &listOfObjectiveAudio, &listOfAppreciationMsg, &listOfAppreciationAudio,
             &listOfWarningMsg, &listOfWarningAudio, &listOfEncouragementMsgOfGoodScore,
             &listOfEncouragementMsgOfAverageScore, &listOfEncouragementMsgOfLowScore,
             &listOfEncouragementAudioOfGoodScore, &listOfEncouragementAudioOfAverageScore,
             &listOfEncouragementAudioOfLowScore, &listOfFirstTestMessage, &listOfFirstTestAudioMessage,
             &listOfMasterTestMessage, &listOfMasterTestAudioMessage, &listOfSoundPlayedAfterGoodAttemptLesson,
             &listOfSoundPlayedAfterAverageAttemptLesson, &listOfSoundPlayedAfterPoorAttemptLesson,
             &dubiousKeyDeleteInstructionText, &dubiousKeyDeleteInstructionAudio, &dubiousKeyBackslashInstructionText,
             &dubiousKeyBackslashInstructionAudio, &initialText, &initialAudio, &finalText, &finalAudio})
        list->clear();
    subLessonStartSound.clear();
    userSignsUpSound.clear();
    idleScenarioInterval = 0;
    idleScenarioCount = 0;
    humanHelpCount = 0;
    positionGuidanceCount = 0;
    reinforcementCount = 0;
    badScoreSlab = 0;
    averageScoreSlab = 0;
    goodScoreSlab = 0;
    // Goes back together with the three slabs above; left true, it would stand beside slabs that
    // are all 0.
    hasScoreSlabs = false;
    passingPercentage = 0;
    practiceTotalMarks = 0;
    practiceMarksObtained = 0;
    testMarksObtained = 0;
    testTotalMarks = 0;
    isLessonListRefreshNeeded = false;
    navigationState = NavigationState::before_f10_f11;
    // These flags live in a class of their own and would otherwise carry over into the next
    // session.
    InputFlags::reset();
}
