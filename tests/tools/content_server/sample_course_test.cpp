// The sample course that the local content server serves must stay what the program accepts:
// each course language goes through the real import into a fresh database, and each media
// archive through the real unpacking, to where the lessons look for their recordings.

#include "core/platform/key_event.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "support/fakes.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

using namespace content_test;

// Each code serves as the folder name under sample_course, as the archive's file name and as the
// suffix of the test names.
const QStringList kSampleCourseLanguages {QStringLiteral("MR"), QStringLiteral("HI"), QStringLiteral("EN_MR")};

QCborMap sampleBody(const QString& code, const QString& file)
{
    return fixtureBody(QStringLiteral("sample_course/") + code + u'/' + file);
}

// A missing key, or a value of another type, gives an empty list and no error. A mistyped key
// therefore counts as no items at all.
QCborArray listAt(const QCborValue& value, const char* key)
{
    return value.toMap().value(QLatin1String(key)).toArray();
}

// The rows the import must write for a body: one per item of each list, nothing skipped.
QMap<QString, int> expectedRowCounts(const QCborMap& lessons, const QCborMap& otherMaster)
{
    // Counts are kept by table name; operator[] starts a new name at zero.
    QMap<QString, int> counts;
    for (const QCborValue& lesson : listAt(lessons, "lessons")) {
        ++counts[QStringLiteral("lesson_table")];
        for (const QCborValue& subLesson : listAt(lesson, "sub_lessons")) {
            ++counts[QStringLiteral("sub_lesson_table")];
            for (const QCborValue& task : listAt(subLesson, "tasks")) {
                ++counts[QStringLiteral("task_table")];
                // Only the number of sub-tasks matters here, so the list's size is added without
                // walking it.
                counts[QStringLiteral("sub_task_table")] += int(listAt(task, "sub_tasks").size());
            }
        }
    }
    counts[QStringLiteral("other_master_characters_table")] = int(listAt(otherMaster, "characters").size());
    counts[QStringLiteral("other_master_key_strokes_table")] = int(listAt(otherMaster, "keystrokes").size());
    counts[QStringLiteral("other_master_sound_configuration_table")] = int(listAt(otherMaster, "sound_configurations").size());
    // Only the innermost items are counted: a category with two groups of three details each adds
    // 6.
    int details = 0;
    for (const QCborValue& category : listAt(otherMaster, "message_categories"))
        for (const QCborValue& group : listAt(category, "message_groups"))
            details += int(listAt(group, "message_details").size());
    counts[QStringLiteral("other_master_message_categories_message_groups_message_details_table")] = details;
    return counts;
}

// Counts the dumped lines by table, the name being the text before the first " | ". Tables outside
// the given list are ignored. A table without rows gets no entry, so comparing with the expected
// counts works only if every counted list has at least one item.
QMap<QString, int> storedRowCounts(const QString& databasePath, const QString& code, const QStringList& tables)
{
    QMap<QString, int> counts;
    for (const QString& line : dumpContentRows(databasePath, code)) {
        const QString table = line.section(QStringLiteral(" | "), 0, 0);
        if (tables.contains(table))
            ++counts[table];
    }
    return counts;
}

