// The built program started as a learner starts it, with a FIFO in the place of each file it reads
// at start: it reaches its first screen, moves them aside and says so once, in one alert.

#include "core/database/sqlite_file.h"
#include "core/platform/preferences.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/remote_datasource.h"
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

// A learner signed in with progress not yet sent, and preferences cut off while being written,
// inside the stored learner's quoted value (they read as a shorter value without a complaint): the
// file is set aside and told of once, the login screen opens, and the progress waits for the next
// login.
TEST_F(DamagedStartFilesTest, PreferencesCutInsideTheStoredLearnerAreSetAsideAndTheProgressKeptForTheNextLogin)
{
    ASSERT_TRUE(speech.error().isEmpty()) << speech.error().toStdString();
    runToTheLoginScreen(); // makes the database and the preferences
    {
        SqliteFile database(support() + u'/' + HomeRemoteDatasource::kDatabaseFileName);
        for (const char* subLesson : {"31", "32"})
            database.exec(QStringLiteral("INSERT INTO user_progress_table (lesson_id, lesson_name, language, status, "
                                         "sublesson_id, lesson_completed, last_update_at_local, speed, accuracy, score) "
                                         "VALUES ('3', 'Keys', 'mr', 'completed', ?, 0, 1709647629, 20, 80, 0)"),
                {QString::fromLatin1(subLesson)});
    }
    const QString preferences = support() + QStringLiteral("/preferences.ini");
    {
        QtPreferences stored(preferences);
        stored.setInt(LocalSfStorage::userIdKey, 7);
        stored.setString(LocalSfStorage::userObjectKey, QStringLiteral(R"({"id":7,"name":"Asha","user_type":"individual"})"));
    }
    QFile file(preferences);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const qsizetype cut = bytes.indexOf("Asha");
    ASSERT_GT(cut, bytes.indexOf("user_object=\"")) << bytes.toStdString();
    bytes = bytes.left(cut + 2);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    const QString told = runToTheLoginScreen().filter(QStringLiteral("utterance say ")).join(u'\n');
    EXPECT_EQ(told.count(start_files::preferencesMessage), 1) << output.toStdString();
    const QStringList aside = entriesStartingWith(support(), QStringLiteral("preferences.ini.damaged-"));
    ASSERT_EQ(aside.size(), 1);
    QFile kept(support() + u'/' + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes) << "kept as it was";
    const PendingProgressStore pending(support());
    QFile nextLogin(pending.nextLoginFile());
    ASSERT_TRUE(nextLogin.open(QIODevice::ReadOnly)) << "the progress waits for the next login";
    QStringList subLessons;
    for (const UserProgressTableData& row : PendingProgressStore::fromJson(nextLogin.readAll()))
        subLessons << row.sublesson_id;
    EXPECT_EQ(subLessons, (QStringList {QStringLiteral("31"), QStringLiteral("32")}));
}

} // namespace
