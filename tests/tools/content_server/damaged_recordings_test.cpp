// The content server's damaged recordings: copies of the media archives in which the named
// recordings hold text instead of sound, and nothing else changes.

#include "content_server/damaged_recordings.h"

#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

// The entries of an archive in their order, with their bytes.
std::vector<std::pair<QString, QByteArray>> entriesOf(const QString& archive)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    // A QuaZipFile reads the entry the archive currently stands on. It is closed at the end of
    // each pass, before goToNextFile moves on.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        // One unreadable entry discards those already read, so a caller gets an empty list and
        // never a part of an archive.
        if (!entry.open(QIODevice::ReadOnly))
            return {};
        entries.emplace_back(zip.getCurrentFileName(), entry.readAll());
    }
    return entries;
}

QStringList archivesIn(const QString& folder)
{
    // Sorted by name, so that the lists of two folders can be compared directly.
    return QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
}

TEST(DamagedRecordings, OnlyTheNamedRecordingsHoldTextAndEveryOtherEntryIsCopiedAsItIs)
{
    QTemporaryDir into;
    ASSERT_TRUE(into.isValid());
    const QStringList damaged {QStringLiteral("clock_hi.wav"), QStringLiteral("t_mr_1201.wav")};
    // The result is the error text, empty on success; comparing it as a string makes a failure
    // print the reason.
    ASSERT_EQ(writeDamagedArchives(kMediaFolder, into.path(), damaged).toStdString(), "");

    ASSERT_EQ(archivesIn(into.path()), archivesIn(kMediaFolder));
    int damagedEntries = 0;
    for (const QString& archive : archivesIn(kMediaFolder)) {
        SCOPED_TRACE(archive.toStdString());
        const auto original = entriesOf(QDir(kMediaFolder).filePath(archive));
        const auto copy = entriesOf(QDir(into.path()).filePath(archive));
        ASSERT_FALSE(original.empty());
        // Ends the test on a difference in size, since the loop below uses one index for both
        // lists and so compares the order of the entries as well.
        ASSERT_EQ(copy.size(), original.size());
        for (std::size_t i = 0; i < original.size(); ++i) {
            SCOPED_TRACE(original[i].first.toStdString());
            EXPECT_EQ(copy[i].first, original[i].first);
            // Names are given without folders, so only the part after the last slash counts:
            // hindi/sound_configurations/audios/clock_hi.wav is matched as clock_hi.wav.
            if (damaged.contains(original[i].first.section(u'/', -1))) {
                ++damagedEntries;
                // Shows that the entry was a sound file before, so the text in the copy is a real
                // change.
                EXPECT_TRUE(original[i].second.startsWith("RIFF"));
                EXPECT_EQ(copy[i].second, QByteArray(damagedRecordingBytes));
            } else {
                EXPECT_EQ(copy[i].second, original[i].second);
            }
        }
    }
    // Without this count the test would also pass if no entry matched either name and the archives
    // were merely copied.
    EXPECT_EQ(damagedEntries, damaged.size());
}

TEST(DamagedRecordings, ANameThatIsNotABareFileNameOrIsInNoArchiveIsRefused)
{
    // Each error is the beginning of the message; the refused name follows it, so for the empty
    // name the message ends after the colon and the space.
    const struct {
        QString name;
        QString error;
    } cases[] = {
        {QStringLiteral("hindi/sound_configurations/audios/clock_hi.wav"), QStringLiteral("Not a bare file name: ")},
        {QStringLiteral("..\\clock_hi.wav"), QStringLiteral("Not a bare file name: ")},
        {QStringLiteral(".."), QStringLiteral("Not a bare file name: ")},
        {QString(), QStringLiteral("Not a bare file name: ")},
        {QStringLiteral("clock_xx.wav"), QStringLiteral("No such recording in the media archives: ")},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name.toStdString());
        QTemporaryDir into;
        ASSERT_TRUE(into.isValid());
        // A valid name comes first in each request, which shows that one bad name is enough to
        // have the whole request refused.
        EXPECT_EQ(writeDamagedArchives(kMediaFolder, into.path(), {QStringLiteral("clock_hi.wav"), refused.name}).toStdString(),
            (refused.error + refused.name).toStdString());
    }
}

TEST(ContentServerExecutable, ServesTheRecordingsItIsToldToDamageAndRefusesToStartOnAnUnknownOne)
{
    QProcess refusing;
    refusing.start(QStringLiteral(KORUMBELA_CONTENT_SERVER_PATH),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--damage-recording"), QStringLiteral("clock_xx.wav")});
    // The process has to end by itself: one that went on to serve would run into this limit.
    ASSERT_TRUE(refusing.waitForFinished(30000));
    EXPECT_EQ(refusing.exitCode(), 2);
    EXPECT_TRUE(refusing.readAllStandardError().contains("No such recording in the media archives: clock_xx.wav"));

    QProcess server;
    server.start(QStringLiteral(KORUMBELA_CONTENT_SERVER_PATH),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--damage-recording"), QStringLiteral("clock_hi.wav"),
            QStringLiteral("--damage-recording"), QStringLiteral("t_hi_2201.wav")});
    ASSERT_TRUE(server.waitForStarted(5000));
    // Waits for a complete line, so that the port is never read half written. The waiting runs the
    // event loop, through which the output of the process arrives.
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }, 30000)) << server.readAllStandardError().toStdString();
    bool isNumber = false;
    const uint port = server.readLine().trimmed().toUInt(&isNumber);
    ASSERT_TRUE(isNumber && port > 0);

    QNetworkAccessManager network;
    // Declared after the network manager, so the reply is destroyed before the manager that made
    // it.
    const std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/media/HI.zip").arg(port)))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 30000));
    ASSERT_EQ(reply->error(), QNetworkReply::NoError);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString served = folder.filePath(QStringLiteral("HI.zip"));
    {
        // The block closes the file, which writes out what is still buffered, before entriesOf
        // opens the archive by its path.
        QFile file(served);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reply->readAll());
    }
    // Entries are gathered by content, not by name, so an entry damaged without being asked for
    // would show up in the list too.
    QStringList damaged;
    for (const auto& [name, bytes] : entriesOf(served))
        if (bytes == QByteArray(damagedRecordingBytes))
            damaged << name;
    // The full paths are expected in the order of the archive's entries.
    EXPECT_EQ(damaged,
        QStringList({QStringLiteral("hindi/sound_configurations/audios/clock_hi.wav"),
            QStringLiteral("hindi/tasks/audios/instructions/t_hi_2201.wav")}));
    // The server runs until it is stopped; waiting afterwards lets the process end before its
    // QProcess is destroyed.
    server.kill();
    server.waitForFinished(5000);
}

} // namespace
