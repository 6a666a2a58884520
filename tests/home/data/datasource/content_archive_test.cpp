/*
 * Tests the import of a content archive step by step: unscrambling the picked file, refusing bad
 * entries, reading the course's text files, moving staged recordings into the content folder, and
 * settling at the start what an unfinished move left. Steps are run on files laid out in temporary
 * folders and judged by the returned value and by what is on the disk afterwards. In the move
 * tests moveIn() sets the replaced files aside under ".previous"; then keep() drops them or undo()
 * puts them back, and a move destroyed with neither is undone. The last tests lay out such
 * leftovers by hand and call settleContentFolders() on them.
 */
#include "home/data/datasource/content_archive.h"

#include "home/data/datasource/remote_datasource.h"

#include "core/platform/stop_request.h"
#include "core/util/server_settings.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/model/other_master_model.h"
#include "support/content_archive_fixture.h"
#include "support/damaged_files.h"
#include "support/fakes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

using archive_fixture::Entry;

// Makes the parent folders first, so a test can name a deep path straight away, and truncates a
// file that is already there. The ASSERT returns from this function only: a failed open marks the
// test as failed, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened gives "<missing>" and not an empty array, so that a comparison
// tells an absent file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A database of its own, in a folder apart from the one a test looks at.
class ScratchDatabase : public HomeRemoteDatasource {
public:
    ScratchDatabase()
        // Asked for at the first statement, once the folder is made.
        : HomeRemoteDatasource(std::make_unique<db::DatabaseConnection>([this] { return folder_.filePath(QStringLiteral("database")); }))
    {
    }

private:
    // As a member of the derived class it is made after the base and destroyed before it, so the
    // path lambda given to the base may run only between the two.
    QTemporaryDir folder_;
};

// Entries are written in list order and writeFile() truncates, so of two entries with the same
// name the later one stays on the disk.
void writeEntries(const QString& folder, const QList<Entry>& entries)
{
    for (const auto& [name, bytes] : entries)
        writeFile(QDir(folder).filePath(name), bytes);
}

// The scrambling is an XOR of each byte with the key, which is why one function does both
// directions: 'P' is 0x50, 0x50 ^ 0x5A gives 0x0A, and 0x0A ^ 0x5A gives 0x50 again. Key 0x00
// leaves the bytes as they are, and an empty input stays empty.
TEST(ContentArchive, ScramblingTwiceGivesTheBytesBack)
{
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    for (const QByteArray& bytes : {QByteArray(), QByteArray("PK\x03\x04 zip"), everyByte}) {
        for (const quint8 key : {quint8(0x00), quint8(0x5A), quint8(0xFF)}) {
            const QByteArray once = content_archive::logicalOperatorEncrypt(bytes, key);
            // An ASSERT, because the loop below indexes both arrays by the length of the input.
            ASSERT_EQ(once.size(), bytes.size());
            // The casts matter where char is signed: the byte 0xFF would be compared as -1 with a
            // value from 0 to 255.
            for (qsizetype i = 0; i < bytes.size(); ++i)
                ASSERT_EQ(quint8(once[i]), quint8(bytes[i]) ^ key) << i;
            EXPECT_EQ(content_archive::logicalOperatorEncrypt(once, key), bytes);
        }
    }
}

TEST(ContentArchive, TheScramblingKeyIsASettingWithADefault)
{
    FakePlatform fake;
    EXPECT_EQ(ServerSettings::archiveKey(), ServerSettings::defaultArchiveKey);
    fake.preferences.setInt(ServerSettings::archiveKeyKey, 0x3C);
    EXPECT_EQ(ServerSettings::archiveKey(), 0x3C);
    // A value out of range falls back to the default as a whole; it is not cut down to its low
    // byte, which for 300 would be 44.
    fake.preferences.setInt(ServerSettings::archiveKeyKey, 300); // not a byte
    EXPECT_EQ(ServerSettings::archiveKey(), ServerSettings::defaultArchiveKey);
}

