// The settings loaders: the configuration rows of a course language become the shared values of
// Constants that lessons, tests and screens read for the rest of the run. Each loader reads the
// rows of its table in stored order and takes what it needs from the first one.
//
// The import stores every number setting as text ("null" when the server sent none). A setting
// that is not a number is logged and leaves its shared value as it was; the other settings of
// the same row are still taken. No loader throws: a failing read is logged the same way.

#include "home/data/datasource/remote_datasource.h"

#include "core/platform/log.h"
#include "core/util/constant.h"
#include "home/data/datasource/local_data_support.h"

#include <limits>

namespace {

// Shared by rejected settings and failed reads. Logging is all it does, so the caller decides
// whether to go on.
void logFailure(const char* operation, const QString& reason)
{
    Log::write(QStringLiteral("Exception occur in ") + QLatin1String(operation) + u' ' + reason);
}

// The quotes make an empty setting or stray spaces visible in the log, as in: human_help is not a
// number: "null".
QString notANumber(const char* column, const QString& text)
{
    return QLatin1String(column) + QStringLiteral(" is not a number: \"") + text + u'"';
}

// The whole number of a setting plus an offset into target; logged and left when it is none.
void takeWholeNumber(int& target, const QString& text, const char* operation, const char* column, int offset = 0)
{
    const std::optional<qint64> value = local_data::parseWholeNumber(text);
    // The sum is made in 64 bits and compared with the range of int before the cast below, so
    // 3000000000 is logged instead of being cut down. The offset counts too: with an offset of 30,
    // "20" stores 50, while "2147483640" is refused because 2147483670 no longer fits.
    if (!value || *value + offset < std::numeric_limits<int>::min() || *value + offset > std::numeric_limits<int>::max()) {
        logFailure(operation, notANumber(column, text));
        return;
    }
    target = static_cast<int>(*value + offset);
}

// Works like takeWholeNumber but has no offset and no range check: whatever the parser accepts is
// stored.
void takeDecimalNumber(double& target, const QString& text, const char* operation, const char* column)
{
    const std::optional<double> value = local_data::parseDecimalNumber(text);
    // Tests whether there is a value, not the value itself, so a setting of 0 is taken like any
    // other.
    if (!value) {
        logFailure(operation, notANumber(column, text));
        return;
    }
    target = *value;
}

// For log lines only: an empty list shows as [], two entries as [a, b], and a comma inside an
// entry is not marked.
QString listText(const QStringList& list)
{
    return u'[' + list.join(QStringLiteral(", ")) + u']';
}

} // namespace

void HomeRemoteDatasource::fetchIdleScenarioData(const QString& courseLanguage)
{
    static constexpr const char* operation = "fetchIdleScenarioData";
    try {
        const OtherMasterConfigurationIdleScenarioTableTable& idle = otherMasterConfigurationIdleScenarioTable();
        const auto rows = select(idle, db::equals(idle.courseLanguageId(), courseLanguage));
        // A language without a row is not treated as a failure: both shared values stay as they
        // were.
        if (!rows.empty()) {
            takeWholeNumber(Constants::idleScenarioCount, rows.front().repetitionCount, operation, "repetition_count");
            // The prompt timer runs 30 s longer than the configured interval.
            takeWholeNumber(Constants::idleScenarioInterval, rows.front().repeatInterval, operation, "repeat_interval", 30);
        }
    } catch (const std::exception& error) {
        logFailure(operation, local_data::errorText(error));
    }
    // Written after the try block, so the values in force are logged after a failed read as well.
    // The interval already has the 30 s in it: a configured 20 shows as 50.
    Log::write(QStringLiteral("Idle Scenario data ... interval is :- ") + QString::number(Constants::idleScenarioInterval));
    Log::write(QStringLiteral("Idle Scenario data ... count is :- ") + QString::number(Constants::idleScenarioCount));
}

