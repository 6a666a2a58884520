#include "support/scratch_processes.h"

#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

// Starts, away from this process (as a daemon leaves its parent), a process that ignores SIGTERM,
// with the extra environment entry; its pid.
qint64 startDetachedStubborn(const QString& environmentEntry)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environmentEntry.isEmpty())
        environment.insert(QStringLiteral("KORUMBELA_TEST_PLACE"), environmentEntry);
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec sleep 100000")});
    qint64 pid = 0;
    return process.startDetached(&pid) ? pid : 0;
}

bool isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": an ended process that is not yet reaped is a zombie.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Ends the processes the test started, however it ends.
struct StartedHere {
    QList<qint64> pids;
    ~StartedHere()
    {
        for (const qint64 pid : pids)
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
    }
};

bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(busyMachineLimitMs);
    while (!condition() && !deadline.hasExpired())
        QThread::msleep(20);
    return condition();
}

} // namespace

// What a test caused is found by its scratch folder and ended even when it ignores SIGTERM and has
// left its parent, as speech-dispatcher and its modules do; a process that only shares the start
// of the folder's name, or none of it, is left alone.
TEST(ScratchProcesses, EndsEveryProcessNamingTheFolderAndNoOther)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const qint64 ours = startDetachedStubborn(folder.path() + QStringLiteral("/runtime"));
    const qint64 neighbour = startDetachedStubborn(folder.path() + QStringLiteral("-other/runtime"));
    const qint64 unrelated = startDetachedStubborn({});
    const StartedHere started {{ours, neighbour, unrelated}};
    ASSERT_NE(ours, 0);
    ASSERT_NE(neighbour, 0);
    ASSERT_NE(unrelated, 0);
    // The shell has put its trap in place once it has become sleep.
    ASSERT_TRUE(waitUntil([&] {
        QFile name(QStringLiteral("/proc/%1/comm").arg(ours));
        return name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "sleep";
    }));

    EXPECT_EQ(scratch_processes::referringTo(folder.path()), QList<qint64> {ours});
    EXPECT_TRUE(scratch_processes::endAllReferringTo(folder.path(), 200).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !isAlive(ours); }));
    EXPECT_TRUE(isAlive(neighbour));
    EXPECT_TRUE(isAlive(unrelated));
}
