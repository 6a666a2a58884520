/*
 * Runs the loaders that copy database rows into the shared Constants values and compares all those
 * values at once. One field macro generates the members, the capture and the printing of the
 * snapshot, so the three stay in step. Most tests load the MR course first, which gives the shared
 * values a known start, then change the language, the rows or the database file and load again.
 * What they expect is the MR snapshot, altered only where the second load should make a
 * difference.
 */
#include "core/util/constant.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Every shared value that the settings, message and sound loaders fill, taken at once so that a
// test compares all of them: a loader that writes a value it should not shows too.
#define KORUMBELA_LOADED_FIELDS(F)                                                                            \
    F(int, idleScenarioInterval, Constants::idleScenarioInterval)                                            \
    F(int, idleScenarioCount, Constants::idleScenarioCount)                                                  \
    F(int, humanHelpCount, Constants::humanHelpCount)                                                        \
    F(int, positionGuidanceCount, Constants::positionGuidanceCount)                                          \
    F(int, reinforcementCount, Constants::reinforcementCount)                                                \
    F(double, badScoreSlab, Constants::badScoreSlab)                                                         \
    F(double, averageScoreSlab, Constants::averageScoreSlab)                                                 \
    F(double, goodScoreSlab, Constants::goodScoreSlab)                                                       \
    F(bool, hasScoreSlabs, Constants::hasScoreSlabs)                                                         \
    F(double, passingPercentage, Constants::passingPercentage)                                               \
    F(QStringList, characters, serverIdsOf(Constants::otherMasterCharactersTableData))                       \
    F(QStringList, dubiousDeleteText, Constants::dubiousKeyDeleteInstructionText)                            \
    F(QStringList, dubiousDeleteAudio, Constants::dubiousKeyDeleteInstructionAudio)                          \
    F(QStringList, dubiousBackslashText, Constants::dubiousKeyBackslashInstructionText)                      \
    F(QStringList, dubiousBackslashAudio, Constants::dubiousKeyBackslashInstructionAudio)                    \
    F(QStringList, appreciationMsg, Constants::listOfAppreciationMsg)                                        \
    F(QStringList, appreciationAudio, Constants::listOfAppreciationAudio)                                    \
    F(QStringList, warningMsg, Constants::listOfWarningMsg)                                                  \
    F(QStringList, warningAudio, Constants::listOfWarningAudio)                                              \
    F(QStringList, objectiveMsg, Constants::listOfObjectiveMsg)                                              \
    F(QStringList, objectiveAudio, Constants::listOfObjectiveAudio)                                          \
    F(QStringList, lowScoreMsg, Constants::listOfEncouragementMsgOfLowScore)                                 \
    F(QStringList, lowScoreAudio, Constants::listOfEncouragementAudioOfLowScore)                             \
    F(QStringList, averageScoreMsg, Constants::listOfEncouragementMsgOfAverageScore)                         \
    F(QStringList, averageScoreAudio, Constants::listOfEncouragementAudioOfAverageScore)                     \
    F(QStringList, goodScoreMsg, Constants::listOfEncouragementMsgOfGoodScore)                               \
    F(QStringList, goodScoreAudio, Constants::listOfEncouragementAudioOfGoodScore)                           \
    F(QStringList, firstTestMsg, Constants::listOfFirstTestMessage)                                          \
    F(QStringList, firstTestAudio, Constants::listOfFirstTestAudioMessage)                                   \
    F(QStringList, masterTestMsg, Constants::listOfMasterTestMessage)                                        \
    F(QStringList, masterTestAudio, Constants::listOfMasterTestAudioMessage)                                 \
    F(QString, subLessonStartSound, Constants::subLessonStartSound)                                          \
    F(QString, userSignsUpSound, Constants::userSignsUpSound)                                                \
    F(QStringList, poorAttemptSounds, Constants::listOfSoundPlayedAfterPoorAttemptLesson)                    \
    F(QStringList, averageAttemptSounds, Constants::listOfSoundPlayedAfterAverageAttemptLesson)              \
    F(QStringList, goodAttemptSounds, Constants::listOfSoundPlayedAfterGoodAttemptLesson)                    \
    F(QStringList, soundConfigurations, serverIdsOf(Constants::otherMasterSoundConfigurationTableData))