// Fills three shared values from two tables, one after the other. A missing feedback row does not
// stop the reinforcement count from being read, but an exception in the first read skips the
// second.
void HomeRemoteDatasource::fetchFeedbackMessageAndReinforcementData(const QString& courseLanguage)
{
    static constexpr const char* operation = "fetchFeedbackMessageAndReinforcementData";
    try {
        const OtherMasterConfigurationFeedbackMessageTableTable& feedback = otherMasterConfigurationFeedbackMessageTable();
        const auto feedbackRows = select(feedback, db::equals(feedback.courseLanguageId(), courseLanguage));
        if (!feedbackRows.empty()) {
            takeWholeNumber(Constants::humanHelpCount, feedbackRows.front().humanHelp, operation, "human_help");
            takeWholeNumber(Constants::positionGuidanceCount, feedbackRows.front().positionGuidance, operation,
                "position_guidance");
        }
        const OtherMasterConfigurationConfigurationLessonTableTable& lessonConfiguration
            = otherMasterConfigurationConfigurationLessonTable();
        const auto lessonRows = select(lessonConfiguration, db::equals(lessonConfiguration.courseLanguageId(), courseLanguage));
        if (!lessonRows.empty())
            takeWholeNumber(Constants::reinforcementCount, lessonRows.front().reinforcementCount, operation, "reinforcement_count");
    } catch (const std::exception& error) {
        // Nothing is rolled back: when only the second read fails, the two feedback settings taken
        // before it stay in force.
        logFailure(operation, local_data::errorText(error));
    }
    Log::write(QStringLiteral("Feedback Table data ... human help is :- ") + QString::number(Constants::humanHelpCount));
    Log::write(QStringLiteral("Feedback Table data ... position guidance is :- ")
        + QString::number(Constants::positionGuidanceCount));
    Log::write(QStringLiteral("ReinForcement Table data ... reinforcement count is :- ")
        + QString::number(Constants::reinforcementCount));
}

// Constants::hasScoreSlabs tells whether the slabs belong to this language. It is cleared before
// the read and set only from a row that was found, so after an empty or failed read it is false
// even though the slab numbers still hold their earlier values.
void HomeRemoteDatasource::fetchEvaluationData(const QString& courseLanguage)
{
    static constexpr const char* operation = "fetchEvaluationData";
    // The slabs of a language read before must not grade this one's tests.
    Constants::hasScoreSlabs = false;
    try {
        const OtherMasterConfigurationEvaluationAccuracyTableTable& accuracy = otherMasterConfigurationEvaluationAccuracyTable();
        const auto rows = select(accuracy, db::equals(accuracy.courseLanguageId(), courseLanguage));
        if (rows.empty()) {
            Log::write(QStringLiteral("Evaluation list fetched from local db is empty"));
            return;
        }
        const OtherMasterConfigurationEvaluationAccuracyTableData& first = rows.front();
        takeDecimalNumber(Constants::badScoreSlab, first.lowerLevelSlab, operation, "lower_level_slab");
        takeDecimalNumber(Constants::averageScoreSlab, first.middleLevelSlab, operation, "middle_level_slab");
        takeDecimalNumber(Constants::goodScoreSlab, first.highLevelSlab, operation, "high_level_slab");
        // Parsed a second time because takeDecimalNumber does not report whether it took the
        // value. Only the middle and high slabs decide: with "null", "60" and "80" the flag is
        // true, with "40", "60" and "null" it is false.
        Constants::hasScoreSlabs = local_data::parseDecimalNumber(first.middleLevelSlab).has_value()
            && local_data::parseDecimalNumber(first.highLevelSlab).has_value();
        // Not part of the flag above: a percentage that is no number leaves hasScoreSlabs as it
        // was just set.
        takeDecimalNumber(Constants::passingPercentage, first.testPassingPercentage, operation, "test_passing_percentage");
        Log::write(QStringLiteral("Bad Score is :- ") + QString::number(Constants::badScoreSlab));
        Log::write(QStringLiteral("Average Score is :- ") + QString::number(Constants::averageScoreSlab));
        Log::write(QStringLiteral("Good Score is :- ") + QString::number(Constants::goodScoreSlab));
        Log::write(QStringLiteral("Passing percentage is :- ") + QString::number(Constants::passingPercentage));
    } catch (const std::exception& error) {
        logFailure(operation, local_data::errorText(error));
    }
}

// Shares the whole list of rows, not just the first one. The list is replaced only once the read
// and the conversion have succeeded, so a failure keeps the previous characters, while a language
// without any leaves an empty list.
void HomeRemoteDatasource::fetchCharactersObjectFromLocalDatabase(const QString& courseLanguage)
{
    try {
        const OtherMasterCharactersTableTable& characters = otherMasterCharactersTable();
        Constants::otherMasterCharactersTableData
            = local_data::toList(select(characters, db::equals(characters.courseLanguageId(), courseLanguage)));
    } catch (const std::exception& error) {
        logFailure("fetchCharactersObjectFromLocalDatabase", local_data::errorText(error));
    }
}

