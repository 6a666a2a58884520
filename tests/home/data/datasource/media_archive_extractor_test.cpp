/*
 * Checks how a media zip is unpacked into a target folder, by building small archives with QuaZip
 * inside a temporary directory and comparing the resulting tree, file contents and log lines. Each
 * fixture test writes its archive, runs the extractor on it and then lists the disk, so a result
 * covers what must be absent as well as what must be present. The archive path and the target are
 * shared through the fixture, and rewriting the archive replaces the previous one. The last test
 * needs no disk and checks the entry name rule alone.
 */
#include "home/data/datasource/media_archive_extractor.h"

#include "core/platform/stop_request.h"
#include "home/data/content_test_support.h"

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace content_test;

// Describes one archive entry. For a symlink, `bytes` holds the path the link points to. The same
// type also lists files expected on disk, where empty `bytes` stands for a folder.
struct Entry {
    QString name;
    QByteArray bytes;
    bool symlink = false;
};

// Builds an archive with QuaZip, entry names exactly as given.
void writeArchive(const QString& path, const QList<Entry>& entries)
{
    // A failed ASSERT in this helper returns from the helper only, so the calling test carries on
    // with whatever archive is on disk.
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const Entry& entry : entries) {
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of a zip entry's external attributes carry the Unix mode; octal
        // 0120777 is the symlink type with permissions 0777.
        if (entry.symlink)
            info.externalAttr = quint32(0120777) << 16;
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, info));
        file.write(entry.bytes);
        file.close();
    }
    // Closing writes the zip's central directory, so the error code is meaningful only after this
    // call, and the entry must already be closed.
    zip.close();
    ASSERT_EQ(zip.getZipError(), 0);
}

// A file that can't be opened yields "<missing>" rather than empty bytes, so a comparison tells an
// absent file from an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file and folder below `root`, relative, sorted.
QStringList treeOf(const QString& root)
{
    QStringList paths;
    // Hidden entries are included so that dot-named work folders show up, and System so that
    // broken links do. Links are listed but not descended into, because FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    // Directory order is unspecified, so the result is sorted by character code; expected lists
    // must be written in that order, for instance a leading "." before "K".
    paths.sort();
    return paths;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty temporary
// directory, removed again when the fixture is destroyed.
class MediaArchiveExtractorTest : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are initialised from it, and members are
    // initialised in declaration order.
    QTemporaryDir dir;
    QString archive = dir.filePath(QStringLiteral("archives/Korumbela-Data(MR).zip"));
    // The target lies two levels down, so that anything escaping it lands in a folder we watch.
    QString outside = dir.filePath(QStringLiteral("work"));
    QString target = dir.filePath(QStringLiteral("work/content/Korumbela-Data(MR)"));

    // Creates the parent folders but not the target, so tests that don't make it themselves also
    // show that unpacking creates it.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("archives"))));
        ASSERT_TRUE(QDir().mkpath(outside));
    }
};