// A copy of the shared values at one moment, so a later load does not change a snapshot already
// taken. A new shared value needs only a line in the field list, plus its expected value in
// mrState().
struct LoadedState {
// The braces zero numbers and flags, so a field that mrState() leaves out is expected as 0, false
// or empty, not as an undefined value.
#define KORUMBELA_FIELD(type, name, source) type name {};
    KORUMBELA_LOADED_FIELDS(KORUMBELA_FIELD)
#undef KORUMBELA_FIELD

    static LoadedState capture()
    {
        LoadedState state;
// The source is an expression, not just a name: for the row lists it is serverIdsOf(...), so a
// snapshot holds the ids and order of those rows but not their other columns.
#define KORUMBELA_CAPTURE(type, name, source) state.name = source;
        KORUMBELA_LOADED_FIELDS(KORUMBELA_CAPTURE)
#undef KORUMBELA_CAPTURE
        return state;
    }

    // Compares member by member, the doubles exactly. That works because the expected numbers,
    // such as 37.5, have an exact binary form.
    bool operator==(const LoadedState&) const = default;
};

// Must stand before PrintTo, which uses it for the list fields. An empty list and a list of one
// empty string both print as [], so a failure between those two looks alike in the output.
std::ostream& operator<<(std::ostream& out, const QStringList& list)
{
    return out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
// The quotes make blanks at the ends visible, which matters for a value like "start.mp3 ".
std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << '"' << text.toStdString() << '"';
}

// GoogleTest finds this function by argument-dependent lookup when a comparison fails, so it has
// to stay in the namespace of LoadedState. Each field gets a line of its own, labelled with its
// name from the macro.
void PrintTo(const LoadedState& state, std::ostream* out)
{
#define KORUMBELA_PRINT(type, name, source) *out << "\n  " #name ": " << state.name;
    KORUMBELA_LOADED_FIELDS(KORUMBELA_PRINT)
#undef KORUMBELA_PRINT
}

// Runs the loaders that write to Constants; the readers that return their result are tested on
// their own. The code reaches all but the last loader, so a caller that wants one language
// throughout must also store it in local.
void runStoringLoaders(HomeRemoteDatasource& db, const QString& code)
{
    db.fetchIdleScenarioData(code);
    db.fetchFeedbackMessageAndReinforcementData(code);
    db.fetchEvaluationData(code);
    db.fetchCharactersObjectFromLocalDatabase(code);
    db.fetchDubiousKeyDataFromLocalDb(code);
    db.fetchAudioFromDatabase(code);
    db.fetchSideAudioFromDatabase(code);
    // Takes no code: it goes by the stored language.
    db.fetchSoundConfigurationTableData();
}

