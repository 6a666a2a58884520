// The built program started twice on one data root, as two presses on a launcher do: the second
// start says that the program is already open and ends with exit code 1, having settled, swept and
// written nothing there, while the first goes on. A run that was killed leaves no lock behind.

#include "home/presentation/logic/other_controller/another_run_notice.h"
#include "support/busy_machine.h"
#include "support/program_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// One run of the program on the test's data root, its log merged into one stream.
class ProgramRun {
public:
    ProgramRun() { prepareProgramProcess(process); }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(busyMachineLimitMs);
        }
    }

    void start(const QString& dataRoot)
    {
        process.start(QStringLiteral(KORUMBELA_PROGRAM_PATH), {QStringLiteral("--data-root"), dataRoot, QStringLiteral("--log-utterances")});
        ASSERT_TRUE(process.waitForStarted(busyMachineLimitMs)) << process.errorString().toStdString();
    }
    // Waits until the log has the line (false when the program ended first or the wait ran out).
    bool waitFor(const QString& line)
    {
        while (!output.contains(line.toUtf8())) {
            if (!process.waitForReadyRead(busyMachineLimitMs))
                return false;
            output += process.readAll();
        }
        return true;
    }
    void end()
    {
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(busyMachineLimitMs)) << log();
        output += process.readAll();
    }
    std::string log() const { return output.toStdString(); }

    QProcess process;
    QByteArray output;
};

class AnotherRunTest : public ::testing::Test {
protected:
    QString support() const { return QDir(root.path()).filePath(QStringLiteral("support")); }

    // What a run leaves while it writes: a file on its way to its name, and the same beside a
    // download of recordings. A start that is the only one on the root sweeps both.
    QStringList plantWritesUnderWay() const
    {
        const QStringList files {QDir(support()).filePath(QStringLiteral(".preferences.ini.writing-Ab12Cd")),
            QDir(support()).filePath(QStringLiteral("Korumbela/MR/.Korumbela-Data(MR).zip.writing-Ef34Gh"))};
        for (const QString& path : files) {
            EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("under way");
        }
        return files;
    }
    static bool allExist(const QStringList& files)
    {
        return std::all_of(files.begin(), files.end(), [](const QString& path) { return QFile::exists(path); });
    }
    static bool noneExists(const QStringList& files)
    {
        return std::none_of(files.begin(), files.end(), [](const QString& path) { return QFile::exists(path); });
    }

    QTemporaryDir root;
    const QString started = QStringLiteral("The splash opens LoginScreen");
};

TEST_F(AnotherRunTest, ASecondStartSaysSoAndEndsTouchingNothingOfTheFirst)
{
    ASSERT_TRUE(root.isValid());
    ProgramRun first;
    first.start(root.path());
    ASSERT_TRUE(first.waitFor(started)) << first.log();
    const QStringList underWay = plantWritesUnderWay();

    ProgramRun second;
    second.start(root.path());
    // Said over an alert of its own (no screen reader runs here to read it).
    ASSERT_TRUE(second.waitFor(AnotherRunNotice::message)) << second.log();
    second.end();
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit) << second.log();
    EXPECT_EQ(second.process.exitCode(), 1) << second.log();
    EXPECT_FALSE(second.output.contains(started.toUtf8())) << "no screen of its own";
    EXPECT_TRUE(allExist(underWay)) << "the first run's writes under way are untouched";

    EXPECT_EQ(first.process.state(), QProcess::Running);
    first.end();
    EXPECT_EQ(first.process.exitCode(), 0) << first.log();

    // The root free again, the next start is the only one, and sweeps what the first one left.
    ProgramRun next;
    next.start(root.path());
    ASSERT_TRUE(next.waitFor(started)) << next.log();
    EXPECT_TRUE(noneExists(underWay));
    next.end();
    EXPECT_EQ(next.process.exitCode(), 0) << next.log();
}

TEST_F(AnotherRunTest, ARunThatWasKilledLeavesNoLockBehind)
{
    ASSERT_TRUE(root.isValid());
    ProgramRun killed;
    killed.start(root.path());
    ASSERT_TRUE(killed.waitFor(started)) << killed.log();
    killed.process.kill();
    ASSERT_TRUE(killed.process.waitForFinished(busyMachineLimitMs));

    ProgramRun next;
    next.start(root.path());
    ASSERT_TRUE(next.waitFor(started)) << next.log();
    EXPECT_FALSE(next.output.contains(AnotherRunNotice::message.toUtf8()));
    next.end();
    EXPECT_EQ(next.process.exitCode(), 0) << next.log();
}

} // namespace