TEST(ContentArchive, UnscramblesThePickedFileIntoTheArchiveFile)
{
    QTemporaryDir dir;
    // 3 MiB and 20 bytes in all, so the length is no multiple of a power-of-two block and the end
    // of the file is a partial block. The closing "end" differs from the filler, so a lost or
    // repeated tail shows in the comparison.
    const QByteArray original = QByteArray(3 * 1024 * 1024 + 17, 'z') + "end"; // more than one block
    const QString picked = dir.filePath(QStringLiteral("picked.bin"));
    // The folders Korumbela/MR do not exist yet: the temporary folder holds the picked file alone,
    // so the unscrambling has to make them.
    const QString target = dir.filePath(QStringLiteral("Korumbela/MR/Korumbela-Data(MR).zip"));
    writeFile(picked, archive_fixture::scrambled(original, 0x3C));

    EXPECT_FALSE(content_archive::unscrambleToFile(picked, target, 0x3C).has_value());
    EXPECT_EQ(readFile(target), original);

    // A file that cannot be read leaves the earlier archive file as it was.
    const auto failure = content_archive::unscrambleToFile(dir.filePath(QStringLiteral("absent.zip")), target, 0x3C);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause, content_archive::UnscrambleFailure::Cause::pickedUnreadable);
    EXPECT_EQ(readFile(target), original);
}

// Reads lists of archive entries as an unpacked archive and holds the decoded reference fixture to
// compare the result with. The tests take their entries from archive_fixture::courseEntries(),
// changed or whole.
class ArchiveContentTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const OtherMasterModelBaseEntity fixtureOtherMaster
        = other_master_model::OtherMasterModel::decode(content_test::readFixture(QStringLiteral("content/other_master.json")));

    // Each call writes into a new numbered folder ("1", "2", ...), so that a file left by one case
    // cannot stand in for a file that the next case leaves out.
    std::variant<content_archive::ArchiveContent, content_archive::ArchiveError> read(const QList<Entry>& entries)
    {
        const QString folder = dir.filePath(QString::number(++count_));
        writeEntries(folder, entries);
        return content_archive::readArchiveContent(folder);
    }

private:
    int count_ = 0;
};

// A closing program asks the check of the archive's lessons to stop: it ends where it is, as a
// failure, instead of reading a large course to its end.
TEST_F(ArchiveContentTest, TheCheckOfTheLessonsEndsOnAStopRequest)
{
    const QString folder = dir.filePath(QStringLiteral("stopped"));
    writeEntries(folder, archive_fixture::courseEntries());
    StopRequest stop;
    // The same folder is read with the same stop object before the request is made. That it
    // succeeds here shows that the failure below comes from the request and not from the files.
    EXPECT_TRUE(std::holds_alternative<content_archive::ArchiveBodies>(content_archive::readArchiveBodies(folder, &stop)));
    stop.request();
    const auto read = content_archive::readArchiveBodies(folder, &stop);
    ASSERT_TRUE(std::holds_alternative<content_archive::ArchiveError>(read));
    EXPECT_EQ(std::get<content_archive::ArchiveError>(read).message, QStringLiteral("The check of the lessons was stopped"));
}

TEST_F(ArchiveContentTest, TheSevenFilesAreMergedIntoOneReferenceBody)
{
    // The "this->" is needed: inside its own initializer the plain name already means the variable
    // being declared, not the method of the fixture.
    const auto read = this->read(archive_fixture::courseEntries());
    // The streamed message is evaluated only when the assertion fails. On success the variant
    // holds no ArchiveError, and std::get would throw.
    ASSERT_TRUE(std::holds_alternative<content_archive::ArchiveContent>(read)) << std::get<content_archive::ArchiveError>(read).message.toStdString();
    const auto& content = std::get<content_archive::ArchiveContent>(read);
    EXPECT_EQ(content.lessons.lessons.size(), 2);
    EXPECT_EQ(content.otherMaster.characters.size(), fixtureOtherMaster.characters.size());
    EXPECT_EQ(content.otherMaster.keystrokes.size(), fixtureOtherMaster.keystrokes.size());
    EXPECT_EQ(content.otherMaster.games.size(), fixtureOtherMaster.games.size());
    EXPECT_EQ(content.otherMaster.dubiousKey.size(), fixtureOtherMaster.dubiousKey.size());
    EXPECT_EQ(content.otherMaster.messageCategories.size(), fixtureOtherMaster.messageCategories.size());
    EXPECT_EQ(content.otherMaster.soundConfigurations.size(), fixtureOtherMaster.soundConfigurations.size());
    EXPECT_EQ(content.otherMaster.configuration.id, fixtureOtherMaster.configuration.id);
    // Guards the comparison of the keystroke counts above: with an empty fixture it would hold as
    // 0 == 0 even if the file had not been merged.
    EXPECT_FALSE(fixtureOtherMaster.keystrokes.isEmpty());
}