// The values the seeded MR course must produce. The other tests copy this state and change single
// fields, so an edit here shifts what they expect as well.
LoadedState mrState()
{
    LoadedState s;
    s.idleScenarioInterval = 45; // 15 + 30
    s.idleScenarioCount = 3;
    s.humanHelpCount = 4;
    s.positionGuidanceCount = 2;
    s.reinforcementCount = 3;
    s.badScoreSlab = 40;
    s.averageScoreSlab = 60;
    s.goodScoreSlab = 80;
    s.hasScoreSlabs = true;
    // A fraction, so a loader that cut the setting down to a whole number would show.
    s.passingPercentage = 37.5;
    s.characters = {"751", "752", "753"};
    // One instruction names both keys, so its text and audio appear in the Delete lists and in the
    // Backslash lists. Text and audio pair up by index.
    s.dubiousDeleteText = {"Find the delete key in row five", "The delete key and the backslash key swap rows"};
    s.dubiousDeleteAudio = {"del1.mp3", "both.mp3"};
    s.dubiousBackslashText = {"Find the backslash key above enter", "The delete key and the backslash key swap rows"};
    s.dubiousBackslashAudio = {"bs1.mp3", "both.mp3"};
    s.appreciationMsg = {"Well done", "Great", "Superb"};
    // The text "null" is kept as an entry. Dropping it would move superb.mp3 to index 1, beside
    // "Great" instead of "Superb".
    s.appreciationAudio = {"welldone.mp3", "null", "superb.mp3"};
    s.warningMsg = {"Try again"}; // only the groups of the later " Warning " category
    s.warningAudio = {"tryagain.mp3"};
    s.objectiveMsg = {"Press a key"};
    s.objectiveAudio = {"press.mp3"};
    s.lowScoreMsg = {"Keep practising"};
    s.lowScoreAudio = {"low.mp3"};
    s.averageScoreMsg = {"Nearly there"};
    s.averageScoreAudio = {"avg.mp3"};
    s.goodScoreMsg = {"Excellent"};
    s.goodScoreAudio = {"good.mp3"};
    s.firstTestMsg = {"First test done"};
    s.firstTestAudio = {"first.mp3"};
    s.masterTestMsg = {"Master test done"};
    s.masterTestAudio = {"master.mp3"};
    s.subLessonStartSound = QStringLiteral("start.mp3 "); // the later row, as stored
    s.userSignsUpSound = QStringLiteral("signup.mp3");
    // Stored as "poor1.mp3 " with a blank at the end, which this list loses, while
    // subLessonStartSound above keeps its own.
    s.poorAttemptSounds = {"poor1.mp3", "poor2.mp3"};
    s.averageAttemptSounds = {"average.mp3"};
    s.goodAttemptSounds = {"excellent.mp3"};
    s.soundConfigurations = {"831", "832", "833", "834", "835", "836", "837", "838", "839", "840"};
    return s;
}

using LoaderTest = SeededCourseTest;

// A few setting rows of a language of the test's own.
void writeSettings(HomeRemoteDatasource& db, const QString& code, const QString& repeatInterval,
    const QString& repetitionCount, const QString& humanHelp, const QString& positionGuidance,
    const QString& reinforcement, const QStringList& slabs)
{
    // The settings are passed and stored as text, so a test can write "null" or "x" and leave the
    // conversion to the loaders.
    db.insert(db.otherMasterConfigurationIdleScenarioTable(), OtherMasterConfigurationIdleScenarioTableCompanion {
        .serverId = QStringLiteral("1"), .tickerSound = QString(), .repeatInterval = repeatInterval,
        .repetitionCount = repetitionCount, .createdAt = QString(), .updatedAt = QString(),
        .configurationId = QString(), .courseLanguageId = code});
    db.insert(db.otherMasterConfigurationFeedbackMessageTable(), OtherMasterConfigurationFeedbackMessageTableCompanion {
        .serverId = QStringLiteral("1"), .positionGuidance = positionGuidance, .humanHelp = humanHelp,
        .longKeyPressTimer = QString(), .createdAt = QString(), .updatedAt = QString(), .configurationId = QString(),
        .courseLanguageId = code});
    // The reinforcement count lives in a table apart from the feedback row, yet
    // fetchFeedbackMessageAndReinforcementData reads both.
    db.insert(db.otherMasterConfigurationConfigurationLessonTable(), OtherMasterConfigurationConfigurationLessonTableCompanion {
        .serverId = QStringLiteral("1"), .spellOutCount = QString(), .reinforcementCount = reinforcement,
        .configurationId = QString(), .createdAt = QString(), .updatedAt = QString(), .courseLanguageId = code});
    // The slabs list must hold four entries in this order: lower, middle, high, passing
    // percentage. They end up in badScoreSlab, averageScoreSlab, goodScoreSlab and
    // passingPercentage.
    db.insert(db.otherMasterConfigurationEvaluationAccuracyTable(), OtherMasterConfigurationEvaluationAccuracyTableCompanion {
        .serverId = QStringLiteral("1"), .lowerLevelSlab = slabs.at(0), .middleLevelSlab = slabs.at(1),
        .highLevelSlab = slabs.at(2), .testPassingPercentage = slabs.at(3), .createdAt = QString(),
        .updatedAt = QString(), .evaluationId = QString(), .courseLanguageId = code});
}

} // namespace

