/*
 * Exercises preferences kept in an INI file: typed values, grouped writes, removals, damaged
 * files, refused writes and concurrent writers. Tests write through one QtPreferences and read
 * through a fresh one on the same path, so the asserted values come from the file and not from the
 * writer's memory. The damage check is a separate static step that runs on the path before an
 * instance opens it, since opening and then writing would replace the old content. QSettings
 * serves as the reference for the text format, in both directions.
 */
#include "core/platform/preferences.h"

#include "support/damaged_files.h"
#include "support/faulty_disk.h"
#include "support/file_writes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>
#include <vector>

TEST(QtPreferences, KeepsTypedValuesAcrossInstances)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    {
        QtPreferences prefs(file);
        prefs.setString(QStringLiteral("current_course_language_client_release_2"), QStringLiteral("MR"));
        prefs.setDouble(QStringLiteral("font_size_client_release_2"), 22.5);
        prefs.setInt(QStringLiteral("delete_key_row_position_client_release_2"), 3);
        // The second item holds a comma, which also separates list items in the INI format. Unless
        // it is quoted, the two items would come back as three.
        prefs.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b, c")});
        prefs.setString(QStringLiteral("gone"), QStringLiteral("x"));
        prefs.remove(QStringLiteral("gone"));
    }
    QtPreferences prefs(file);
    EXPECT_EQ(prefs.getString(QStringLiteral("current_course_language_client_release_2")), QStringLiteral("MR"));
    EXPECT_EQ(prefs.getDouble(QStringLiteral("font_size_client_release_2")), 22.5);
    EXPECT_EQ(prefs.getInt(QStringLiteral("delete_key_row_position_client_release_2")), 3);
    EXPECT_EQ(prefs.getStringList(QStringLiteral("list")), (QStringList {QStringLiteral("a"), QStringLiteral("b, c")}));
    EXPECT_FALSE(prefs.contains(QStringLiteral("gone")));
    // A value of the wrong type gives an empty optional, not 0, so a caller can tell unreadable
    // text from a stored zero.
    EXPECT_FALSE(prefs.getInt(QStringLiteral("current_course_language_client_release_2")).has_value())
        << "a text is no number";
}

TEST(QtPreferences, ValuesWrittenTogetherAreOneWriteOfTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    const QStringList audio {QStringLiteral("a.mp3"), QStringLiteral("b, c.mp3")};
    {
        QtPreferences prefs(file);
        prefs.setString(QStringLiteral("kept"), QStringLiteral("as it was"));
        // Created after the first value is saved, so that write is not counted.
        FileWrites writes(file);
        ASSERT_TRUE(writes.watching());

        prefs.setInt(QStringLiteral("alone"), 1);
        EXPECT_EQ(writes.take(), 1) << "a single value is saved at once";

        // Four values of different types go through one call. Saved one by one they would count as
        // four writes, and a run that ended between them would leave only some in the file.
        prefs.setValues({{QStringLiteral("text"), QStringLiteral("once more")}, {QStringLiteral("audio"), audio},
            {QStringLiteral("row"), 4}, {QStringLiteral("size"), 22.5}});
        // The count starts again after each take(), so this 1 does not include the write before
        // it.
        EXPECT_EQ(writes.take(), 1);
    }
    QtPreferences again(file);
    EXPECT_EQ(again.getString(QStringLiteral("kept")), QStringLiteral("as it was"));
    EXPECT_EQ(again.getInt(QStringLiteral("alone")), 1);
    EXPECT_EQ(again.getString(QStringLiteral("text")), QStringLiteral("once more"));
    EXPECT_EQ(again.getStringList(QStringLiteral("audio")), audio);
    EXPECT_EQ(again.getInt(QStringLiteral("row")), 4);
    EXPECT_EQ(again.getDouble(QStringLiteral("size")), 22.5);
}

