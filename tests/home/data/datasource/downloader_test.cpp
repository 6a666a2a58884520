/*
 * Runs certificate downloads against a loopback HTTP server and checks both what the caller is
 * told and what is left in the downloads folder. Most tests go through the fixture's helper, which
 * calls the program's API, waits for its callback and returns the saved flag; the test then reads
 * the folder back from disk. Failure cases put an earlier file in place first, so that a lost or
 * replaced file shows up. The last test drives a downloader object directly, because it has to
 * control when that object is destroyed.
 */
#include "home/data/datasource/downloader.h"

#include "home/data/datasource/local_sf_storage.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Serves as both the answer body and the expected file content. It is 22 bytes long, which matters
// where a test repeats it to build a large body.
const QByteArray kPdf = "%PDF-1.4 a certificate";

class DownloaderTest : public ::testing::Test {
protected:
    DownloaderTest()
    {
        // Every test starts with this one good address. Tests that need a failing, cut or held
        // answer register their own path and leave this one alone.
        h.server.respond(QStringLiteral("GET"), QStringLiteral("/cert.pdf"), [](const LoopbackServer::Request&) {
            LoopbackServer::Answer answer;
            answer.body = kPdf;
            answer.contentType = "application/pdf";
            return answer;
        });
    }

    QString folder() const { return Platform::current().folders->downloads(); }
    // A file that cannot be opened yields a marker text instead of an empty array, so a comparison
    // fails with a readable message and a missing file is not mistaken for an empty one.
    QByteArray contentOf(const QString& name) const
    {
        QFile file(folder() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    void writeExisting(const QString& name)
    {
        // WriteOnly truncates, so calling this again for the same name restores the known content.
        // The file is closed when the function returns, before any download can start.
        QFile file(folder() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the earlier certificate");
    }
    // The download through the program's server calls; whether it was saved.
    bool download(const QUrl& url, const QString& fileName)
    {
        const auto saved = awaitResult<bool>([&](std::function<void(const bool&)> done) {
            h.api.downloadCertificate(url, fileName, &h.context, [done](bool ok) { done(ok); });
        });
        // An ended download that saved nothing returns false, while one that never called back
        // throws. Without the difference, a hang would pass every test that expects false. An
        // exception is used because the ASSERT macros cannot return from a function that has a
        // result.
        if (!saved)
            throw std::runtime_error("the download never ended");
        return *saved;
    }

    ServerHarness h;
};

TEST(CertificateFileName, KeepsTheNameInsideTheDownloadsFolderAndTellsTheKindsApart)
{
    struct Case {
        const char* learner;
        const char* file; // before the kind
    };
    // Separators, reserved characters and control characters each become an underscore, and dots
    // and spaces at the ends are dropped. So "../x" turns into ".._x" and then "_x", while ". ."
    // leaves nothing and the " - " goes too. A Windows device name before the first dot gets an
    // underscore in front, as in "_con.txt"; plain "CON" needs none, because the text that follows
    // already makes it a different name.
    for (const Case c : {Case {"Asha", "Asha - "}, Case {"Asha Devi", "Asha Devi - "}, Case {"a/b\\c", "a_b_c - "},
             Case {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h - "}, Case {"x\ty\x7f", "x_y_ - "}, Case {"../x", "_x - "},
             Case {"..\\..\\x", "_.._x - "}, Case {". .", ""}, Case {"", ""}, Case {"  Ravi. ", "Ravi - "},
             Case {"con.txt", "_con.txt - "}, Case {"nul.x", "_nul.x - "}, Case {"CON", "CON - "}, Case {"Console", "Console - "}}) {
        SCOPED_TRACE(c.learner);
        EXPECT_EQ(Downloader::certificateFileName(QString::fromUtf8(c.learner), false),
            QString::fromUtf8(c.file) + QStringLiteral("First Test Certificate.pdf"));
        EXPECT_EQ(Downloader::certificateFileName(QString::fromUtf8(c.learner), true),
            QString::fromUtf8(c.file) + QStringLiteral("Master Test Certificate.pdf"));
    }
    // Letters outside ASCII pass through unchanged; only the characters that file systems object
    // to are replaced.
    EXPECT_EQ(Downloader::certificateFileName(QString::fromUtf8("आशा"), true), QString::fromUtf8("आशा - Master Test Certificate.pdf"));
}

TEST_F(DownloaderTest, SavesThePdfUnderTheFirstFreeNameAndNeverReplacesAFile)
{
    EXPECT_TRUE(download(h.server.url(QStringLiteral("/cert.pdf")), QStringLiteral("Asha.pdf")));
    EXPECT_EQ(contentOf(QStringLiteral("Asha.pdf")), kPdf);
    // The Hidden filter makes names that begin with a dot count as well, so a leftover temporary
    // file of that kind would be listed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("Asha.pdf")})
        << "no temporary file stays behind";

    // An earlier file stays as it is; the new one takes the next free number.
    writeExisting(QStringLiteral("Asha.pdf"));
    // Leaves a gap in the numbers: with "Asha.pdf" and "Asha (3).pdf" taken, the next two
    // downloads must land on (2) and then (4). Numbering starts at 2, since the file without a
    // number counts as the first.
    writeExisting(QStringLiteral("Asha (3).pdf"));
    // A name without an extension gets its number at the very end, "Ravi (2)", rather than before
    // a dot.
    writeExisting(QStringLiteral("Ravi"));
    for (const char* name : {"Asha (2).pdf", "Asha (4).pdf"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(download(h.server.url(QStringLiteral("/cert.pdf")), QStringLiteral("Asha.pdf")));
        EXPECT_EQ(contentOf(QString::fromLatin1(name)), kPdf);
    }
    EXPECT_TRUE(download(h.server.url(QStringLiteral("/cert.pdf")), QStringLiteral("Ravi")));
    EXPECT_EQ(contentOf(QStringLiteral("Ravi (2)")), kPdf);
    EXPECT_EQ(contentOf(QStringLiteral("Asha.pdf")), QByteArray("the earlier certificate"));
    EXPECT_EQ(contentOf(QStringLiteral("Asha (3).pdf")), QByteArray("the earlier certificate"));
    // The complete listing is compared, so an extra file under an unexpected name fails too.
    // Sorting by name gives a fixed order to compare with.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList {QStringLiteral("Asha (2).pdf"), QStringLiteral("Asha (3).pdf"), QStringLiteral("Asha (4).pdf"),
            QStringLiteral("Asha.pdf"), QStringLiteral("Ravi"), QStringLiteral("Ravi (2)")}));
}

TEST_F(DownloaderTest, AFailedAnswerWritesNothingAndKeepsAnEarlierFile)
{
    // Besides the two error classes, a 302 with no target set here must also count as a failure,
    // not as a document to save.
    for (const int status : {404, 500, 302}) {
        SCOPED_TRACE(status);
        h.server.answer(QStringLiteral("GET"), QStringLiteral("/missing.pdf"), LoopbackServer::Answer::json(QJsonObject {}, status));
        EXPECT_FALSE(download(h.server.url(QStringLiteral("/missing.pdf")), QStringLiteral("New.pdf")));
        // Checked before the earlier file is written: the first download tries a free name, the
        // second a taken one.
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/New.pdf")));
        writeExisting(QStringLiteral("Asha.pdf"));
        EXPECT_FALSE(download(h.server.url(QStringLiteral("/missing.pdf")), QStringLiteral("Asha.pdf")));
        EXPECT_EQ(contentOf(QStringLiteral("Asha.pdf")), QByteArray("the earlier certificate"));
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("Asha.pdf")});
    }
}