TEST_F(LoaderTest, TheSeededCourseLoadsAsAWhole)
{
    // No language is set here, so the sound configurations rely on the fixture having stored MR
    // already.
    runStoringLoaders(db(), QStringLiteral("MR"));
    EXPECT_EQ(LoadedState::capture(), mrState());
    // The log lines are checked as well as the values, since the loaders report what they took:
    // 37.5 must appear without extra zeros, and a list in brackets with commas.
    for (const char* line : {"Idle Scenario data ... interval is :- 45", "Idle Scenario data ... count is :- 3",
             "Feedback Table data ... human help is :- 4", "Feedback Table data ... position guidance is :- 2",
             "ReinForcement Table data ... reinforcement count is :- 3", "Bad Score is :- 40",
             "Average Score is :- 60", "Good Score is :- 80", "Passing percentage is :- 37.5", "Audio Loaded",
             "Dubious key delete ins audio data is :- [del1.mp3, both.mp3]"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    // Two CHARACTER_PRACTICE or unnamed instructions are passed over, each with a line.
    EXPECT_EQ(log.lines().count(QStringLiteral("Ignore data bcz no need of dubious key other than key acquaintance type lesson")), 2);
}

TEST_F(LoaderTest, AnotherLanguageReplacesWhatWasLoaded)
{
    // Loading MR first shows whether a loader replaces or appends: if it appended, the
    // appreciation list below would hold six messages instead of three.
    runStoringLoaders(db(), QStringLiteral("MR"));
    // Needed besides the argument, because the sound configuration loader looks only at the stored
    // language.
    local.setCourseLanguage(QStringLiteral("HI"));
    runStoringLoaders(db(), QStringLiteral("HI"));
    const LoadedState hi = LoadedState::capture();
    EXPECT_EQ(hi.idleScenarioInterval, 145);
    EXPECT_EQ(hi.idleScenarioCount, 103);
    EXPECT_EQ(hi.reinforcementCount, 103);
    EXPECT_EQ(hi.passingPercentage, 137.5);
    // The extra parentheses keep the commas of the braced list from splitting the arguments of the
    // macro.
    EXPECT_EQ(hi.appreciationMsg, (QStringList {"Well done [HI]", "Great [HI]", "Superb [HI]"}));
    EXPECT_EQ(hi.appreciationAudio, (QStringList {"welldone.mp3 [HI]", "null", "superb.mp3 [HI]"}));
    EXPECT_EQ(hi.dubiousDeleteAudio, (QStringList {"del1.mp3 [HI]", "both.mp3 [HI]"}));
    // The HI suffix follows the stored text, so the blank at the end of "start.mp3 " now sits
    // inside the value, giving two blanks before the bracket. Trimming cannot reach it there,
    // which is why poor1.mp3 below has two blanks too, although its MR value has none.
    EXPECT_EQ(hi.subLessonStartSound, QStringLiteral("start.mp3  [HI]"));
    EXPECT_EQ(hi.poorAttemptSounds, (QStringList {"poor1.mp3  [HI]", "poor2.mp3 [HI]"}));
    // The snapshot keeps only the ids of these rows, so their language is checked on the rows
    // themselves.
    for (const auto& character : Constants::otherMasterCharactersTableData)
        EXPECT_EQ(character.courseLanguageId, QStringLiteral("HI"));
    for (const auto& sound : Constants::otherMasterSoundConfigurationTableData)
        EXPECT_EQ(sound.courseLanguageId, QStringLiteral("HI"));
}

TEST_F(LoaderTest, ASettingThatIsNoNumberKeepsItsValueAndTheOthersAreTaken)
{
    // Gives each setting a value that differs from what is written next, so a kept value can be
    // told from a newly read one.
    runStoringLoaders(db(), QStringLiteral("MR"));
    // Good and bad values are mixed within one row: " 6 " counts as 6 despite its blanks, while
    // "null", "x" and "abc" are no numbers. The neighbours of a bad value must still be taken.
    writeSettings(db(), QStringLiteral("EN"), QStringLiteral("null"), QStringLiteral(" 6 "), QStringLiteral("x"),
        QStringLiteral("5"), QStringLiteral("null"), {"45", "null", " 85 ", "abc"});
    // Without this, the line with interval 45 expected below could be left over from the MR run.
    log.clear();
    // A bad number is logged by the loader and must not reach the caller as an exception.
    EXPECT_NO_THROW(db().fetchIdleScenarioData(QStringLiteral("EN")));
    EXPECT_NO_THROW(db().fetchFeedbackMessageAndReinforcementData(QStringLiteral("EN")));
    EXPECT_NO_THROW(db().fetchEvaluationData(QStringLiteral("EN")));

    LoadedState expected = mrState();
    expected.idleScenarioCount = 6; // the interval stays 45
    expected.positionGuidanceCount = 5; // human help and reinforcement stay 4 and 3
    expected.badScoreSlab = 45;
    expected.goodScoreSlab = 85; // the average slab and the passing percentage stay
    expected.hasScoreSlabs = false; // a row without its average slab grades nothing
    EXPECT_EQ(LoadedState::capture(), expected);
    // Each complaint names the loader, the column and the raw text in quotes. The two lines at the
    // end show that the interval is reported with its kept value and the count with its new one.
    for (const char* line : {"Exception occur in fetchIdleScenarioData repeat_interval is not a number: \"null\"",
             "Exception occur in fetchFeedbackMessageAndReinforcementData human_help is not a number: \"x\"",
             "Exception occur in fetchFeedbackMessageAndReinforcementData reinforcement_count is not a number: \"null\"",
             "Exception occur in fetchEvaluationData middle_level_slab is not a number: \"null\"",
             "Exception occur in fetchEvaluationData test_passing_percentage is not a number: \"abc\"",
             "Idle Scenario data ... interval is :- 45", "Idle Scenario data ... count is :- 6"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
}

TEST_F(LoaderTest, ALanguageWithoutRowsKeepsTheNumbersAndEmptiesTheLists)
{
    runStoringLoaders(db(), QStringLiteral("MR"));
    // EN has no seeded rows. It is stored as well as passed, or the sound configurations would
    // still be those of MR.
    local.setCourseLanguage(QStringLiteral("EN"));
    log.clear();
    runStoringLoaders(db(), QStringLiteral("EN"));

    // Starting from the MR state makes the difference plain: numbers without a row stay as they
    // were, while lists are emptied so that no text or sound of the former language remains.
    LoadedState expected = mrState();
    expected.characters = {};
    expected.dubiousDeleteText = expected.dubiousDeleteAudio = {};
    expected.dubiousBackslashText = expected.dubiousBackslashAudio = {};
    expected.appreciationMsg = expected.appreciationAudio = expected.warningMsg = expected.warningAudio = {};
    expected.objectiveMsg = expected.objectiveAudio = expected.lowScoreMsg = expected.lowScoreAudio = {};
    expected.averageScoreMsg = expected.averageScoreAudio = expected.goodScoreMsg = expected.goodScoreAudio = {};
    expected.firstTestMsg = expected.firstTestAudio = expected.masterTestMsg = expected.masterTestAudio = {};
    expected.poorAttemptSounds = expected.averageAttemptSounds = expected.goodAttemptSounds = {};
    expected.soundConfigurations = {};
    // The slabs keep their numbers, but they are the other language's: nothing is graded by them.
    expected.hasScoreSlabs = false;
    // The two tunes keep their values when no row names them.
    EXPECT_EQ(LoadedState::capture(), expected);
    // The log was cleared after the MR run, so this line comes from the EN run.
    EXPECT_TRUE(log.contains(QStringLiteral("Evaluation list fetched from local db is empty")));
}

TEST_F(LoaderTest, WithoutAnEncouragementCategoryTheTenGradeListsAreEmpty)
{
    const QString en = QStringLiteral("EN");
    // Each category gets one group and one message, linked by ids made from its own: c1 leads to
    // group gc1, and gc1 to message dc1.
    for (const auto& [id, name] : std::vector<std::pair<QString, QString>> {
             {"c1", "Appreciation"}, {"c2", "Warning"}, {"c3", "Objective"}}) {
        db().insert(db().otherMasterMessageCategoriesTable(), OtherMasterMessageCategoriesTableCompanion {
            .serverId = id, .name = name, .createdAt = QString(), .updatedAt = QString(), .languageId = QString(),
            .courseLanguageId = en});
        // All three groups are called "Good score" though none belongs to an encouragement
        // category. A loader that went by the group name and ignored the category could put these
        // messages into the good score lists.
        db().insert(db().otherMasterMessageCategoriesMessageGroupsTable(), OtherMasterMessageCategoriesMessageGroupsTableCompanion {
            .serverId = QStringLiteral("g") + id, .name = QStringLiteral("Good score"), .createdAt = QString(),
            .updatedAt = QString(), .messageCategoryId = id, .courseLanguageId = en});
        // Text and audio are built from the category name, for instance "Warning text" and
        // "Warning.mp3", so a message in the wrong list shows where it came from.
        db().insert(db().otherMasterMessageCategoriesMessageGroupsMessageDetailsTable(),
            OtherMasterMessageCategoriesMessageGroupsMessageDetailsTableCompanion {.serverId = QStringLiteral("d") + id,
                .createdAt = QString(), .updatedAt = QString(), .messageGroupId = QStringLiteral("g") + id,
                .languageId = QString(), .instruction = name + QStringLiteral(" text"),
                .instructionAudio = name + QStringLiteral(".mp3"), .courseLanguageId = en});
    }
    // Fills the ten grade lists, so finding them empty later proves that the next load cleared
    // them.
    runStoringLoaders(db(), QStringLiteral("MR"));
    // The stored language is not changed to EN here: this loader goes by the code it is given.
    db().fetchAudioFromDatabase(en);
    const LoadedState state = LoadedState::capture();
    EXPECT_EQ(state.appreciationMsg, QStringList {"Appreciation text"});
    EXPECT_EQ(state.appreciationAudio, QStringList {"Appreciation.mp3"});
    EXPECT_EQ(state.warningMsg, QStringList {"Warning text"});
    EXPECT_EQ(state.objectiveAudio, QStringList {"Objective.mp3"});
    // Pointers, so the loop reads the lists in the snapshot without copying them.
    for (const QStringList* list : {&state.lowScoreMsg, &state.lowScoreAudio, &state.averageScoreMsg,
             &state.averageScoreAudio, &state.goodScoreMsg, &state.goodScoreAudio, &state.firstTestMsg,
             &state.firstTestAudio, &state.masterTestMsg, &state.masterTestAudio})
        EXPECT_TRUE(list->isEmpty()) << list->join(u'|').toStdString();
}

TEST_F(LoaderTest, TheRowReadersAndTheStartTune)
{
    // This reader and the two after it return their result instead of filling Constants, so they
    // are checked directly and not through a snapshot.
    const std::optional<OtherMasterConfigurationTableData> configuration = db().fetchConfigData(QStringLiteral("MR"));
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(configuration.has_value());
    EXPECT_EQ(configuration->serverId, QStringLiteral("702")); // the last of two
    EXPECT_EQ(configuration->lesson_locked, std::optional<bool>(true));
    EXPECT_EQ(configuration->mr_first_test, std::optional<qint64>(1));
    // A column without a value comes back as nullopt, which is different from a stored 0.
    EXPECT_EQ(configuration->en_first_test, std::nullopt);
    EXPECT_EQ(configuration->courseLanguageId, QStringLiteral("MR"));
    EXPECT_FALSE(db().fetchConfigData(QStringLiteral("EN")).has_value());
    // Written by fetchConfigData when it finds no row, in the same words the evaluation loader
    // uses. That loader does not run in this test, so the line can only come from the call above.
    EXPECT_TRUE(log.contains(QStringLiteral("Evaluation list fetched from local db is empty")));

    EXPECT_EQ(serverIdsOf(db().fetchKeyStrokesData(QStringLiteral("MR"))), (QStringList {"771", "772"}));
    EXPECT_EQ(db().fetchKeyStrokesData(QStringLiteral("HI")).at(1).description, QStringLiteral("What F3 does [HI]"));
    EXPECT_TRUE(db().fetchKeyStrokesData(QStringLiteral("EN")).isEmpty());

    // The first row whose trimmed, lower-cased intent is "appstart", trimmed.
    EXPECT_EQ(db().fetchAppStartingTune(QStringLiteral("MR")), QStringLiteral("tune.mp3"));
    // The blanks stand before the suffix, inside the text, so trimming leaves them.
    EXPECT_EQ(db().fetchAppStartingTune(QStringLiteral("HI")), QStringLiteral("tune.mp3  [HI]"));
    // No matching row gives an empty text and no exception. Qt treats a null and an empty QString
    // as equal, so this does not tell the two apart.
    EXPECT_EQ(db().fetchAppStartingTune(QStringLiteral("EN")), QString());
}

TEST_F(LoaderTest, SoundConfigurationsFollowTheStoredLanguage)
{
    // Puts one row in place, so the empty list below shows that the loader cleared it and not that
    // nothing was ever loaded.
    Constants::otherMasterSoundConfigurationTableData = {OtherMasterSoundConfigurationTableData {}};
    local.clearCourseLanguage();
    // A missing language must not throw here, unlike in the game queries: the list is just
    // emptied.
    db().fetchSoundConfigurationTableData();
    EXPECT_TRUE(Constants::otherMasterSoundConfigurationTableData.isEmpty());
    local.setCourseLanguage(QStringLiteral("mr"));
    db().fetchSoundConfigurationTableData();
    // Fatal, because first() needs a row.
    ASSERT_EQ(Constants::otherMasterSoundConfigurationTableData.size(), 10);
    // The suffix shows that the rows are those of "mr" and not of "MR": the language is matched
    // with its case.
    EXPECT_EQ(Constants::otherMasterSoundConfigurationTableData.first().sound_file, QStringLiteral("start_old.mp3 [mr]"));
}

TEST_F(LoaderTest, ABrokenDatabaseIsLoggedAndLeavesTheValues)
{
    // Every failure names the reason the file could not be opened.
    const QString cannotOpen = QStringLiteral("The database file could not be opened: unable to open database file");
    // Loads real values while the file still works, since the test is about what remains of them
    // after a failed read.
    runStoringLoaders(db(), QStringLiteral("MR"));
    local.breakDatabaseFile();
    log.clear();
    // Each loader has to handle its own failure. If the first one threw, the remaining ones would
    // not run and their log lines would be absent below.
    EXPECT_NO_THROW(runStoringLoaders(db(), QStringLiteral("MR")));
    EXPECT_EQ(db().fetchAppStartingTune(QStringLiteral("MR")), QString());

    // The message, character and sound lists stay filled here, whereas a successful read without
    // rows empties them: a failed read must not pass for an empty course.
    LoadedState expected = mrState();
    // The Delete and Backslash hints are emptied before their read.
    expected.dubiousDeleteText = expected.dubiousDeleteAudio = {};
    expected.dubiousBackslashText = expected.dubiousBackslashAudio = {};
    // The slabs keep their numbers, but an evaluation row that could not be read grades nothing.
    expected.hasScoreSlabs = false;
    EXPECT_EQ(LoadedState::capture(), expected);
    // Each line is the operation name followed by the reason. Only the start is compared, so
    // further detail after the reason is allowed.
    for (const char* operation : {"fetchIdleScenarioData", "fetchFeedbackMessageAndReinforcementData",
             "fetchEvaluationData", "fetchCharactersObjectFromLocalDatabase", "fetchDubiousKeyDataFromLocalDb",
             "fetchAudioFromDatabase", "fetchSideAudioFromDatabase", "fetchSoundConfigurationTableData",
             "fetchAppStartingTune"})
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Exception occur in ") + QLatin1String(operation) + QStringLiteral(" ") + cannotOpen))
            << operation;
    // The two readers that return rows pass the failure on.
    EXPECT_THROW(db().fetchConfigData(QStringLiteral("MR")), db::DatabaseException);
    EXPECT_THROW(db().fetchKeyStrokesData(QStringLiteral("MR")), db::DatabaseException);
}
