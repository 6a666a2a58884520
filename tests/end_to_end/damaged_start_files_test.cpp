// The built program started as a learner starts it, with a FIFO in the place of each file it reads
// at start: it reaches its first screen, moves them aside and says so once, in one alert.

#include "home/data/datasource/media_content_paths.h"
#include "home/presentation/logic/other_controller/start_files.h"
#include "support/busy_machine.h"
#include "support/damaged_files.h"
#include "support/speech_file_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class DamagedStartFilesTest : public ::testing::Test {
protected:
    DamagedStartFilesTest()
    {
        // The program speaks through a speech-dispatcher of the test's own, ended with it, and
        // never starts one for itself.
        if (!speech.start())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
        environment.insert(QStringLiteral("SPEECHD_ADDRESS"), speech.address());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~DamagedStartFilesTest() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(busyMachineLimitMs);
        }
    }

    QString support() const { return dataRoot.filePath(QStringLiteral("support")); }

    // Starts the program, waits for its first screen and ends it as the desktop does; its log.
    QStringList runToTheLoginScreen()
    {
        output.clear();
        program.start(QStringLiteral(KORUMBELA_PROGRAM_PATH),
            {QStringLiteral("--data-root"), dataRoot.path(), QStringLiteral("--log-utterances")});
        EXPECT_TRUE(program.waitForStarted(busyMachineLimitMs)) << program.errorString().toStdString();
        while (!output.contains("The splash opens LoginScreen")) {
            if (!program.waitForReadyRead(busyMachineLimitMs)) {
                ADD_FAILURE() << "no first screen; the log so far:\n" << output.toStdString();
                return {};
            }
            output += program.readAll();
        }
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(busyMachineLimitMs)) << output.toStdString();
        output += program.readAll();
        return QString::fromUtf8(output).split(u'\n');
    }

    SpeechFileServer speech;
    QTemporaryDir dataRoot;
    QProcess program;
    QByteArray output;
};

TEST_F(DamagedStartFilesTest, FifosInPlaceOfTheStartFilesAreSetAsideAndToldOfOnce)
{
    ASSERT_TRUE(speech.error().isEmpty()) << speech.error().toStdString();
    ASSERT_TRUE(QDir().mkpath(support()));
    const QString contentFolder = QDir::cleanPath(MediaContentPaths::of(support(), QStringLiteral("MR"))->extractedDataPath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(contentFolder).path()));
    const QStringList fifos {support() + QStringLiteral("/preferences.ini"),
        support() + QStringLiteral("/pending_progress_unassigned.json"), contentFolder + QStringLiteral(".moving")};
    for (const QString& fifo : fifos)
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();

    FifoWatchdog watchdog(fifos);
    const QStringList log = runToTheLoginScreen();
    ASSERT_TRUE(watchdog.finish()) << "the program waited on a FIFO";
    const QStringList alerts = log.filter(QStringLiteral("utterance say "));
    ASSERT_FALSE(alerts.isEmpty()) << output.toStdString();
    for (const QString* message :
        {&start_files::preferencesMessage, &start_files::pendingProgressMessage, &start_files::moveRecordMessage})
        EXPECT_EQ(alerts.join(u'\n').count(*message), 1) << message->toStdString() << "\n" << output.toStdString();
    for (const QString& fifo : fifos) {
        EXPECT_EQ(entriesStartingWith(QFileInfo(fifo).path(), QFileInfo(fifo).fileName() + QStringLiteral(".damaged-")).size(), 1)
            << fifo.toStdString();
    }
    EXPECT_TRUE(QFileInfo(fifos.first()).isFile()) << "new preferences";

    // The next start finds nothing to tell.
    const QStringList again = runToTheLoginScreen();
    for (const QString* message :
        {&start_files::preferencesMessage, &start_files::pendingProgressMessage, &start_files::moveRecordMessage})
        EXPECT_FALSE(again.join(u'\n').contains(*message)) << output.toStdString();
}

} // namespace
