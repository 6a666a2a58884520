// The message and sound loaders: the spoken feedback of a course language (message texts with
// their recordings, sorted by category and group), the tunes and result sounds of the sound
// configuration, the start tune, and the sound configuration rows for look-up by intent.
// None throws: a failing read is logged and the shared lists stay as they were.

#include "home/data/datasource/remote_datasource.h"

#include "core/platform/log.h"
#include "core/util/constant.h"
#include "home/data/datasource/local_data_support.h"

#include <array>

namespace {

void logFailure(const char* operation, const std::exception& error)
{
    Log::write(QStringLiteral("Exception occur in ") + QLatin1String(operation) + u' ' + local_data::errorText(error));
}

// The eight message lists, each a text list and the list of its recordings at equal positions.
struct MessageList {
    QStringList* texts;
    QStringList* audios;
};

enum MessageListIndex : std::size_t {
    kAppreciation,
    kWarning,
    kObjective,
    kLowScore,
    kAverageScore,
    kGoodScore,
    kFirstTest,
    kMasterTest,
    kMessageListCount
};

const std::array<MessageList, kMessageListCount>& messageLists()
{
    static const std::array<MessageList, kMessageListCount> lists {{
        {&Constants::listOfAppreciationMsg, &Constants::listOfAppreciationAudio},
        {&Constants::listOfWarningMsg, &Constants::listOfWarningAudio},
        {&Constants::listOfObjectiveMsg, &Constants::listOfObjectiveAudio},
        {&Constants::listOfEncouragementMsgOfLowScore, &Constants::listOfEncouragementAudioOfLowScore},
        {&Constants::listOfEncouragementMsgOfAverageScore, &Constants::listOfEncouragementAudioOfAverageScore},
        {&Constants::listOfEncouragementMsgOfGoodScore, &Constants::listOfEncouragementAudioOfGoodScore},
        {&Constants::listOfFirstTestMessage, &Constants::listOfFirstTestAudioMessage},
        {&Constants::listOfMasterTestMessage, &Constants::listOfMasterTestAudioMessage},
    }};
    return lists;
}

// Categories whose groups all feed one list, and the groups of the Encouragement category that
// feed one list each. Names are compared letter for letter after trimming.
struct NamedList {
    const char16_t* name;
    MessageListIndex list;
};
constexpr std::array<NamedList, 3> kWholeCategories {{
    {u"Appreciation", kAppreciation},
    {u"Warning", kWarning},
    {u"Objective", kObjective},
}};
constexpr const char16_t* kEncouragementCategory = u"Encouragement";
constexpr std::array<NamedList, 5> kEncouragementGroups {{
    {u"Failure and low score", kLowScore},
    {u"Average score", kAverageScore},
    {u"Good score", kGoodScore},
    {u"First Test", kFirstTest},
    {u"Master Test", kMasterTest},
}};

} // namespace