TEST_F(MediaArchiveExtractorTest, UnpacksFoldersAndFilesOverAnExistingFolder)
{
    writeArchive(archive,
        {
            {QStringLiteral("marathi/"), {}},
            {QStringLiteral("marathi/characters/audios/translated/f.mp3"), QByteArray(5000, 'f')},
            {QStringLiteral("marathi/./messages/audios/instructions/vg.mp3"), "very good"},
            {QStringLiteral("start.mp3"), "new tune"},
        });
    ASSERT_TRUE(QDir().mkpath(target));
    QFile old(target + QStringLiteral("/start.mp3"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than its replacement (23 bytes against 8), so overwriting without truncating would
    // leave a tail of the old text and fail the content check.
    old.write("old tune that is longer");
    old.close();
    QFile kept(target + QStringLiteral("/kept.mp3"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    LogLines log;
    // The trailing slash is deliberate input: the path is expected in the log exactly as passed,
    // slash included.
    EXPECT_TRUE(MediaArchiveExtractor().extract(archive, target + u'/'));

    EXPECT_EQ(contentOf(target + QStringLiteral("/marathi/characters/audios/translated/f.mp3")), QByteArray(5000, 'f'));
    EXPECT_EQ(contentOf(target + QStringLiteral("/marathi/messages/audios/instructions/vg.mp3")), "very good");
    EXPECT_EQ(contentOf(target + QStringLiteral("/start.mp3")), "new tune");
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/kept.mp3")));
    // Looks through the whole tree for names containing ".part", since a leftover could sit in a
    // subfolder.
    EXPECT_FALSE(treeOf(target).join(u' ').contains(QStringLiteral(".part")));
    EXPECT_EQ(log.lines().mid(0, 3),
        (QStringList {QStringLiteral("\nzipFilePath - ") + archive, QStringLiteral("\nextractedDataPath - ") + target + u'/',
            QStringLiteral("\nisPasswordApplicable - false")}));
}

TEST_F(MediaArchiveExtractorTest, WritesNothingOutsideTheFolderFromAHostileArchive)
{
    writeArchive(archive,
        {
            {QStringLiteral("/abs.txt"), "absolute"},
            {QStringLiteral("../escape.txt"), "up"},
            {QStringLiteral("a/../../escape2.txt"), "up twice"},
            {QStringLiteral("..\\win.txt"), "backslash"},
            {QStringLiteral("a\\b.txt"), "backslash inside"},
            {QStringLiteral("C:/drive.txt"), "drive"},
            {QStringLiteral("c:drive2.txt"), "drive relative"},
            {QStringLiteral("link"), "..", true},
            {QStringLiteral("uplink"), "../../../", true},
            {QStringLiteral("link/through.txt"), "through the link"},
            {QStringLiteral("good.txt"), "good"},
        });
    LogLines log;
    // Refused entries are skipped and do not make the unpacking fail, so the result is still true.
    EXPECT_TRUE(MediaArchiveExtractor().extract(archive, target));

    // Of the eleven entries only two are written. Because the symlink entry "link" is skipped,
    // "link/through.txt" gets an ordinary folder named "link" inside the target.
    EXPECT_EQ(treeOf(outside), (QStringList {QStringLiteral("content"), QStringLiteral("content/Korumbela-Data(MR)"),
                                   QStringLiteral("content/Korumbela-Data(MR)/good.txt"),
                                   QStringLiteral("content/Korumbela-Data(MR)/link"),
                                   QStringLiteral("content/Korumbela-Data(MR)/link/through.txt")}));
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/link")).isSymLink());
    EXPECT_EQ(treeOf(dir.path()).filter(QStringLiteral("escape")), QStringList());
    // A file of that name may already exist on the machine, so only one with this archive's
    // content counts as a failure.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/abs.txt")) && contentOf(QStringLiteral("/abs.txt")) == "absolute");

    const QStringList skipped = log.lines().filter(QStringLiteral("Skipped archive entry"));
    EXPECT_EQ(skipped.size(), 9) << skipped.join(u'\n').toStdString();
    // The quotes around each name keep "link" from also matching the line for "uplink". With nine
    // lines in total and one per name, nothing else can have been skipped.
    for (const char* name : {"/abs.txt", "../escape.txt", "a/../../escape2.txt", "..\\win.txt", "a\\b.txt", "C:/drive.txt",
             "c:drive2.txt", "link", "uplink"})
        EXPECT_EQ(skipped.filter(QStringLiteral("\"") + QLatin1String(name) + QStringLiteral("\"")).size(), 1) << name;
}

TEST_F(MediaArchiveExtractorTest, DoesNotFollowALinkAlreadyInTheFolder)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(target));
    // Here the link is on disk before unpacking starts, so checking entry names alone would not
    // catch it. Unlike a refused entry name, this makes the whole call return false.
    ASSERT_TRUE(QFile::link(elsewhere, target + QStringLiteral("/marathi")));
    writeArchive(archive, {{QStringLiteral("marathi/sub/f.mp3"), "f"}, {QStringLiteral("marathi/g.mp3"), "g"}});

    EXPECT_FALSE(MediaArchiveExtractor().extract(archive, target));
    EXPECT_EQ(treeOf(elsewhere), QStringList());
}

TEST_F(MediaArchiveExtractorTest, AnEntryNamedLikeAnUnfinishedCopyIsARecordingOfItsOwn)
{
    struct Case {
        const char* name;
        QList<Entry> entries;
        // Files in the target before the unpacking.
        QList<Entry> before;
        // Lists the complete target tree in sorted order, folders included, because the names are
        // compared directly with what `treeOf` returns.
        QList<Entry> after;
    };
    // If "x.mp3" were written through a temporary "x.mp3.part" beside it, it would clobber the
    // real recording of that name. Both entry orders are tried because the damage would differ:
    // one loses an entry already written, the other meets a file that arrives later.
    const Case cases[] = {
        {"x.part before x", {{QStringLiteral("x.mp3.part"), "the part"}, {QStringLiteral("x.mp3"), "the whole"}}, {},
            {{QStringLiteral("x.mp3"), "the whole"}, {QStringLiteral("x.mp3.part"), "the part"}}},
        {"x before x.part", {{QStringLiteral("x.mp3"), "the whole"}, {QStringLiteral("x.mp3.part"), "the part"}}, {},
            {{QStringLiteral("x.mp3"), "the whole"}, {QStringLiteral("x.mp3.part"), "the part"}}},
        {"in a folder", {{QStringLiteral("a/y.part"), "part"}, {QStringLiteral("a/y"), "whole"}}, {},
            {{QStringLiteral("a"), {}}, {QStringLiteral("a/y"), "whole"}, {QStringLiteral("a/y.part"), "part"}}},
        {"a file of that name already there", {{QStringLiteral("z.mp3"), "new"}}, {{QStringLiteral("z.mp3.part"), "kept"}},
            {{QStringLiteral("z.mp3"), "new"}, {QStringLiteral("z.mp3.part"), "kept"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's tree, target included, so that leftovers can't satisfy or
        // upset the next comparison.
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target));
        for (const Entry& file : c.before) {
            // The file closes when `f` goes out of scope at the end of each pass, so its bytes are
            // on disk before the unpacking starts.
            QFile f(target + u'/' + file.name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file.bytes);
        }
        writeArchive(archive, c.entries);
        ASSERT_TRUE(MediaArchiveExtractor().extract(archive, target));
        QStringList expected;
        for (const Entry& file : c.after) {
            expected << file.name;
            if (!file.bytes.isEmpty()) {
                EXPECT_EQ(contentOf(target + u'/' + file.name), file.bytes) << file.name.toStdString();
            }
        }
        EXPECT_EQ(treeOf(target), expected);
        EXPECT_EQ(QDir(outside + QStringLiteral("/content")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {QStringLiteral("Korumbela-Data(MR)")})
            << "the work folder beside the target is gone";
    }
}

// A run killed while it unpacked leaves its work folder beside the target; the next unpacking into
// that target sweeps it away, and leaves the work folders of other targets alone.
TEST_F(MediaArchiveExtractorTest, AWorkFolderLeftByAKilledRunIsSweptAway)
{
    const QString beside = dir.filePath(QStringLiteral("work/content"));
    // The work folder's name is a dot, the target's folder name, ".unpacking-" and a varying
    // suffix. The two folders here differ in the target part, which decides whether a folder is
    // swept.
    const QString stale = beside + QStringLiteral("/.Korumbela-Data(MR).unpacking-AbC123");
    const QString otherTarget = beside + QStringLiteral("/.Korumbela-Data(HI).unpacking-XyZ789");
    for (const QString& folder : {stale, otherTarget}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile entry(folder + QStringLiteral("/entry"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // Each folder holds a file, so sweeping has to remove contents too, not just an empty
        // directory.
        entry.write(QByteArray(70000, 'e'));
    }
    writeArchive(archive, {{QStringLiteral("start.mp3"), "tune"}});

    // With the trailing slash, the last path segment is empty, so the stale folder is matched only
    // if the target's name is worked out without it.
    EXPECT_TRUE(MediaArchiveExtractor().extract(archive, target + u'/'));
    EXPECT_EQ(treeOf(beside),
        (QStringList {QStringLiteral(".Korumbela-Data(HI).unpacking-XyZ789"), QStringLiteral(".Korumbela-Data(HI).unpacking-XyZ789/entry"),
            QStringLiteral("Korumbela-Data(MR)"), QStringLiteral("Korumbela-Data(MR)/start.mp3")}));
}

TEST_F(MediaArchiveExtractorTest, RefusesAnArchiveLargerThanTheLimit)
{
    // The limit applies to the running total, not to one entry: "a.mp3" brings it to 600 and
    // stays, then "b.mp3" would bring it to 1200, above 1000, and is dropped.
    writeArchive(archive, {{QStringLiteral("a.mp3"), QByteArray(600, 'a')}, {QStringLiteral("b.mp3"), QByteArray(600, 'b')}});
    LogLines log;
    EXPECT_FALSE(MediaArchiveExtractor(1000).extract(archive, target));
    EXPECT_EQ(treeOf(target), QStringList {QStringLiteral("a.mp3")}) << "no .part is left behind";
    EXPECT_EQ(log.lines().filter(QStringLiteral("Exception accur in extracting media The archive unpacks to more than 1000 bytes")).size(), 1);

    writeArchive(archive, {{QStringLiteral("big.mp3"), QByteArray(5000, 'x')}});
    EXPECT_FALSE(MediaArchiveExtractor(1000).extract(archive, target));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/big.mp3")));
    // The limit is inclusive: 5000 bytes unpack under a limit of 5000.
    EXPECT_TRUE(MediaArchiveExtractor(5000).extract(archive, target));
}

// An unpacking (a hundred megabytes and more) ends at its next block once stopped, as when the
// program closes: nothing half unpacked is left in the folder.
TEST_F(MediaArchiveExtractorTest, EndsAtItsNextBlockOnceStopped)
{
    writeArchive(archive, {{QStringLiteral("marathi/big.mp3"), QByteArray(4 << 20, 'b')}});
    LogLines log;
    StopRequest stop;
    // Stopping before the call makes the outcome repeatable without a second thread: the 4 MiB
    // entry is cut short, though its folder "marathi" has already been made.
    stop.request();
    EXPECT_FALSE(MediaArchiveExtractor().extract(archive, target, &stop));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Exception accur in extracting media The unpacking was stopped")).size(), 1);
    EXPECT_EQ(treeOf(target), QStringList {QStringLiteral("marathi")}) << "no part of the recording";
    EXPECT_TRUE(MediaArchiveExtractor().extract(archive, target, nullptr)) << "the same archive unpacks unstopped";
}

TEST_F(MediaArchiveExtractorTest, ReportsAMissingOrDamagedArchive)
{
    LogLines log;
    EXPECT_FALSE(MediaArchiveExtractor().extract(dir.filePath(QStringLiteral("none.zip")), target));
    // Counted before the later failures in this test, which run while the same log is in use.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Exception accur in extracting media ")).size(), 1);

    QFile garbage(archive);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a zip archive at all");
    garbage.close();
    EXPECT_FALSE(MediaArchiveExtractor().extract(archive, target));

    // A stored (uncompressed) entry with one byte changed fails its CRC check.
    const QByteArray payload(4000, 'p');
    {
        QuaZip zip(archive);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile file(&zip);
        // Method 0 stores the bytes uncompressed, so the payload can be found literally in the
        // archive and altered without upsetting a compressed stream. The arguments before it are
        // no password and no preset CRC.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("p.mp3")), nullptr, 0, 0));
        file.write(payload);
        file.close();
        zip.close();
    }
    QFile zipFile(archive);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadWrite));
    QByteArray bytes = zipFile.readAll();
    const qsizetype at = bytes.indexOf(payload.left(100));
    ASSERT_GE(at, 0);
    // Offset 50 falls inside the 100 matched bytes, so the change hits entry data and not a zip
    // header, and the file keeps its length.
    bytes[at + 50] = 'q';
    // Reading left the position at the end; without the seek the altered copy would be appended
    // after the original.
    zipFile.seek(0);
    zipFile.write(bytes);
    zipFile.close();
    EXPECT_FALSE(MediaArchiveExtractor().extract(archive, target));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/p.mp3")));
    EXPECT_EQ(treeOf(target).filter(QStringLiteral(".part")), QStringList());
}

// An empty string from `rejectionOf` means the name is accepted; anything else is a refusal. Two
// dots count only as a whole path segment, so "a..b/c..mp3" passes, while "a/.." is refused even
// though it resolves to the folder itself. Backslashes and colons are refused wherever they appear
// in these names, as in "a:b".
TEST(MediaArchiveEntryNameTest, AcceptsOnlyRelativeNamesInsideTheFolder)
{
    for (const char* good : {"a.mp3", "marathi/characters/audios/f.mp3", "dir/", "a/./b", "a..b/c..mp3"})
        EXPECT_EQ(MediaArchiveExtractor::rejectionOf(QLatin1String(good)), QString()) << good;
    for (const char* bad : {"", "/etc/passwd", "..", "../a", "a/../../b", "a/..", "a\\b", "C:\\x", "C:/x", "z:x", "a:b"})
        EXPECT_NE(MediaArchiveExtractor::rejectionOf(QLatin1String(bad)), QString()) << bad;
}

} // namespace