// Sorts the instruction rows into two pairs of lists, one for each key, by the words found in the
// instruction text itself; no column names the key.
void HomeRemoteDatasource::fetchDubiousKeyDataFromLocalDb(const QString& courseLanguage)
{
    // Emptied first: hints of the language loaded before never stay behind.
    Constants::dubiousKeyDeleteInstructionText = {};
    Constants::dubiousKeyDeleteInstructionAudio = {};
    Constants::dubiousKeyBackslashInstructionText = {};
    Constants::dubiousKeyBackslashInstructionAudio = {};
    try {
        const OtherMasterDubiousKeyRowDubiousInstructionTypeTableTable& instructions
            = otherMasterDubiousKeyRowDubiousInstructionTypeTable();
        // The loop runs over the returned rows directly; they live until it ends. All of them are
        // read before the first append.
        for (const auto& row : select(instructions, db::equals(instructions.courseLanguageId(), courseLanguage))) {
            // The name is lowered first, so "Key_Acquaintance" passes as well. The instruction
            // text below is compared as it stands, so there only the lower-case words count.
            if (!row.name.toLower().contains(QLatin1String("key_acquaintance"))) {
                Log::write(QStringLiteral("Ignore data bcz no need of dubious key other than key acquaintance type lesson"));
                continue;
            }
            // Text and recording are appended together, so the lists stay in pairs.
            if (row.instruction.contains(QLatin1String("delete"))) {
                Constants::dubiousKeyDeleteInstructionText.append(row.instruction);
                Constants::dubiousKeyDeleteInstructionAudio.append(row.instructionAudio);
            }
            // A separate test and not an else: an instruction that mentions both keys goes into
            // both pairs of lists.
            if (row.instruction.contains(QLatin1String("backslash"))) {
                Constants::dubiousKeyBackslashInstructionText.append(row.instruction);
                Constants::dubiousKeyBackslashInstructionAudio.append(row.instructionAudio);
            }
        }
    } catch (const std::exception& error) {
        // A failed read leaves all four lists empty, since they were cleared before it and nothing
        // has been appended yet.
        logFailure("fetchDubiousKeyDataFromLocalDb", local_data::errorText(error));
    }
    Log::write(QStringLiteral("Dubious key delete ins data is :- ") + listText(Constants::dubiousKeyDeleteInstructionText));
    Log::write(QStringLiteral("Dubious key back slash ins data is :- ")
        + listText(Constants::dubiousKeyBackslashInstructionText));
    Log::write(QStringLiteral("Dubious key delete ins audio data is :- ")
        + listText(Constants::dubiousKeyDeleteInstructionAudio));
    Log::write(QStringLiteral("Dubious key back slash ins audio data is :- ")
        + listText(Constants::dubiousKeyBackslashInstructionAudio));
}

// Hands the row to the caller instead of filling Constants. No exception is caught here, so
// nullopt means that the language has no row, while a failing read passes to the caller.
std::optional<OtherMasterConfigurationTableData> HomeRemoteDatasource::fetchConfigData(const QString& courseLanguage)
{
    const OtherMasterConfigurationTableTable& configuration = otherMasterConfigurationTable();
    std::vector<OtherMasterConfigurationTableData> rows
        = select(configuration, db::equals(configuration.courseLanguageId(), courseLanguage));
    if (rows.empty()) {
        Log::write(QStringLiteral("Evaluation list fetched from local db is empty"));
        return std::nullopt;
    }
    // The last row counts here, where the loaders above use the first: of three rows the third is
    // returned. The check above guarantees that there is one, and it can be moved out because the
    // vector ends with this call.
    return std::move(rows.back());
}

// Filters by the language passed in, not the stored one, and returns all its rows. As in
// fetchConfigData, a failing read passes to the caller, so an empty list means that no row
// matched.
QList<OtherMasterKeyStrokesTableData> HomeRemoteDatasource::fetchKeyStrokesData(const QString& courseLanguage)
{
    const OtherMasterKeyStrokesTableTable& keyStrokes = otherMasterKeyStrokesTable();
    return local_data::toList(select(keyStrokes, db::equals(keyStrokes.courseLanguageId(), courseLanguage)));
}