namespace {

// The second value is JSON inside a quoted INI value: its inner quotes are escaped with
// backslashes, and only the last quote ends it.
const QByteArray goodPreferences = "[General]\nuser_id=7\nuser_object=\"{\\\"id\\\":7}\"\n";

// Each parameter is one way for the file to be damaged. The directory is new for every test, and
// nothing exists at file() until the form makes it.
class DamagedPreferences : public ::testing::TestWithParam<DamagedForm> {
protected:
    QString file() const { return dir.filePath(QStringLiteral("preferences.ini")); }
    QTemporaryDir dir;
};

// A preferences file that QSettings would wait on, or read as nothing and then write over, is
// moved aside before the preferences are opened; the new preferences start empty beside it.
TEST_P(DamagedPreferences, IsMovedAsideBeforeTheyAreOpenedAndNeverWrittenOver)
{
    ASSERT_TRUE(GetParam().make(file()));
    LogCapture log;
    // Opening a FIFO to read blocks until a writer appears, so a check that simply opened the path
    // could hang the test. The watchdog covers the path itself and the .target name beside it, and
    // must be in place before the check starts.
    FifoWatchdog watchdog({file(), file() + QStringLiteral(".target")});
    const std::optional<QString> aside = QtPreferences::setAsideIfDamaged(file());
    ASSERT_TRUE(watchdog.finish()) << "the check waited on the FIFO";
    ASSERT_TRUE(aside);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The preferences file could not be read"))) << log.lines().join(u'\n').toStdString();

    QtPreferences prefs(file());
    // Nothing is carried over from the damaged file, not even the lines that could still be read.
    EXPECT_TRUE(prefs.keys().isEmpty());
    prefs.setInt(QStringLiteral("user_id"), 8);
    // Compared only after the new preferences have been saved, which shows that writing to the old
    // path does not reach the file moved aside.
    EXPECT_TRUE(isForm(*aside, GetParam())) << "kept as it was";
    EXPECT_EQ(QtPreferences(file()).getInt(QStringLiteral("user_id")), 8);
}

// The sample is the first 25 bytes: 10 for the section line, 10 for the user_id line and 5 of the
// next key. It stops after "user_", before any equals sign. The form's name becomes the end of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Forms, DamagedPreferences, ::testing::ValuesIn(damagedForms(goodPreferences.left(25))),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtPreferences, AGoodFileOrNoneIsLeftAsItIs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    // A first run has no file yet; that is not damage, and no path comes back.
    EXPECT_FALSE(QtPreferences::setAsideIfDamaged(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(goodPreferences);
    written.close();
    EXPECT_FALSE(QtPreferences::setAsideIfDamaged(file));
    // The listing must hold the one name alone: no copy was left beside the good file.
    EXPECT_EQ(entriesStartingWith(dir.path(), QStringLiteral("preferences.ini")), QStringList {QStringLiteral("preferences.ini")});
    EXPECT_EQ(QtPreferences(file).getInt(QStringLiteral("user_id")), 7);
}

// Preferences written by the program, then cut off while being written again (a crash, the power
// gone): a cut anywhere inside the stored learner's quoted value reads, to QSettings, as a shorter
// value without a complaint. Every such cut is found; the whole file, or one cut after the value's
// closing quote, is kept.
TEST(QtPreferences, AFileCutInsideAQuotedValueIsMovedAside)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    {
        QtPreferences prefs(file);
        prefs.setInt(QStringLiteral("user_id_client_release_2"), 7);
        // Quotes, a backslash and commas: what QSettings escapes and quotes.
        prefs.setString(QStringLiteral("user_object"), QStringLiteral(R"({"id":7,"name":"Asha \"A\" \\ Rao","city":"Pune, MH"})"));
        prefs.setString(QStringLiteral("zz_after"), QStringLiteral("plain"));
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray whole = written.readAll();
    written.close();
    // Points at the opening quote. The search text is 13 characters with that quote, but sizeof
    // counts 12 plus the terminating null, so taking 1 away steps over "user_object=" and no
    // further.
    const qsizetype valueStart = whole.indexOf("user_object=\"") + qsizetype(sizeof("user_object=") - 1);
    const qsizetype lineEnd = whole.indexOf('\n', valueStart);
    ASSERT_GT(valueStart, 0) << whole.toStdString();
    ASSERT_EQ(whole.at(lineEnd - 1), '"') << "QSettings quotes the value: " << whole.toStdString();
    // With an escaped backslash in the value, some cuts fall between the two characters of an
    // escape, where the end of the value is hardest to judge.
    ASSERT_TRUE(whole.mid(valueStart, lineEnd - valueStart).contains("\\\\")) << "a backslash escaped in it";

    // Puts the given bytes in the file, runs the check and reports whether the file was moved. The
    // copies moved aside are deleted each time, so the many cuts do not pile up in the directory.
    const auto setAside = [&](const QByteArray& bytes) {
        QFile cut(file);
        if (!cut.open(QIODevice::WriteOnly | QIODevice::Truncate) || cut.write(bytes) != bytes.size())
            return false;
        // Closing flushes the buffered bytes; the check opens the path by itself and would
        // otherwise see a shorter file.
        cut.close();
        const bool moved = QtPreferences::setAsideIfDamaged(file).has_value();
        for (const QString& aside : entriesStartingWith(dir.path(), QStringLiteral("preferences.ini.damaged-")))
            QFile::remove(dir.filePath(aside));
        return moved;
    };
    LogCapture log;
    // The first cut keeps the opening quote and nothing after it; the last, at lineEnd - 1, lacks
    // only the closing quote.
    for (qsizetype cut = valueStart + 1; cut < lineEnd; ++cut)
        EXPECT_TRUE(setAside(whole.left(cut))) << "cut after: " << whole.left(cut).toStdString();
    EXPECT_TRUE(log.hasLineStartingWith(
        QStringLiteral("The preferences file could not be read (a quoted value has no end: the file was cut)")));
    // The closing quote is kept while the newline and the later key are lost, so a missing line
    // end alone does not count as damage.
    EXPECT_FALSE(setAside(whole.left(lineEnd))) << "the value is whole";
    EXPECT_FALSE(setAside(whole)) << "the whole file";
    // The last call wrote the whole text back, so the file is complete again here.
    EXPECT_EQ(QtPreferences(file).getInt(QStringLiteral("user_id_client_release_2")), 7);
}

} // namespace

// The program writes the file itself, in QSettings' format: for the values the program keeps (and
// those an older file may hold), the text is the one QSettings writes, and QSettings reads back what
// was written.
TEST(QtPreferences, WritesTheTextQSettingsWrites)
{
    // The values cover quoting, escapes, sections and key names outside ASCII. The literal for
    // "controls" is split because a d directly after \x01 would be read as one more hex digit. In
    // "nul" a digit follows the null character, so it must not run into that character's escape.
    const QMap<QString, QVariant> values {
        {QStringLiteral("current_course_language_client_release_2"), QStringLiteral("MR")},
        {QStringLiteral("user_id_client_release_2"), 7},
        {QStringLiteral("font_size_client_release_2"), 26.0},
        {QStringLiteral("fraction"), 0.1},
        {QStringLiteral("large"), qint64(12345678901234)},
        {QStringLiteral("flag"), true},
        {QStringLiteral("user_object"), QStringLiteral(R"({"id":7,"name":"Asha \"A\" \\ Rao","city":"Pune, MH"})")},
        {QStringLiteral("initial_textmr"), QStringList {QStringLiteral("शाबास!"), QStringLiteral("a, b"), QStringLiteral(" lead"),
                                               QStringLiteral("@at"), QStringLiteral("x=y;z")}},
        {QStringLiteral("one_item"), QStringList {QStringLiteral("only")}},
        {QStringLiteral("no_items"), QStringList {}},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("at_sign"), QStringLiteral("@home")},
        {QStringLiteral("controls"), QStringLiteral("a\nb\tc\x01" "d")},
        {QStringLiteral("nul"), QString(u'a') + QChar(0) + QStringLiteral("5")},
        {QStringLiteral("outside_the_first_plane"), QString::fromUtf8("\xF0\x9F\x98\x80 ok")},
        {QStringLiteral("spaces_around"), QStringLiteral(" x ")},
        {QStringLiteral("key with space and é"), QStringLiteral("v")},
        {QString::fromUtf8("मराठी"), QStringLiteral("v")},
        {QStringLiteral("bytes"), QByteArray("raw\x01\xff")},
        {QStringLiteral("group/inner/key"), QStringLiteral("in a section")},
        {QStringLiteral("General/key"), QStringLiteral("a section named General")},
        {QStringLiteral("secrets_stale_in_keyring"), QStringList {QStringLiteral("access_token")}},
    };
    QTemporaryDir dir;
    const QString byQSettings = dir.filePath(QStringLiteral("qsettings.ini"));
    {
        // QSettings may hold changes back, but its destructor writes them out. The scope therefore
        // has to end before the file is read.
        QSettings settings(byQSettings, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile written(byQSettings);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The whole text is compared, so the order of keys and sections counts as well as the quoting.
    EXPECT_EQ(QString::fromUtf8(QtPreferences::iniText(values)), QString::fromUtf8(written.readAll()));

    const QString ours = dir.filePath(QStringLiteral("preferences.ini"));
    {
        QtPreferences prefs(ours);
        QList<std::pair<QString, QVariant>> all;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            all.append({it.key(), it.value()});
        prefs.setValues(all);
    }
    EXPECT_FALSE(QtPreferences::setAsideIfDamaged(ours)) << "read as the program's own file";
    // A copy: QSettings keeps what it wrote to a file in memory, as it was given.
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    ASSERT_TRUE(QFile::copy(byQSettings, copy));
    const QSettings qtReads(copy, QSettings::IniFormat);
    const QtPreferences again(ours);
    EXPECT_EQ(again.keys(), qtReads.allKeys());
    // The expected value is what QSettings reads, not the entry in the map above: INI text carries
    // no type for a plain number, so 7 comes back as the text "7".
    for (const QString& key : qtReads.allKeys())
        EXPECT_EQ(again.value(key), std::optional(qtReads.value(key))) << key.toStdString();
}

// A disk that refuses the write: the file keeps its old text, never empty; this run goes on with
// the new value, and the next write that gets through saves it too.
TEST(QtPreferences, ARefusedWriteKeepsTheOldFileAndTheValueForTheRun)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    QtPreferences prefs(file);
    prefs.setString(QStringLiteral("course"), QStringLiteral("MR"));
    const auto contentOf = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QByteArray before = contentOf();
    {
        // The fault lasts only as long as this object; the write after the scope goes through.
        FaultyDisk disk;
        disk.refuseFiles(dir.path(), FaultyDisk::FileFault::fullAtClose);
        prefs.setDouble(QStringLiteral("font_size"), 30.5);
        EXPECT_EQ(contentOf(), before);
        EXPECT_EQ(prefs.getDouble(QStringLiteral("font_size")), 30.5);
        // A new instance knows just what the file holds, so the refused size is missing here
        // although the first instance still returns 30.5.
        EXPECT_EQ(QtPreferences(file).getDouble(QStringLiteral("font_size")), std::nullopt);
    }
    // Saving the row writes the full set of values, and so brings the earlier refused size into
    // the file.
    prefs.setInt(QStringLiteral("row"), 4);
    const QtPreferences again(file);
    EXPECT_EQ(again.getDouble(QStringLiteral("font_size")), 30.5);
    EXPECT_EQ(again.getInt(QStringLiteral("row")), 4);
    EXPECT_EQ(again.getString(QStringLiteral("course")), QStringLiteral("MR"));
}

// A removal writes the file only when something went; a group goes with its keys; the last key
// removes the file, which an empty one would read as damaged.
TEST(QtPreferences, ARemovalWritesOnlyWhatChangedAndNeverAnEmptyFile)
{
    struct Case {
        const char* name;
        QStringList keys;
        const char* removed;
        QStringList left; // empty: no file
        int writes; // of the file, whole
    };
    const QStringList two {QStringLiteral("a"), QStringLiteral("group/b")};
    // A name removes itself and the keys below it after a slash: "group" takes group/b and
    // group/c, while "a" must leave "ab" alone. The last case expects 0 writes because the file is
    // deleted, not written.
    const Case cases[] = {
        {"a_key_that_is_not_there", two, "absent", two, 0},
        {"a_key", two, "a", {QStringLiteral("group/b")}, 1},
        {"a_group_and_its_keys", {QStringLiteral("a"), QStringLiteral("group/b"), QStringLiteral("group/c")}, "group",
            {QStringLiteral("a")}, 1},
        {"a_key_that_only_begins_as_another", {QStringLiteral("ab"), QStringLiteral("a")}, "a", {QStringLiteral("ab")}, 1},
        {"the_last_key", {QStringLiteral("a")}, "a", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("preferences.ini"));
        QtPreferences prefs(file);
        QList<std::pair<QString, QVariant>> values;
        for (const QString& key : c.keys)
            values.append({key, QStringLiteral("v")});
        prefs.setValues(values);
        // Watching starts after the keys are saved, so only the removal is counted.
        FileWrites writes(file);
        ASSERT_TRUE(writes.watching());

        prefs.remove(QString::fromLatin1(c.removed));

        EXPECT_EQ(writes.take(), c.writes);
        EXPECT_EQ(prefs.keys(), c.left);
        EXPECT_EQ(QFileInfo::exists(file), !c.left.isEmpty()) << "the last key removes the file";
        // The fresh instance must agree with the one in memory, also where no file is left and the
        // list is empty.
        EXPECT_EQ(QtPreferences(file).keys(), c.left) << "read back";
    }
}

// Writes from several threads are one at a time: none puts back the file without another's value.
TEST(QtPreferences, WritesFromSeveralThreadsKeepEveryValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    QtPreferences prefs(file);
    constexpr int threads = 4;
    constexpr int perThread = 25;
    std::vector<std::thread> writers;
    // The threads share one instance by reference, but each copies its number t, since the loop
    // goes on changing it. The names never collide: t0_0 to t3_24.
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&prefs, t] {
            for (int i = 0; i < perThread; ++i)
                prefs.setInt(QStringLiteral("t%1_%2").arg(t).arg(i), i);
        });
    // All writers must have finished before the file is read, and a std::thread destroyed while
    // still joinable would end the program.
    for (std::thread& writer : writers)
        writer.join();
    const QtPreferences again(file);
    // 4 threads with 25 values make 100 keys. If one save were built from a set without another
    // thread's newest value and landed last, a key would be missing or its number lost.
    EXPECT_EQ(again.keys().size(), threads * perThread);
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < perThread; ++i)
            EXPECT_EQ(again.getInt(QStringLiteral("t%1_%2").arg(t).arg(i)), i);
}