TEST_F(DownloaderTest, ABodyCutShortLeavesNoPartOfIt)
{
    struct Case {
        const char* name;
        bool stall; // else the connection closes early
        int tries;
    };
    // Qt ends some replies cut short without an error, when nobody reads while they come: many tries.
    const Case cases[] = {{"the connection closes early", false, 20}, {"the server stops sending", true, 1}};
    // Creates the condition described above, in which the reply's bytes arrive while the thread
    // that should read them is occupied.
    h.keepWindowThreadBusyAfterAnswers();
    writeExisting(QStringLiteral("Asha.pdf"));
    for (const Case& c : cases) {
        for (int i = 0; i < c.tries; ++i) {
            SCOPED_TRACE(c.name + std::string(" #") + std::to_string(i));
            // The stalled connection is never closed by the server, so only the transfer timeout
            // can end the download; shortening it keeps the wait small.
            if (c.stall)
                h.shortenTransferTimeout();
            LoopbackServer::Answer cut;
            cut.body = kPdf.repeated(48 * 1024); // about 1 MB, as a certificate may be
            cut.contentType = "application/pdf";
            // The two cuts differ in what the client sees: a connection that goes silent, or one
            // that closes after 540,672 of 1,081,344 bytes.
            if (c.stall)
                cut.pauseAt = {5};
            else
                cut.closeAt = cut.body.size() / 2;
            h.server.answer(QStringLiteral("GET"), QStringLiteral("/cut.pdf"), cut);
            EXPECT_FALSE(download(h.server.url(QStringLiteral("/cut.pdf")), QStringLiteral("Asha.pdf")));
            EXPECT_EQ(contentOf(QStringLiteral("Asha.pdf")), QByteArray("the earlier certificate"));
            // The listing is what catches a truncated save. With "Asha.pdf" taken, a partial body
            // would be stored as "Asha (2).pdf" and the earlier file would still look right.
            EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("Asha.pdf")});
        }
    }
}

