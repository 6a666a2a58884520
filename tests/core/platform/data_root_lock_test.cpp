// One run per data root: the lock is the system's, so whoever holds it is the only run until it
// ends, however it ends, and no program it started keeps it after it.

#include "core/platform/data_root_lock.h"

#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

using State = DataRootLock::State;

TEST(DataRootLock, OneHolderAtATimeAndTheNextOnceItHasGone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto first = std::make_unique<DataRootLock>(root.path());
    EXPECT_EQ(first->state(), State::held);
    EXPECT_TRUE(QFileInfo(QDir(root.path()).filePath(DataRootLock::fileName)).isFile());
    {
        const DataRootLock second(root.path());
        EXPECT_EQ(second.state(), State::heldByAnother);
        EXPECT_TRUE(second.isHeldByAnother());
    }
    EXPECT_EQ(DataRootLock(QDir(root.path()).filePath(QStringLiteral("absent"))).state(), State::unavailable)
        << "a folder that is not there";

    first.reset();
    const DataRootLock next(root.path());
    EXPECT_EQ(next.state(), State::held) << "the file left behind is taken again";
}

// A lock file left by a run that was killed (the file stays, the system's lock went with the
// process) is no lock; nor is one whose content is anything at all.
TEST(DataRootLock, AFileLeftByARunThatEndedIsNoLock)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QFile left(QDir(root.path()).filePath(DataRootLock::fileName));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("4242\nsomewhere\nkorumbela\n");
    left.close();

    // A process of its own that takes the lock, says so, and is killed holding it.
    QProcess holder;
    holder.start(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("exec 9<\"$0\" && flock --exclusive 9 && echo locked && exec sleep 600"), left.fileName()});
    ASSERT_TRUE(holder.waitForStarted(busyMachineLimitMs)) << holder.errorString().toStdString();
    while (!holder.readAllStandardOutput().contains("locked"))
        ASSERT_TRUE(holder.waitForReadyRead(busyMachineLimitMs)) << holder.readAllStandardError().toStdString();
    EXPECT_EQ(DataRootLock(root.path()).state(), State::heldByAnother);
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(busyMachineLimitMs));

    EXPECT_EQ(DataRootLock(root.path()).state(), State::held);
}

// The program starts others that outlive it (a speech daemon): they must not keep its lock.
TEST(DataRootLock, AProgramStartedByTheHolderDoesNotKeepIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto holder = std::make_unique<DataRootLock>(root.path());
    ASSERT_EQ(holder->state(), State::held);
    QProcess started;
    started.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(started.waitForStarted(busyMachineLimitMs));

    holder.reset();
    EXPECT_EQ(DataRootLock(root.path()).state(), State::held);
    started.kill();
    started.waitForFinished(busyMachineLimitMs);
}

// A link in the lock file's place is not followed: the lock stays in the data root.
TEST(DataRootLock, ALinkInThePlaceOfTheFileIsNotFollowed)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(root.isValid() && elsewhere.isValid());
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("made-through-a-link"));
    ASSERT_TRUE(QFile::link(target, QDir(root.path()).filePath(DataRootLock::fileName)));

    const DataRootLock lock(root.path());
    EXPECT_EQ(lock.state(), State::held) << "the folder itself is locked";
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(DataRootLock(root.path()).state(), State::heldByAnother);
}

} // namespace
