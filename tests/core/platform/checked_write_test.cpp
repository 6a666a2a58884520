// The one write of the program's own files: the new content whole under the file's name, or the
// old file exactly as it was, and why; never an empty or cut file, never a scratch file left.

#include "core/platform/checked_write.h"

#include "support/faulty_disk.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using Cause = WriteOutcome::Cause;
using Fault = FaultyDisk::FileFault;

QByteArray contentOf(const QString& path)
{
    // The marker tells a missing file from an empty one, which gives an empty array. A file that
    // exists but cannot be opened gives the marker too.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

QStringList entriesOf(const QString& folder)
{
    // Hidden entries are listed because scratch names begin with a dot; without that flag a
    // leftover would go unnoticed. Sorting by name lets the result be compared with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Counts what the notice would hear while it lives.
class HeardRefusals {
public:
    // setListener hands back the listener it replaces, and the destructor sets that one again. The
    // lambda holds this, so it must not stay installed after the object has gone.
    HeardRefusals()
        : previous_(WriteRefusals::setListener([this](WriteRefusals::Kind kind) { heard_.append(kind); }))
    {
    }
    ~HeardRefusals() { WriteRefusals::setListener(previous_); }
    const QList<WriteRefusals::Kind>& heard() const { return heard_; }

private:
    // Declared before previous_, whose initializer installs the listener, so the list exists
    // before anything can be appended to it.
    QList<WriteRefusals::Kind> heard_;
    WriteRefusals::Listener previous_;
};

class CheckedWriteTest : public ::testing::Test {
protected:
    QString fileIn(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void put(const QString& name, const QByteArray& bytes)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The file is closed
        // when the QFile goes out of scope, so the bytes are in place on return.
        QFile file(fileIn(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
    FaultyDisk disk;
    LogCapture log;
};

TEST_F(CheckedWriteTest, EveryWayTheDiskRefusesLeavesTheOldFileAndSaysWhy)
{
    // One row is one replace call: the fault set on the disk, whether the write is synced, and the
    // cause expected. The same fullAtSync fault appears with both values of synced, and only the
    // synced write meets it.
    struct Case {
        const char* name;
        std::optional<Fault> fault;
        bool synced;
        // Nothing when the new content is to be whole.
        std::optional<Cause> refusal;
    };
    const Case cases[] = {
        {"a disk with room", std::nullopt, true, std::nullopt},
        {"full at the write", Fault::fullAtWrite, true, Cause::diskFull},
        {"full at the wait for the disk", Fault::fullAtSync, true, Cause::diskFull},
        {"full, said at the close", Fault::fullAtClose, true, Cause::diskFull},
        {"a short file where every write said it took all", Fault::shortFile, true, Cause::diskFull},
        {"a read-only file", Fault::readOnlyFile, true, Cause::readOnlyFile},
        {"a read-only folder", Fault::readOnlyFolder, true, Cause::readOnlyFolder},
        {"a rename refused", Fault::renameRefused, true, Cause::renameRefused},
        // Not synced: nothing waits for the disk, which then finds nothing wrong.
        {"full at a wait an unsynced write never makes", Fault::fullAtSync, false, std::nullopt},
        {"full at the write of an unsynced file", Fault::fullAtWrite, false, Cause::diskFull},
    };
    const QByteArray old = "the old content, whole";
    // 100007 bytes, far longer than the old content and with an ending of its own, so a file cut
    // short cannot compare equal.
    const QByteArray fresh = QByteArray(100000, 'n') + "the end";
    // With no file before the write, a refusal must leave nothing at all under the name, not even
    // an empty file.
    for (const bool existed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (existed ? ", over a file" : ", a new file"));
            // Lifts the fault of the case before. The second round opens with "a disk with room",
            // which sets none itself and would otherwise inherit the last fault of the first
            // round.
            disk.mendFiles();
            const QString target = fileIn(QStringLiteral("file.json"));
            QFile::remove(target);
            if (existed)
                put(QStringLiteral("file.json"), old);
            if (c.fault)
                disk.refuseFiles(dir.path(), *c.fault);
            // A file that is not there cannot be read-only.
            const Cause expected = c.refusal == Cause::readOnlyFile && !existed ? Cause::none : c.refusal.value_or(Cause::none);
            // Taken from expected and not from c.refusal: for "a read-only file" with no file
            // there, the refusal turns into a success and the new content must appear.
            const bool refusal = expected != Cause::none;
            // The count runs on from case to case, so the checks below compare the difference and
            // not the total.
            const int fullBefore = WriteRefusals::count(WriteRefusals::Kind::diskFull);
            // Made anew for each case, after the file is set up, so it hears this one replace
            // alone.
            const HeardRefusals notice;

            const WriteOutcome written = CheckedFileWrite::replace(target, fresh, c.synced ? CheckedFileWrite::Options() : CheckedFileWrite::Options().unsynced());

            EXPECT_EQ(written.cause, expected) << written.error.toStdString();
            EXPECT_EQ(written.newComplete(), !refusal);
            EXPECT_EQ(contentOf(target), refusal ? (existed ? old : QByteArray("<absent>")) : fresh);
            // The folder is empty in one situation only: a refused write where no file stood
            // before.
            EXPECT_EQ(entriesOf(dir.path()), (existed || !refusal ? QStringList {QStringLiteral("file.json")} : QStringList {}))
                << "no scratch file left";
            if (refusal) {
                EXPECT_TRUE(written.error.contains(target)) << written.error.toStdString();
                // Exactly one notice for one refused write; a second one for the same failure
                // would break the equality.
                EXPECT_EQ(notice.heard(), QList {WriteRefusals::kindOf(expected)});
                EXPECT_EQ(WriteRefusals::count(WriteRefusals::Kind::diskFull) - fullBefore, expected == Cause::diskFull ? 1 : 0);
            } else {
                EXPECT_TRUE(written.error.isEmpty());
                EXPECT_TRUE(notice.heard().isEmpty());
            }
        }
    }
}

TEST_F(CheckedWriteTest, WrittenInPartsTheFileTakesItsContentOnlyAtTheCommit)
{
    put(QStringLiteral("archive.zip"), "old archive");
    const QString target = fileIn(QStringLiteral("archive.zip"));
    {
        // With toldByItsCaller the listener stays silent and the caller reports the refusal from
        // the outcome, as the last check of this test shows.
        CheckedFileWrite file(target, CheckedFileWrite::Options().toldByItsCaller());
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("part one, "));
        ASSERT_TRUE(file.write("part two"));
        EXPECT_EQ(contentOf(target), "old archive") << "not before the commit";
        // Ten bytes of "part one, " and eight of "part two", counted before the commit.
        EXPECT_EQ(file.written(), 18);
        EXPECT_TRUE(file.commit().newComplete());
    }
    EXPECT_EQ(contentOf(target), "part one, part two");

    const HeardRefusals notice;
    {
        // Default options on purpose: this write could reach the listener, so the silence checked
        // at the end shows that a cancelled write counts as no refusal.
        CheckedFileWrite cancelled(target);
        ASSERT_TRUE(cancelled.open());
        ASSERT_TRUE(cancelled.write("never"));
        // Gone without a commit, as a download stopped halfway.
    }
    disk.refuseFiles(dir.path(), Fault::fullAtWrite);
    CheckedFileWrite refused(target, CheckedFileWrite::Options().toldByItsCaller());
    // Opening still succeeds, because the fault strikes only at the write.
    ASSERT_TRUE(refused.open());
    EXPECT_FALSE(refused.write(QByteArray(5000, 'x')));
    EXPECT_FALSE(refused.write("more")) << "a refused write takes nothing more";
    // The commit after a refused write reports the cause of that write and leaves the target
    // alone.
    EXPECT_EQ(refused.commit().cause, Cause::diskFull);
    EXPECT_EQ(contentOf(target), "part one, part two");
    // The refused writer is still in scope, so its scratch file must be gone once commit returns,
    // without waiting for the destructor.
    EXPECT_EQ(entriesOf(dir.path()), QStringList {QStringLiteral("archive.zip")});
    EXPECT_TRUE(notice.heard().isEmpty()) << "told by its caller, and a cancelled write is no refusal";
}

// The real file layer with a learner's rights: the system itself refuses.
TEST_F(CheckedWriteTest, AFileOrFolderWithoutWritePermissionRefusesALearner)
{
    // A folder inside the temporary one, so its permissions can be changed without touching the
    // fixture's own folder.
    const QString folder = fileIn(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/preferences.ini");
    QFile::remove(target);
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkept=1\n");
    }
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    struct Case {
        const char* name;
        QString path; // made read-only
        QFile::Permissions permissions;
        Cause cause;
    };
    // The folder keeps its execute bits, since without them the names inside could not be reached
    // at all and the case would test more than a missing write permission.
    const Case cases[] = {
        {"the file", target, readOnly, Cause::readOnlyFile},
        {"its folder", folder, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther, Cause::readOnlyFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFile::Permissions before = QFile::permissions(c.path);
        ASSERT_TRUE(QFile::setPermissions(c.path, c.permissions));
        WriteOutcome written;
        {
            // The guard covers the write alone. If it does not hold, the test stops: a process
            // with root's rights writes past permission bits, and the outcome would prove nothing.
            const WithoutOverridingFilePermissions learner;
            ASSERT_TRUE(learner.holds());
            written = CheckedFileWrite::replace(target, "[General]\nnew=2\n");
        }
        // Put back before the checks, so that a failed one cannot leave the path read-only for the
        // next case or for the removal of the temporary folder.
        ASSERT_TRUE(QFile::setPermissions(c.path, before));
        EXPECT_EQ(written.cause, c.cause) << written.error.toStdString();
        EXPECT_EQ(contentOf(target), "[General]\nkept=1\n");
        EXPECT_EQ(entriesOf(folder), QStringList {QStringLiteral("preferences.ini")});
    }
}

// The calls beside a write (a folder made, a file renamed into place, the wait for a whole file
// system) tell a refusal of the disk as a refused write, counted for whoever tells it; a failure
// that is no refusal of the disk (nothing to rename) is the caller's alone.
TEST_F(CheckedWriteTest, AFolderARenameOrASyncTheDiskRefusesIsCountedAsARefusedWrite)
{
    using Kind = WriteRefusals::Kind;
    const QString folder = fileIn(QStringLiteral("content"));
    ASSERT_TRUE(QDir().mkpath(folder));
    put(QStringLiteral("staged.mp3"), "new");
    const auto toldByCaller = CheckedFileWrite::Options().toldByItsCaller();
    // Listens through the whole test: the counts below go up while the listener hears nothing, so
    // counting and telling are separate.
    HeardRefusals notice;
    struct Case {
        const char* name;
        std::function<WriteOutcome()> call;
        Cause cause;
        std::optional<Kind> counted;
    };
    // The last row names paths outside the read-only folder, so its renameRefused comes from the
    // absent source alone. That cause is then returned but not counted.
    const Case cases[] = {
        {"a folder in a read-only folder",
            [&] { return CheckedFileWrite::makeFolder(folder + QStringLiteral("/marathi/audios"), toldByCaller); }, Cause::readOnlyFolder,
            Kind::cannotWrite},
        {"a rename into a read-only folder",
            [&] { return CheckedFileWrite::renameInto(fileIn(QStringLiteral("staged.mp3")), folder + QStringLiteral("/a.mp3"), toldByCaller); },
            Cause::readOnlyFolder, Kind::cannotWrite},
        {"a rename of nothing",
            [&] { return CheckedFileWrite::renameInto(fileIn(QStringLiteral("absent.mp3")), fileIn(QStringLiteral("b.mp3")), toldByCaller); },
            Cause::renameRefused, std::nullopt},
    };
    const QFile::Permissions before = QFile::permissions(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int full = WriteRefusals::count(Kind::diskFull);
        const int other = WriteRefusals::count(Kind::cannotWrite);
        // Owner may read and search but not write. Set for each case, as the permissions are
        // restored after the call.
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        WriteOutcome outcome;
        {
            const WithoutOverridingFilePermissions learner;
            ASSERT_TRUE(learner.holds());
            outcome = c.call();
        }
        ASSERT_TRUE(QFile::setPermissions(folder, before));
        EXPECT_EQ(outcome.cause, c.cause) << outcome.error.toStdString();
        // An empty counted compares unequal to cannotWrite, so the rename of nothing expects a
        // difference of 0.
        EXPECT_EQ(WriteRefusals::count(Kind::cannotWrite) - other, c.counted == Kind::cannotWrite ? 1 : 0);
        EXPECT_EQ(WriteRefusals::count(Kind::diskFull), full);
    }
    // makeFolder was asked for two levels, marathi and audios; neither may be left behind, nor the
    // a.mp3 of the refused rename.
    EXPECT_EQ(entriesOf(folder), QStringList {});
    // A refused rename must leave its source in place, so that the caller still has the content.
    EXPECT_EQ(contentOf(fileIn(QStringLiteral("staged.mp3"))), "new");

    // The wait for the disk finds no room: counted as a full disk.
    disk.refuseFiles(folder, Fault::fullAtSync);
    const int full = WriteRefusals::count(Kind::diskFull);
    EXPECT_EQ(CheckedFileWrite::syncFileSystemOf(folder, toldByCaller).cause, Cause::diskFull);
    EXPECT_EQ(WriteRefusals::count(Kind::diskFull), full + 1);
    // The same call on the mended disk succeeds, so the refusal above came from the fault and not
    // from the folder.
    disk.mendFiles();
    EXPECT_TRUE(CheckedFileWrite::syncFileSystemOf(folder, toldByCaller).newComplete());
    EXPECT_TRUE(notice.heard().isEmpty()) << "told by the caller";
}

TEST_F(CheckedWriteTest, TheNewFileKeepsTheOldOnesPermissionsAndALinkKeepsLeadingToIt)
{
    put(QStringLiteral("real.json"), "old");
    const QString real = fileIn(QStringLiteral("real.json"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(real, fileIn(QStringLiteral("link.json"))));

    // Written through the link's name. A plain rename onto that name would put a regular file in
    // place of the link and leave real.json old.
    ASSERT_TRUE(CheckedFileWrite::replace(fileIn(QStringLiteral("link.json")), "new").newComplete());

    EXPECT_TRUE(QFileInfo(fileIn(QStringLiteral("link.json"))).isSymLink());
    EXPECT_EQ(contentOf(real), "new");
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // The mask leaves out the ReadUser and WriteUser flags, which Qt may add for the current user
    // and which would spoil a plain comparison. Within it, a bit for group or others fails the
    // check.
    EXPECT_EQ(QFile::permissions(real) & (others | QFile::ReadOwner | QFile::WriteOwner), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(CheckedWriteTest, TheStartRemovesScratchFilesOfCutOffWritesAndNothingElse)
{
    // The shape that is swept: a leading dot, the file's name, ".writing-" and six letters or
    // digits.
    const QStringList scratch {QStringLiteral(".pending_progress_7.json.writing-a1B2c3"),
        QStringLiteral(".preferences.ini.writing-ZZZZZZ")}; // sorted
    // Near misses that must stay: "notes.writing-abcdef" lacks the leading dot, and
    // ".x.writing-abc" has three characters at its end instead of six.
    const QStringList kept {QStringLiteral("pending_progress_7.json"), QStringLiteral(".hidden"),
        QStringLiteral("notes.writing-abcdef"), QStringLiteral(".x.writing-abc"), QStringLiteral("preferences.ini")};
    for (const QString& name : scratch + kept)
        put(name, "x");

    QStringList removed = CheckedFileWrite::sweepScratchFiles(dir.path());
    // The order in which the sweep reports its files is not part of the check.
    removed.sort();
    EXPECT_EQ(removed, scratch);
    QStringList left = kept;
    // Sorted to match entriesOf, which lists by name.
    left.sort();
    EXPECT_EQ(entriesOf(dir.path()), left);
}

} // namespace