TEST_F(DownloaderTest, OnlyHttpsOrHttpToThisComputerIsFetched)
{
    const QUrl loopback = h.server.url(QStringLiteral("/cert.pdf"));
    // The variants are copies of the working address with one part changed, so a refusal can only
    // come from that part.
    QUrl ftp = loopback;
    ftp.setScheme(QStringLiteral("ftp"));
    QUrl otherHost = loopback;
    otherHost.setHost(QStringLiteral("example.org"));
    QUrl localhost = loopback;
    localhost.setHost(QStringLiteral("localhost"));
    // The file really exists, beside the downloads folder, so the file address is not refused
    // merely because there is nothing to read.
    QFile local(folder() + QStringLiteral("/../secret.txt"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("not for the downloads folder");
    local.close();
    struct Case {
        const char* name;
        QUrl url;
        bool saved;
    };
    for (const Case& c : {Case {"file", QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()), false},
             Case {"ftp", ftp, false}, Case {"http to another host", otherHost, false},
             Case {"no scheme", QUrl(QStringLiteral("cert.pdf")), false}, Case {"http to 127.0.0.1", loopback, true},
             Case {"http to localhost", localhost, true}}) {
        SCOPED_TRACE(c.name);
        // Two cases in a row succeed. Without the removal, the localhost download would be saved
        // under a numbered name and the existence check would be met by the file from the case
        // before.
        QFile::remove(folder() + QStringLiteral("/Asha.pdf"));
        const qsizetype before = h.server.requests().size();
        EXPECT_EQ(download(c.url, QStringLiteral("Asha.pdf")), c.saved);
        EXPECT_EQ(QFile::exists(folder() + QStringLiteral("/Asha.pdf")), c.saved);
        if (!c.saved) {
            // A refused address is turned down before anything is sent, not fetched and then
            // discarded.
            EXPECT_EQ(h.server.requests().size(), before);
        }
    }
}

TEST_F(DownloaderTest, ARedirectOutOfTheAcceptedAddressesIsNotFollowed)
{
    LoopbackServer::Answer away = LoopbackServer::Answer::json(QJsonObject {}, 302);
    // The first address is acceptable, so the request goes out; the refusal has to come from
    // checking the redirect target, which is plain http on another host.
    away.headers = {{"Location", "http://example.org/cert.pdf"}};
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/away.pdf"), away);
    EXPECT_FALSE(download(h.server.url(QStringLiteral("/away.pdf")), QStringLiteral("Asha.pdf")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/Asha.pdf")));
}

TEST_F(DownloaderTest, AHostileNameStaysInTheDownloadsFolder)
{
    const QDir parent = QDir(folder() + QStringLiteral("/.."));
    for (const char* learner : {"../x", "..\\x", "CON", ". .", "/etc/x", "../../downloads/../x"}) {
        SCOPED_TRACE(learner);
        // The learner's text is first turned into a file name, then used for a real save. For
        // example, "/etc/x" becomes "_etc_x - Master Test Certificate.pdf", which has no separator
        // left to lead out of the folder.
        const QString name = Downloader::certificateFileName(QString::fromUtf8(learner), true);
        EXPECT_TRUE(download(h.server.url(QStringLiteral("/cert.pdf")), name));
        EXPECT_EQ(contentOf(name), kPdf);
        EXPECT_EQ(parent.entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing beside the folder";
    }
    // A name that is not a bare file name is refused, however it came.
    for (const char* name : {"../x.pdf", "sub/x.pdf", "..", ""}) {
        SCOPED_TRACE(name);
        // These names skip certificateFileName, so this shows that the download itself also
        // refuses separators, "..", and an empty name.
        EXPECT_FALSE(download(h.server.url(QStringLiteral("/cert.pdf")), QString::fromLatin1(name)));
        EXPECT_EQ(parent.entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(DownloaderTest, TheSessionTokenAndTheApiKeyNeverReachTheDownload)
{
    // A stored token is needed for the header checks to mean something: without one there would be
    // nothing to send.
    LocalSfStorage(h.fake.preferences, h.fake.secrets).setAccessToken(QStringLiteral("token-of-asha"));
    QUrl address = h.server.url(QStringLiteral("/cert.pdf"));
    address.setQuery(QStringLiteral("signature=s3cret"));
    // Has to exist before the download starts, so that lines logged during it are captured.
    LogCapture log;
    EXPECT_TRUE(download(address, QStringLiteral("Asha.pdf")));
    const auto requests = h.server.requestsTo(QStringLiteral("/cert.pdf"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests.first().hasHeader("Authorization"));
    EXPECT_FALSE(requests.first().hasHeader("Api-Key"));
    // The query must arrive intact at the server, since a signed address depends on it, yet stay
    // out of the log.
    EXPECT_EQ(requests.first().query.queryItemValue(QStringLiteral("signature")), QStringLiteral("s3cret"));
    EXPECT_FALSE(log.lines().join(u'\n').contains(QStringLiteral("s3cret")));
}

TEST_F(DownloaderTest, ADownloadThatIsStillRunningEndsWithItsDownloader)
{
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/held.pdf"), LoopbackServer::Answer::hanging());
    bool called = false;
    {
        Downloader downloader;
        downloader.downloadFile(h.server.url(QStringLiteral("/held.pdf")), QStringLiteral("Asha.pdf"), [&](bool) { called = true; });
        // Waits until the server has the request, so the downloader is destroyed in the middle of
        // a transfer and not before it began.
        ASSERT_TRUE(h.server.waitForRequests(1));
        EXPECT_EQ(downloader.runningDownloads(), 1);
    }
    // Gives events still queued after the destruction a chance to run; a late callback would set
    // the flag here. The flag lives outside the inner scope, so its reference stays valid.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