// Every recording the content names (an audio name other than "null"), with the folder the
// program reads it from.
QList<QPair<QString, QString>> namedRecordings(const QCborMap& lessons, const QCborMap& otherMaster)
{
    // The same file may appear more than once when several items name it; it is then simply
    // checked again.
    QList<QPair<QString, QString>> found;
    // Skips an item without the key, with an empty name or with "null" in any letter case: none of
    // these promises a file.
    const auto add = [&found](const QCborValue& item, const char* key, const QString& folder) {
        const QCborValue name = item.toMap().value(QLatin1String(key));
        if (name.isString() && !name.toString().isEmpty() && name.toString().compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
            found.append({folder, name.toString()});
    };
    for (const QCborValue& lesson : listAt(lessons, "lessons")) {
        add(lesson, "name_audio", Constants::getLessonNameAudio());
        for (const QCborValue& subLesson : listAt(lesson, "sub_lessons")) {
            add(subLesson, "instruction_audio", Constants::getSublessonInstructionsFilePath());
            add(subLesson, "info_success_audio", Constants::getPathForInfoSuccessAudioOfSublesson());
            for (const QCborValue& task : listAt(subLesson, "tasks")) {
                add(task, "instruction_audio", Constants::getTaskInstructionsFilePath());
                for (const QCborValue& subTask : listAt(task, "sub_tasks")) {
                    add(subTask, "instruction_audio", Constants::getSubTaskInstructionsFilePath());
                    add(subTask, "info_success_audio", Constants::getInfoSuccessAudioFilePath());
                }
            }
        }
    }
    for (const QCborValue& character : listAt(otherMaster, "characters")) {
        add(character, "translated_audio", Constants::getCharacterAudioFilePath());
        add(character, "position_audio", Constants::getCharacterPositionFilePath());
    }
    for (const QCborValue& category : listAt(otherMaster, "message_categories"))
        for (const QCborValue& group : listAt(category, "message_groups"))
            for (const QCborValue& detail : listAt(group, "message_details"))
                add(detail, "instruction_audio", Constants::getRightWrongAudioMessagePath());
    for (const QCborValue& sound : listAt(otherMaster, "sound_configurations"))
        add(sound, "sound_file", Constants::getSideAudioFilePath());
    // Game instructions have no getter of their own among those used here; their folder is put
    // together from its two parts.
    for (const QCborValue& game : listAt(otherMaster, "games"))
        for (const QCborValue& instruction : listAt(game, "game_instructions"))
            add(instruction, "instruction_audio", Constants::contentFolderPath(QStringLiteral("game_instructions"), QStringLiteral("instructions")));
    return found;
}

// Each test runs once for each course language, with its own platform fakes and job runner. The
// first test follows the content into the database, the second follows the recordings into the
// folders, and the third compares the character rows with the keyboard mapping.
class SampleCourseTest : public ::testing::TestWithParam<QString> {
protected:
    // Has to name the same file the import writes to, or the row counts would be read from another
    // database.
    QString databasePath() const
    {
        return QDir(platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }

    // Declared first, so the fakes exist before the log and the jobs are constructed and outlive
    // them.
    FakePlatform platform;
    LogLines log;
    RemoteIsolateDatasource jobs;
};

TEST_P(SampleCourseTest, ImportsThroughTheRealImportWithEveryRowKept)
{
    const QString code = GetParam();
    // These raw bodies supply the expected counts. They do not pass through the models decoded
    // below, so an item lost in decoding shows up as a missing row.
    const QCborMap lessonBody = sampleBody(code, QStringLiteral("lessons.json"));
    const QCborMap otherMasterBody = sampleBody(code, QStringLiteral("other_master.json"));

    // The models are strict: a value they do not know fails here, as it would in the refresh.
    const QString folder = QStringLiteral("sample_course/") + code + u'/';
    const LessonModelBaseEntity lessons = lesson_model::LessonModel::decode(readFixture(folder + QStringLiteral("lessons.json")));
    const OtherMasterModelBaseEntity otherMaster
        = other_master_model::OtherMasterModel::decode(readFixture(folder + QStringLiteral("other_master.json")));
    ASSERT_TRUE(resultOf(jobs.importCourseContent(code, lessons, otherMaster, {})));

    const QMap<QString, int> expected = expectedRowCounts(lessonBody, otherMasterBody);
    // Both maps must hold the same tables with the same counts, so a skipped row and a doubled one
    // both fail.
    EXPECT_EQ(storedRowCounts(databasePath(), code, expected.keys()), expected);
    // Trouble that the import only logs would not show in its result, so the log has to be free of
    // it as well.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Exception")), QStringList());
    EXPECT_EQ(log.lines().filter(QStringLiteral("json is null")), QStringList());

    // Every lesson screen and game-kind walker the routes name is met by one of its sub-lessons:
    // the stored lesson type names are those routes, and nothing else.
    QStringList storedTypes;
    // Captures the text between the quotes: name="Example" gives Example.
    const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
    for (const QString& line : dumpContentRows(databasePath(), code))
        if (line.startsWith(QLatin1String("lesson_type_table |")))
            storedTypes << name.match(line).captured(1);
    // Several sub-lessons may share a type, and the order of the rows says nothing, so both lists
    // are reduced to sorted names before they are compared.
    storedTypes.removeDuplicates();
    storedTypes.sort();
    QStringList routes = RouteNames::lessonRouteNames();
    routes.removeAll(QStringLiteral("GameSummary")); // a placeholder page, opened by no lesson
    routes.sort();
    EXPECT_EQ(storedTypes, routes);
}

TEST_P(SampleCourseTest, ItsMediaArchiveUnpacksWhereTheLessonsLookForEveryNamedRecording)
{
    const QString code = GetParam();
    // The folder getters used below take no course code, so the language is set before any of them
    // is called.
    LocalSfStorage(platform.preferences, platform.secrets).changeCourseLanguage(code);
    const auto paths = MediaContentPaths::of(platform.platform.folders->applicationSupport(), code);
    ASSERT_TRUE(paths);
    const QString archive = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR "/") + code + QStringLiteral(".zip");
    // The archive has to unpack before the recordings are looked for; without it each of the opens
    // below would fail.
    ASSERT_TRUE(resultOf(jobs.extractMediaContent(paths->extractedDataPath, archive))) << archive.toStdString();

    const auto recordings = namedRecordings(sampleBody(code, QStringLiteral("lessons.json")),
        sampleBody(code, QStringLiteral("other_master.json")));
    // Some recordings of each kind are made, the rest are "null" and spoken instead.
    QStringList folders;
    // Collects only the folders, to compare which kinds of recording are named before each file is
    // opened.
    for (const auto& recording : recordings)
        folders << recording.first;
    folders.removeDuplicates();
    folders.sort();
    // Lesson names, character positions and the success audio of sub-lessons and sub-tasks are
    // left out: the sample names no recordings for them. Adding one to the course means adding its
    // folder here.
    QStringList expectedFolders {Constants::getSublessonInstructionsFilePath(), Constants::getTaskInstructionsFilePath(),
        Constants::getSubTaskInstructionsFilePath(), Constants::getCharacterAudioFilePath(),
        Constants::getRightWrongAudioMessagePath(), Constants::getSideAudioFilePath(),
        Constants::contentFolderPath(QStringLiteral("game_instructions"), QStringLiteral("instructions"))};
    expectedFolders.sort();
    EXPECT_EQ(folders, expectedFolders);
    for (const auto& [folder, name] : recordings) {
        // Folder and name are joined without a separator, so the folder paths must end in a slash.
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << (folder + name).toStdString();
        // A WAV file starts with these four bytes, so an empty or wrongly packed file fails even
        // though it opens.
        EXPECT_EQ(file.read(4), QByteArray("RIFF")) << name.toStdString(); // a WAV recording
    }
}

// A lesson matches a character of its text (a letter spelled with F7, a letter deleted) against
// the rows' symbols: a row's symbol is the character its key types in the course's script, not the
// key's Latin letter.
TEST_P(SampleCourseTest, EachCharacterRowsSymbolIsWhatItsKeyTypesInTheCourse)
{
    const QString code = GetParam();
    int keyRows = 0;
    for (const QCborValue& value : listAt(sampleBody(code, QStringLiteral("other_master.json")), "characters")) {
        const QCborMap row = value.toMap();
        const QString key = row.value(QLatin1String("english_character")).toString();
        if (key.size() != 1)
            continue; // not a key's row ("press_enter_to_move_forward")
        ++keyRows;
        // The key code is that of the lower-case letter and shift is passed separately: a row for
        // A that uses shift becomes code 97 with shift set.
        KeyEvent press;
        press.type = KeyEvent::Type::Up;
        press.logicalKey = key.toLower().at(0).unicode();
        press.label = key;
        press.shift = row.value(QLatin1String("uses_shift?")).toBool();
        // The course code picks the script, so the same key may have to give a different symbol in
        // each course.
        EXPECT_EQ(row.value(QLatin1String("symbol")).toString(), CommonFunctionUtil::getLanguageSpecificCharacter(press, code))
            << code.toStdString() << " row " << row.value(QLatin1String("id")).toInteger();
    }
    // Without this the test would pass with nothing compared if the list were empty or its key
    // renamed.
    EXPECT_GT(keyRows, 0);
}

// The code itself becomes the test name's suffix. gtest accepts only letters, digits and
// underscores there, so EN_MR works and a code with a hyphen would not.
INSTANTIATE_TEST_SUITE_P(EveryCourseLanguage, SampleCourseTest, ::testing::ValuesIn(kSampleCourseLanguages),
    [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