TEST_F(ArchiveContentTest, EachFileIsReadAsAWholeObjectOrRefusedWithItsName)
{
    const QList<Entry> course = archive_fixture::courseEntries();
    QByteArray keystrokes;
    // Takes the real bytes of Keystroke.txt out of the course, so that the first case can wrap a
    // valid object in a byte-order mark and blank lines and still expect every keystroke to be
    // read.
    for (const auto& [name, bytes] : course)
        if (name == QLatin1String("Keystroke.txt"))
            keystrokes = bytes;
    struct Case {
        const char* name;
        QList<Entry> entries;
        const char* error; // nullptr: read
    };
    // The messages show at which stage a file fails. A missing file, or one that is not a JSON
    // object, is refused under its own name. A blank Keystroke.txt or a Character.txt holding {}
    // gets past that stage and fails in the merged body, under the name of the model's field.
    // Lesson.txt is stricter, since an empty one is refused by name. In the UTF-8 case 0xC3 opens
    // a two-byte sequence, but 0x28 is "(" and cannot continue it.
    const Case cases[] = {
        {"a byte-order mark and blank lines around an object",
            archive_fixture::withFile(course, QStringLiteral("Keystroke.txt"), "\xEF\xBB\xBF\n\n  " + keystrokes + "\n\n"), nullptr},
        {"an empty Keystroke.txt", archive_fixture::withFile(course, QStringLiteral("Keystroke.txt"), " \n\t\n"),
            "OtherMasterModel.keystrokes"},
        {"no Game.txt", archive_fixture::withoutFile(course, QStringLiteral("Game.txt")), "Error reading file: Game.txt"},
        {"a file holding {}", archive_fixture::withFile(course, QStringLiteral("Character.txt"), "{}"), "OtherMasterModel.characters"},
        {"invalid JSON", archive_fixture::withFile(course, QStringLiteral("Configuration.txt"), "{\"configuration\": {"),
            "Configuration.txt cannot be read"},
        {"a list instead of an object", archive_fixture::withFile(course, QStringLiteral("DubiousKey.txt"), "[]"),
            "DubiousKey.txt cannot be read"},
        {"Lesson.txt that is not UTF-8", archive_fixture::withFile(course, QStringLiteral("Lesson.txt"), "{\"lessons\": \"\xC3\x28\"}"),
            "Lesson.txt: it is not UTF-8 text"},
        {"an empty Lesson.txt", archive_fixture::withFile(course, QStringLiteral("Lesson.txt"), ""), "Lesson.txt cannot be read"},
        {"no Lesson.txt", archive_fixture::withoutFile(course, QStringLiteral("Lesson.txt")), "Error reading file: Lesson.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = this->read(c.entries);
        if (!c.error) {
            ASSERT_TRUE(std::holds_alternative<content_archive::ArchiveContent>(read))
                << std::get<content_archive::ArchiveError>(read).message.toStdString();
            // Reading without an error is not enough: the count shows that the mark and the blank
            // lines cost no keystrokes.
            EXPECT_EQ(std::get<content_archive::ArchiveContent>(read).otherMaster.keystrokes.size(), fixtureOtherMaster.keystrokes.size());
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<content_archive::ArchiveError>(read));
        const QString message = std::get<content_archive::ArchiveError>(read).message;
        EXPECT_TRUE(message.contains(QLatin1String(c.error))) << message.toStdString();
    }
}

// refusedEntryOf() looks at the archive file itself, before anything is unpacked. It returns
// nothing for an archive that may be unpacked, and otherwise a text that names the entry or says
// that the file is no zip archive.
TEST(ContentArchive, AnArchiveWithAnEntryThatWouldNotBeUnpackedIsRefused)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* refusal; // nullptr: accepted
    };
    // The unchanged course is the control case. The others are built from it, apart from the one
    // that is no archive, so the one entry added to it is what causes the refusal.
    const QList<Entry> course = archive_fixture::courseEntries();
    // Names count as the same when they would end up at one place on some disk.
    // "marathi/./sub_tasks//st1.mp3" cleans to "marathi/sub_tasks/st1.mp3", and letter case is
    // ignored. A file also collides with a folder that another entry implies, in either order:
    // "marathi/sub_tasks" comes after the files below it, "notes" before its inner file. In these
    // collisions the message names the later entry.
    const Case cases[] = {
        {"the course", archive_fixture::zipOf(course), nullptr},
        {"a climbing entry", archive_fixture::zipOf(archive_fixture::withFile(course, QStringLiteral("../escape.txt"), "x")),
            "\"../escape.txt\""},
        {"an absolute entry", archive_fixture::zipOf(archive_fixture::withFile(course, QStringLiteral("/tmp/abs.txt"), "x")),
            "\"/tmp/abs.txt\""},
        {"a backslash", archive_fixture::zipOf(archive_fixture::withFile(course, QStringLiteral("marathi\\x.mp3"), "x")),
            "marathi\\x.mp3"},
        {"not a zip archive", QByteArray("these are not the bytes of an archive"), "not a zip archive"},
        // Two entries for one file: which one the disk would keep depends on their order.
        {"a name twice", archive_fixture::zipOf(course + QList<Entry> {{QStringLiteral("Lesson.txt"), "{}"}}),
            "\"Lesson.txt\" is refused: another entry has the same name"},
        {"a name twice, spelt otherwise",
            archive_fixture::zipOf(course + QList<Entry> {{QStringLiteral("marathi/./sub_tasks//st1.mp3"), "x"}}),
            "\"marathi/./sub_tasks//st1.mp3\" is refused: another entry has the same name"},
        {"a name twice, in other letter case",
            archive_fixture::zipOf(course + QList<Entry> {{QStringLiteral("Marathi/Sub_Tasks/ST1.mp3"), "x"}}),
            "\"Marathi/Sub_Tasks/ST1.mp3\" is refused: another entry has the same name"},
        {"a file that another entry needs as a folder",
            archive_fixture::zipOf(course + QList<Entry> {{QStringLiteral("marathi/sub_tasks"), "x"}}),
            "\"marathi/sub_tasks\" is refused: another entry has the same name"},
        {"a folder that another entry is as a file",
            archive_fixture::zipOf(QList<Entry> {{QStringLiteral("notes"), "x"}} + course
                + QList<Entry> {{QStringLiteral("notes/inner.mp3"), "x"}}),
            "\"notes/inner.mp3\" is refused: another entry has the same name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".zip"));
        writeFile(path, c.bytes);
        const auto refusal = content_archive::refusedEntryOf(path);
        if (!c.refusal) {
            EXPECT_EQ(refusal, std::nullopt);
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->contains(QLatin1String(c.refusal))) << refusal->toStdString();
    }
}

