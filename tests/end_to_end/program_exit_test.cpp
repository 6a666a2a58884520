// The built program, started as a learner starts it and asked to end: it closes through its own
// close path, leaving every screen and service in order, with exit code 0 (the suite also runs
// under AddressSanitizer, which turns a double deletion at exit into a failure), and soon, whatever
// its speech daemon does.

#include "core/database/sqlite_file.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/busy_machine.h"
#include "support/program_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class ProgramExitTest : public ::testing::Test {
protected:
    ProgramExitTest() { prepareProgramProcess(program); }
    ~ProgramExitTest() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void setEnvironment(const QString& name, const QString& value)
    {
        QProcessEnvironment environment = program.processEnvironment();
        environment.insert(name, value);
        program.setProcessEnvironment(environment);
    }

    // Starts the program on its data root (empty unless the test wrote to it) and waits until its
    // log has the line.
    void startAndWaitFor(const QString& line, const QStringList& options = {})
    {
        ASSERT_TRUE(dataRoot.isValid());
        program.start(QStringLiteral(KORUMBELA_PROGRAM_PATH), QStringList {QStringLiteral("--data-root"), dataRoot.path()} + options);
        ASSERT_TRUE(program.waitForStarted(busyMachineLimitMs)) << program.errorString().toStdString();
        while (!output.contains(line.toUtf8())) {
            ASSERT_TRUE(program.waitForReadyRead(60000)) << "the log so far:\n" << output.toStdString();
            output += program.readAll();
        }
    }
    // Asks the program to end as the desktop does, and waits for it; how long it took.
    qint64 terminate()
    {
        QElapsedTimer ending;
        ending.start();
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(60000)) << output.toStdString();
        const qint64 endedMs = ending.elapsed();
        output += program.readAll();
        return endedMs;
    }

    QTemporaryDir dataRoot;
    QProcess program;
    QByteArray output;
};

TEST_F(ProgramExitTest, EndsWithExitCodeZeroFromTheLoginScreen)
{
    startAndWaitFor(QStringLiteral("The splash opens LoginScreen"));
    terminate();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Asked to terminate: closing")) << output.toStdString();
}

// A dialog up at the end: the alert of a damaged preferences file over the login screen. The
// dialogs and screens go before the port and the navigator they reach.
TEST_F(ProgramExitTest, EndsWithExitCodeZeroWithTheStartAlertUp)
{
    ASSERT_TRUE(QDir().mkpath(dataRoot.filePath(QStringLiteral("support"))));
    // Empty: a run always leaves some.
    QFile preferences(dataRoot.filePath(QStringLiteral("support/preferences.ini")));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.close();
    startAndWaitFor(QStringLiteral("/ShowAlertDialog/"), {QStringLiteral("--log-utterances")});
    terminate();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Asked to terminate: closing")) << output.toStdString();
}

// A speech daemon that takes the connection and never answers (one that hangs without a sound
// device): the speech thread is stuck in its call for good. The program still ends soon after it
// is asked to (two seconds on an idle machine; the bound here leaves room for a busy one and is
// well under the ten seconds it used to wait), with its preferences saved and exit code 0.
TEST_F(ProgramExitTest, EndsSoonWithItsPreferencesSavedWhenTheSpeechDaemonNeverAnswers)
{
    QTemporaryDir socketFolder;
    ASSERT_TRUE(socketFolder.isValid());
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(socketFolder.filePath(QStringLiteral("speechd.sock")))) << hung.errorString().toStdString();
    setEnvironment(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + hung.fullServerName());
    startAndWaitFor(QStringLiteral("The splash opens LoginScreen"));
    ASSERT_TRUE(hung.waitForNewConnection(busyMachineLimitMs)) << "the speech engine connects as the window is up";

    const qint64 endedMs = terminate();
    EXPECT_LT(endedMs, 5000) << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Text-to-speech did not stop; the program ends without waiting for it")) << output.toStdString();
    QFile preferences(dataRoot.filePath(QStringLiteral("support/preferences.ini")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    EXPECT_TRUE(preferences.readAll().contains("font_size_client_release_2")) << "the preferences were saved";
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(endedMs));
}

// The check of every page after the first frame takes seconds on a large file: asked to end
// while it runs, the program stops it where it is and ends soon (a second on an idle machine; the
// bound leaves room for a busy one), with exit code 0, and nothing is reported of a check cut off.
TEST_F(ProgramExitTest, EndsSoonWhileItChecksEveryPageOfALargeDatabase)
{
    startAndWaitFor(QStringLiteral("The splash opens LoginScreen"));
    terminate();
    output.clear();
    {
        // A hundred and fifty megabytes of pages beside the program's tables.
        SqliteFile file(dataRoot.filePath(QStringLiteral("support/")) + HomeRemoteDatasource::kDatabaseFileName);
        file.exec(QStringLiteral("CREATE TABLE padding(x BLOB)"));
        file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                                 "INSERT INTO padding SELECT randomblob(1000000) FROM n"));
    }
    startAndWaitFor(QStringLiteral("The check of every page of the database file begins"));

    const qint64 endedMs = terminate();
    EXPECT_LT(endedMs, 5000) << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("The check of every page of the database file was stopped")) << output.toStdString();
    EXPECT_FALSE(output.contains("found nothing damaged")) << "the check had not ended when the program was asked to";
    EXPECT_FALSE(QFile::exists(dataRoot.filePath(QStringLiteral("support/")) + HomeRemoteDatasource::kDatabaseFileName
        + QStringLiteral(".damaged-found")));
    std::printf("ended %lld ms after SIGTERM during the check\n", static_cast<long long>(endedMs));
}

} // namespace
