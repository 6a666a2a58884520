// The built program, started as a learner starts it and asked to end: it closes through its own
// close path, leaving every screen and service in order, with exit code 0 (the suite also runs
// under AddressSanitizer, which turns a double deletion at exit into a failure).

#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

class ProgramExitTest : public ::testing::Test {
protected:
    ProgramExitTest()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~ProgramExitTest() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Starts the program on an empty data root and waits until its log has the line.
    void startAndWaitFor(const QString& line)
    {
        ASSERT_TRUE(dataRoot.isValid());
        program.start(QStringLiteral(KORUMBELA_PROGRAM_PATH), {QStringLiteral("--data-root"), dataRoot.path()});
        ASSERT_TRUE(program.waitForStarted(busyMachineLimitMs)) << program.errorString().toStdString();
        while (!output.contains(line.toUtf8())) {
            ASSERT_TRUE(program.waitForReadyRead(60000)) << "the log so far:\n" << output.toStdString();
            output += program.readAll();
        }
    }
    // Asks the program to end as the desktop does, and waits for it.
    void terminate()
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000)) << output.toStdString();
        output += program.readAll();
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

} // namespace