void HomeRemoteDatasource::fetchAudioFromDatabase(const QString& courseLanguage)
{
    try {
        // 1. The server id of each category by name; a later row of the same name wins.
        const OtherMasterMessageCategoriesTableTable& categoryTable = otherMasterMessageCategoriesTable();
        std::array<std::optional<QString>, kWholeCategories.size()> categoryIds;
        std::optional<QString> encouragementId;
        for (const auto& category : select(categoryTable, db::equals(categoryTable.courseLanguageId(), courseLanguage))) {
            const QString name = category.name.trimmed();
            for (std::size_t i = 0; i < kWholeCategories.size(); ++i) {
                if (name == QStringView(kWholeCategories[i].name))
                    categoryIds[i] = category.serverId;
            }
            if (name == QStringView(kEncouragementCategory))
                encouragementId = category.serverId;
        }

        // 2. The groups that feed each list.
        const OtherMasterMessageCategoriesMessageGroupsTableTable& groupTable = otherMasterMessageCategoriesMessageGroupsTable();
        std::array<QList<QString>, kMessageListCount> groupIds;
        for (const auto& group : select(groupTable, db::equals(groupTable.courseLanguageId(), courseLanguage))) {
            bool placed = false;
            for (std::size_t i = 0; i < kWholeCategories.size() && !placed; ++i) {
                if (categoryIds[i] && group.messageCategoryId == *categoryIds[i]) {
                    groupIds[kWholeCategories[i].list].append(group.serverId);
                    placed = true;
                }
            }
            if (placed || !encouragementId || group.messageCategoryId != *encouragementId)
                continue;
            const QString name = group.name.trimmed();
            for (const NamedList& encouragement : kEncouragementGroups) {
                if (name == QStringView(encouragement.name)) {
                    groupIds[encouragement.list].append(group.serverId);
                    break;
                }
            }
        }

        // 3. Each message with its recording (a "null" recording too), into the first list whose
        // groups hold its group.
        const OtherMasterMessageCategoriesMessageGroupsMessageDetailsTableTable& detailTable
            = otherMasterMessageCategoriesMessageGroupsMessageDetailsTable();
        std::array<QStringList, kMessageListCount> texts;
        std::array<QStringList, kMessageListCount> audios;
        for (const auto& detail : select(detailTable, db::equals(detailTable.courseLanguageId(), courseLanguage))) {
            for (std::size_t i = 0; i < kMessageListCount; ++i) {
                if (groupIds[i].contains(detail.messageGroupId)) {
                    texts[i].append(detail.instruction);
                    audios[i].append(detail.instructionAudio);
                    break;
                }
            }
        }

        // Replaced only once every read has succeeded.
        for (std::size_t i = 0; i < kMessageListCount; ++i) {
            *messageLists()[i].texts = texts[i];
            *messageLists()[i].audios = audios[i];
        }
        Log::write(QStringLiteral("Audio Loaded"));
    } catch (const std::exception& error) {
        logFailure("fetchAudioFromDatabase", error);
    }
}

void HomeRemoteDatasource::fetchSideAudioFromDatabase(const QString& courseLanguage)
{
    try {
        const OtherMasterSoundConfigurationTableTable& sounds = otherMasterSoundConfigurationTable();
        const auto rows = select(sounds, db::equals(sounds.courseLanguageId(), courseLanguage));
        QStringList poor;
        QStringList average;
        QStringList excellent;
        for (const auto& row : rows) {
            const QString intent = row.intent.trimmed();
            // The tunes keep the file name as stored; a later row of the same intent wins.
            if (intent == QLatin1String("SubLessonStart"))
                Constants::subLessonStartSound = row.sound_file;
            else if (intent == QLatin1String("UserSignsUp"))
                Constants::userSignsUpSound = row.sound_file;
            else if (intent == QLatin1String("PoorAttemptLesson"))
                poor.append(row.sound_file.trimmed());
            else if (intent == QLatin1String("AverageAttemptLesson"))
                average.append(row.sound_file.trimmed());
            else if (intent == QLatin1String("ExcellentAttemptLesson"))
                excellent.append(row.sound_file.trimmed());
        }
        Constants::listOfSoundPlayedAfterPoorAttemptLesson = poor;
        Constants::listOfSoundPlayedAfterAverageAttemptLesson = average;
        Constants::listOfSoundPlayedAfterGoodAttemptLesson = excellent;
    } catch (const std::exception& error) {
        logFailure("fetchSideAudioFromDatabase", error);
    }
}

QString HomeRemoteDatasource::fetchAppStartingTune(const QString& courseLanguage)
{
    try {
        const OtherMasterSoundConfigurationTableTable& sounds = otherMasterSoundConfigurationTable();
        for (const auto& row : select(sounds, db::equals(sounds.courseLanguageId(), courseLanguage))) {
            if (row.intent.trimmed().toLower() == QLatin1String("appstart"))
                return row.sound_file.trimmed();
        }
    } catch (const std::exception& error) {
        logFailure("fetchAppStartingTune", error);
    }
    return {};
}

void HomeRemoteDatasource::fetchSoundConfigurationTableData()
{
    try {
        const QString courseLanguage = local_data::storedCourseLanguage().value_or(QString());
        const OtherMasterSoundConfigurationTableTable& sounds = otherMasterSoundConfigurationTable();
        Constants::otherMasterSoundConfigurationTableData
            = local_data::toList(select(sounds, db::equals(sounds.courseLanguageId(), courseLanguage)));
    } catch (const std::exception& error) {
        logFailure("fetchSoundConfigurationTableData", error);
    }
}