TEST(ContentArchive, StagedFilesReplaceTheirNamesakesAndLeaveTheRest)
{
    QTemporaryDir dir;
    const QString content = dir.filePath(QStringLiteral("Korumbela-Data(MR)/"));
    const QString staging = content_archive::stagingFolderOf(content);
    // The suffix goes onto the folder's name and not after its closing slash:
    // "Korumbela-Data(MR)/" becomes "Korumbela-Data(MR).incoming/". That makes the staging folder
    // a sibling of the content folder, not a part of it.
    EXPECT_EQ(staging, dir.filePath(QStringLiteral("Korumbela-Data(MR).incoming/")));
    writeFile(content + QStringLiteral("marathi/old.mp3"), "old");
    writeFile(content + QStringLiteral("marathi/sub_tasks/st1.mp3"), "old st1");
    writeFile(staging + QStringLiteral("marathi/sub_tasks/st1.mp3"), "new st1");
    writeFile(staging + QStringLiteral("marathi/audios/a.mp3"), "new a");

    ScratchDatabase database;
    content_archive::StagedFilesMove move(staging, content, dir.filePath(QStringLiteral("Korumbela-Data(MR).zip")));
    EXPECT_EQ(move.moveIn(database), std::nullopt);
    move.keep();
    EXPECT_EQ(readFile(content + QStringLiteral("marathi/old.mp3")), "old");
    EXPECT_EQ(readFile(content + QStringLiteral("marathi/sub_tasks/st1.mp3")), "new st1");
    EXPECT_EQ(readFile(content + QStringLiteral("marathi/audios/a.mp3")), "new a");
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// Lays out a content folder and a staging folder for one move. Its members are public because the
// cases' lambdas reach them through a StagedFilesMoveTest reference, which protected access would
// not allow from a test's derived class.
class StagedFilesMoveTest : public ::testing::Test {
public:
    ScratchDatabase database;
    // The order of the members counts: the paths below are initialized from this folder, and
    // staging from content, in the order of declaration.
    QTemporaryDir dir;
    const QString content = dir.filePath(QStringLiteral("Korumbela-Data(MR)"));
    const QString staging = content_archive::stagingFolderOf(content);
    const QString archive = dir.filePath(QStringLiteral("Korumbela-Data(MR).zip"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));

    // Covers the three fates of a file: old.mp3 exists only in the content and must stay, a.mp3 is
    // only staged and must be added, and st1.mp3 and w1.mp3 are in both and must be replaced. The
    // file in "elsewhere" is what a link can point at, so that a write through the link would
    // show.
    void SetUp() override
    {
        writeFile(content + QStringLiteral("/marathi/old.mp3"), "old");
        writeFile(content + QStringLiteral("/marathi/sub_tasks/st1.mp3"), "old st1");
        writeFile(content + QStringLiteral("/marathi/words/w1.mp3"), "old w1");
        writeFile(elsewhere + QStringLiteral("/st1.mp3"), "not ours");
        writeFile(staging + QStringLiteral("/marathi/audios/a.mp3"), "new a");
        writeFile(staging + QStringLiteral("/marathi/sub_tasks/st1.mp3"), "new st1");
        writeFile(staging + QStringLiteral("/marathi/words/w1.mp3"), "new w1");
    }

    // Takes in the content, the staging folder, whatever is set aside or recorded beside them, and
    // "elsewhere". Links are listed as links, not followed.
    QStringList everything() const { return content_test::folderSnapshot(dir.path()); }
};

// A refusal has to come before the first rename, otherwise the content would be left half old and
// half new. check() reports the obstacle, and moveIn() must give the same answer and leave the
// disk as it was.
TEST_F(StagedFilesMoveTest, EveryTargetIsCheckedBeforeTheFirstMove)
{
    struct Case {
        const char* name;
        std::function<void(StagedFilesMoveTest&)> arrange;
        const char* refusal;
    };
    const Case cases[] = {
        {"a folder where a file is staged, after files that could move",
            [](StagedFilesMoveTest& t) {
                // The file has to go first: writeFile() then makes a folder of the same name to
                // hold inside.mp3.
                QFile::remove(t.content + QStringLiteral("/marathi/words/w1.mp3"));
                writeFile(t.content + QStringLiteral("/marathi/words/w1.mp3/inside.mp3"), "kept");
            },
            "is a folder where the new content has a file"},
        {"a file where a folder is staged",
            [](StagedFilesMoveTest& t) { writeFile(t.content + QStringLiteral("/marathi/audios"), "a file"); },
            "is a file where the new content has a folder"},
        {"a link to a folder on the way",
            [](StagedFilesMoveTest& t) {
                QDir(t.content + QStringLiteral("/marathi/sub_tasks")).removeRecursively();
                ASSERT_TRUE(QFile::link(t.elsewhere, t.content + QStringLiteral("/marathi/sub_tasks")));
            },
            "is a symbolic link"},
        {"a link where a file is staged",
            [](StagedFilesMoveTest& t) {
                QFile::remove(t.content + QStringLiteral("/marathi/words/w1.mp3"));
                ASSERT_TRUE(QFile::link(t.elsewhere + QStringLiteral("/st1.mp3"), t.content + QStringLiteral("/marathi/words/w1.mp3")));
            },
            "is a symbolic link"},
        {"the content folder is a link",
            [](StagedFilesMoveTest& t) {
                QDir(t.content).removeRecursively();
                ASSERT_TRUE(QFile::link(t.elsewhere, t.content));
            },
            "is a symbolic link or not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the same files. The temporary folder is deleted and made again
        // under the same path, because the fixture's path members were worked out once and still
        // point there. SetUp() then fills it anew, also for the first case, where the framework
        // has already run it.
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        SetUp();
        c.arrange(*this);
        // Taken after the obstacle is in place, so that the last comparison sees only what the
        // move itself did.
        const QStringList before = everything();

        content_archive::StagedFilesMove move(staging, content, archive);
        const auto checked = move.check();
        ASSERT_TRUE(checked.has_value());
        EXPECT_TRUE(checked->contains(QLatin1String(c.refusal))) << checked->toStdString();
        // Compares the whole optional with the result of check(), so a moveIn() that succeeded or
        // gave another reason would fail here.
        EXPECT_EQ(move.moveIn(database), checked);
        EXPECT_EQ(everything(), before) << "nothing moved, nothing written through a link";
    }
}

// Runs three moves one after the other on the same folder: one undone by a call, one undone by its
// destructor, one kept. Undoing does not bring the staged files back, so the later rounds have to
// stage theirs again.
TEST_F(StagedFilesMoveTest, UndoPutsTheOldContentBackAndKeepDropsIt)
{
    const QStringList before = everything();
    {
        content_archive::StagedFilesMove move(staging, content, archive);
        ASSERT_EQ(move.moveIn(database), std::nullopt);
        EXPECT_EQ(readFile(content + QStringLiteral("/marathi/sub_tasks/st1.mp3")), "new st1");
        EXPECT_EQ(readFile(content + QStringLiteral("/marathi/audios/a.mp3")), "new a");
        EXPECT_EQ(readFile(content + QStringLiteral(".previous/marathi/sub_tasks/st1.mp3")), "old st1") << "set aside, not lost";
        EXPECT_EQ(move.undo(), std::nullopt);
        QStringList expected = before;
        // What was staged and moved in is gone; everything else is as it was.
        expected.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Korumbela-Data(MR).incoming/")); });
        EXPECT_EQ(everything(), expected);
    }

    // Dropped without keep or undo: undone.
    writeFile(staging + QStringLiteral("/marathi/sub_tasks/st1.mp3"), "new st1");
    const QStringList again = everything();
    {
        // The inner block is the point of this round: the move is destroyed at its end, with
        // neither keep() nor undo() called, and the old content must be back by the next line.
        content_archive::StagedFilesMove move(staging, content, archive);
        ASSERT_EQ(move.moveIn(database), std::nullopt);
    }
    QStringList expected = again;
    expected.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Korumbela-Data(MR).incoming/")); });
    EXPECT_EQ(everything(), expected);

    // Kept: the new files stay, the old ones and the staging folder are gone.
    writeFile(staging + QStringLiteral("/marathi/sub_tasks/st1.mp3"), "new st1");
    writeFile(staging + QStringLiteral("/marathi/audios/a.mp3"), "new a");
    content_archive::StagedFilesMove move(staging, content, archive);
    ASSERT_EQ(move.moveIn(database), std::nullopt);
    move.keep();
    // Only st1.mp3 and a.mp3 were staged again for this round, so w1.mp3 is still the old one: a
    // kept move replaces what was staged and touches nothing else.
    EXPECT_EQ(content_test::folderSnapshot(content),
        (QStringList {"marathi/", "marathi/audios/", "marathi/audios/a.mp3 = new a", "marathi/old.mp3 = old", "marathi/sub_tasks/",
            "marathi/sub_tasks/st1.mp3 = new st1", "marathi/words/", "marathi/words/w1.mp3 = old w1"}));
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_FALSE(QFileInfo::exists(content + QStringLiteral(".previous")));
    EXPECT_EQ(move.undo(), std::nullopt);
    EXPECT_EQ(readFile(content + QStringLiteral("/marathi/sub_tasks/st1.mp3")), "new st1") << "nothing to undo once kept";
}

// On a first import there is no old content to put back, so undo() must also remove the content
// folder that moveIn() made, and not leave an empty one.
TEST_F(StagedFilesMoveTest, AFirstMoveMakesTheContentFolderAndUndoRemovesIt)
{
    QDir(content).removeRecursively();
    const QStringList before = everything();
    content_archive::StagedFilesMove move(staging, content, archive);
    ASSERT_EQ(move.moveIn(database), std::nullopt);
    EXPECT_EQ(readFile(content + QStringLiteral("/marathi/words/w1.mp3")), "new w1");
    EXPECT_EQ(move.undo(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(content));
    // The slash in the filter limits it to the content folder and what lies in it; names such as
    // "Korumbela-Data(MR).zip" do not match.
    EXPECT_EQ(everything().filter(QStringLiteral("Korumbela-Data(MR)/")), QStringList());
    EXPECT_EQ(everything().filter(QStringLiteral("elsewhere")), before.filter(QStringLiteral("elsewhere")));
}

// What the start finds beside a content folder besides a record it can go by (those are the
// kill-and-restart tests'): it never guesses with a recording the learner may need.
TEST(ContentFoldersAtTheStart, LeftoversWithoutARecordToGoByArePutBackOrLeft)
{
    struct Case {
        const char* name;
        // Leaves what a run left in the content folder's parent.
        std::function<void(const QString& beside)> arrange;
        // When false, the test puts a folder where the database file belongs, so that the database
        // cannot be opened.
        bool databaseReadable;
        // The content folder afterwards, and what is left beside it.
        QStringList content;
        QStringList leftBeside;
        // The record could not be understood: it is moved aside and the start tells of it.
        bool recordSetAside = false;
    };
    // The outcome of putting back: the recording set aside replaces the new one of the same name,
    // and old.mp3, which was never set aside, stays.
    const QStringList putBack {"marathi/", "marathi/old.mp3 = old", "marathi/st1.mp3 = old st1"};
    // Without a usable record, what was set aside goes back over the new file. In the climbing
    // record the entry says that its file did not exist before, so undoing it would mean deleting
    // outside.mp3; that file must survive and the whole record is rejected. In the last case the
    // record is well formed but the database cannot be asked, so both copies of st1.mp3 and the
    // record stay as they are.
    const Case cases[] = {
        {"set aside without a record",
            [](const QString& beside) { writeFile(beside + QStringLiteral("/Korumbela-Data(MR).previous/marathi/st1.mp3"), "old st1"); },
            true, putBack, {}},
        {"a record that climbs out of the content folder",
            [](const QString& beside) {
                writeFile(beside + QStringLiteral("/Korumbela-Data(MR).moving"),
                    R"({"mark":5,"made_content_folder":false,"entries":[{"path":"../outside.mp3","folder":false,"existed":false}]})");
                writeFile(beside + QStringLiteral("/outside.mp3"), "not the content's");
                writeFile(beside + QStringLiteral("/Korumbela-Data(MR).previous/marathi/st1.mp3"), "old st1");
            },
            true, putBack, {"outside.mp3 = not the content's"}, true},
        {"a record the database cannot answer for",
            [](const QString& beside) {
                writeFile(beside + QStringLiteral("/Korumbela-Data(MR).moving"),
                    R"({"mark":5,"made_content_folder":false,"entries":[{"path":"marathi/st1.mp3","folder":false,"existed":true}]})");
                writeFile(beside + QStringLiteral("/Korumbela-Data(MR).previous/marathi/st1.mp3"), "old st1");
            },
            false, {"marathi/", "marathi/old.mp3 = old", "marathi/st1.mp3 = new st1"},
            {"Korumbela-Data(MR).moving = {\"mark\":5,\"made_content_folder\":false,\"entries\":[{\"path\":\"marathi/st1.mp3\","
             "\"folder\":false,\"existed\":true}]}",
                "Korumbela-Data(MR).previous/", "Korumbela-Data(MR).previous/marathi/",
                "Korumbela-Data(MR).previous/marathi/st1.mp3 = old st1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        const QString support = fake.platform.folders->applicationSupport();
        const QString content = MediaContentPaths::of(support, QStringLiteral("MR"))->extractedDataPath;
        // cleanPath() takes off the closing slash. Without that, path() would give the content
        // folder itself and not its parent.
        const QString beside = QFileInfo(QDir::cleanPath(content)).path();
        writeFile(content + QStringLiteral("marathi/old.mp3"), "old");
        writeFile(content + QStringLiteral("marathi/st1.mp3"), "new st1");
        c.arrange(beside);
        // What a run cut off while unpacking or staging leaves, whatever else it left.
        writeFile(beside + QStringLiteral("/Korumbela-Data(MR).incoming/marathi/st1.mp3"), "staged");
        // None of the cases lists these two folders in leftBeside: half-staged and half-unpacked
        // files are to be dropped even when the move itself is left alone.
        writeFile(beside + QStringLiteral("/.Korumbela-Data(MR).incoming.unpacking-AbC123/entry"), "half");
        if (!c.databaseReadable) {
            ASSERT_TRUE(QDir().mkpath(QDir(support).filePath(HomeRemoteDatasource::kDatabaseFileName)));
        }

        // Made before the settling, so that the line the last case looks for is captured.
        LogCapture log;
        HomeRemoteDatasource database;
        const QStringList setAside = content_archive::settleContentFolders(support, database);
        EXPECT_EQ(content_test::folderSnapshot(content), c.content);
        QStringList left = content_test::folderSnapshot(beside);
        left.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Korumbela-Data(MR)/")); });
        const QString record = beside + QStringLiteral("/Korumbela-Data(MR).moving");
        // The part of the name after "damaged-" is not known beforehand, so the entry is counted
        // and taken out here, and the rest can then be compared exactly.
        EXPECT_EQ(left.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Korumbela-Data(MR).moving.damaged-")); }),
            c.recordSetAside ? 1 : 0);
        // The returned list holds the path where the record was, not the name it was moved to.
        EXPECT_EQ(setAside, c.recordSetAside ? QStringList {record} : QStringList {});
        EXPECT_EQ(left, c.leftBeside);
        if (!c.databaseReadable) {
            EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("An unfinished move of recordings is left as it is: ")));
        }
    }
}

class DamagedMoveRecord : public ::testing::TestWithParam<DamagedForm> {};

// A record of a move that cannot be read, or anything else in its place, is moved aside without
// waiting on it, and the move is settled as one without a record: what was set aside goes back.
TEST_P(DamagedMoveRecord, IsMovedAsideAndTheRecordingsSetAsideGoBack)
{
    FakePlatform fake;
    const QString support = fake.platform.folders->applicationSupport();
    const QString content = MediaContentPaths::of(support, QStringLiteral("MR"))->extractedDataPath;
    const QString beside = QFileInfo(QDir::cleanPath(content)).path();
    writeFile(content + QStringLiteral("marathi/old.mp3"), "old");
    writeFile(content + QStringLiteral("marathi/st1.mp3"), "new st1");
    writeFile(beside + QStringLiteral("/Korumbela-Data(MR).previous/marathi/st1.mp3"), "old st1");
    const QString record = beside + QStringLiteral("/Korumbela-Data(MR).moving");
    ASSERT_TRUE(GetParam().make(record));

    LogCapture log;
    HomeRemoteDatasource database;
    // Opening a FIFO for reading blocks until someone opens it for writing, so a start that simply
    // opened the record could hang the test. The watchdog is set up on both paths before the call,
    // and finish() then tells whether the start had to be freed.
    FifoWatchdog watchdog({record, record + QStringLiteral(".target")});
    const QStringList setAside = content_archive::settleContentFolders(support, database);
    ASSERT_TRUE(watchdog.finish()) << "the start waited on the FIFO";

    EXPECT_EQ(setAside, QStringList {record});
    const QStringList aside = entriesStartingWith(beside, QStringLiteral("Korumbela-Data(MR).moving.damaged-"));
    ASSERT_EQ(aside.size(), 1);
    // The entry set aside must still be of the form that was made: it is moved as it is, not
    // replaced by a copy of what could be read.
    EXPECT_TRUE(isForm(beside + u'/' + aside.first(), GetParam()));
    EXPECT_EQ(content_test::folderSnapshot(content),
        (QStringList {"marathi/", "marathi/old.mp3 = old", "marathi/st1.mp3 = old st1"}));
    EXPECT_FALSE(QFileInfo::exists(beside + QStringLiteral("/Korumbela-Data(MR).previous")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The record of an unfinished move cannot be read")));
    // The record is no longer in its place after the first run, so a second start finds nothing to
    // report.
    EXPECT_TRUE(content_archive::settleContentFolders(support, database).isEmpty()) << "told of once";
}

// The text given to the forms is a record cut off inside a path, so it is not valid JSON. Each
// form's name becomes part of the test's name, and GoogleTest accepts only letters, digits and
// underscores there and wants the names to be unique.
INSTANTIATE_TEST_SUITE_P(Forms, DamagedMoveRecord,
    ::testing::ValuesIn(damagedForms(R"({"mark":5,"made_content_folder":false,"entries":[{"path":"marathi/st)")),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
