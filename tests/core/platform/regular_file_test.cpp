/*
 * Checks reading a path whole and moving a damaged entry aside, against real entries in temporary
 * folders. The parameterised tests build one damaged form at a path, then either read it or set it
 * aside and look at what the folder holds. The plain tests cover a missing path, links, a file
 * without read permission and repeated damage under one name. Outcomes are compared exactly, so
 * absent, not regular and unreadable must stay distinct.
 */
#include "core/platform/regular_file.h"

#include "support/damaged_files.h"
#include "support/faulty_disk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>


namespace {

using Outcome = regular_file::Contents::Outcome;

// GoogleTest builds a new fixture for each form and test, so path() names nothing until the form's
// make() has run.
class RegularFileForms : public ::testing::TestWithParam<DamagedForm> {
protected:
    QString path() const { return folder.filePath(QStringLiteral("kept.json")); }
    QTemporaryDir folder;
};

// A regular file is read whatever it holds; anything else is refused without waiting on it or
// reading it (a FIFO without a writer, a device without end).
TEST_P(RegularFileForms, OnlyARegularFileIsReadAndNothingWaits)
{
    ASSERT_TRUE(GetParam().make(path()));
    // Has to be in place before the read: a read that blocked would never get as far as finish().
    FifoWatchdog watchdog({path(), path() + QStringLiteral(".target")});
    const regular_file::Contents contents = regular_file::readWhole(path());
    ASSERT_TRUE(watchdog.finish()) << "the reading waited on the FIFO";
    // What counts is whether bytes is set, not whether it is empty: a form with set but empty
    // bytes must still come back as Read.
    if (GetParam().bytes) {
        EXPECT_EQ(contents.outcome, Outcome::Read);
        EXPECT_EQ(contents.bytes, *GetParam().bytes);
        EXPECT_TRUE(contents.error.isEmpty());
    } else {
        EXPECT_EQ(contents.outcome, Outcome::NotRegular);
        EXPECT_TRUE(contents.bytes.isEmpty());
        EXPECT_TRUE(contents.error.contains(path())) << contents.error.toStdString();
    }
}

// Whatever is there is moved aside as it is, and the name is free again.
TEST_P(RegularFileForms, SetAsideMovesTheEntryItselfAndFreesTheName)
{
    ASSERT_TRUE(GetParam().make(path()));
    const std::optional<QString> aside = regular_file::setAside(path());
    ASSERT_TRUE(aside);
    EXPECT_TRUE(aside->startsWith(path() + QStringLiteral(".damaged-"))) << aside->toStdString();
    EXPECT_EQ(entriesStartingWith(folder.path(), QStringLiteral("kept.json.damaged-")).size(), 1);
    // Checked at the new name, so a copy of the contents in place of the entry would not do for a
    // form that is no plain file.
    EXPECT_TRUE(isForm(*aside, GetParam()));
    EXPECT_EQ(regular_file::readWhole(path()).outcome, Outcome::Absent);
}

INSTANTIATE_TEST_SUITE_P(Forms, RegularFileForms, ::testing::ValuesIn(damagedForms("[{\"id\":4,\"less")),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegularFile, NothingThereIsAbsentAndALinkToAFileIsReadThroughIt)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target"));
    const QString link = folder.filePath(QStringLiteral("link"));
    EXPECT_EQ(regular_file::readWhole(target).outcome, Outcome::Absent);
    EXPECT_FALSE(regular_file::setAside(target));

    // The link is made while its target is still missing, so it dangles until the file is written
    // below.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(regular_file::readWhole(link).outcome, Outcome::NotRegular) << "a link to nothing is no file";

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[]");
    file.close();
    const regular_file::Contents contents = regular_file::readWhole(link);
    EXPECT_EQ(contents.outcome, Outcome::Read);
    EXPECT_EQ(contents.bytes, QByteArray("[]"));
}

TEST(RegularFile, AFileThatCannotBeOpenedIsUnreadable)
{
    // Root would read it all the same.
    const WithoutOverridingFilePermissions asALearner;
    ASSERT_TRUE(asALearner.holds());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("locked"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[]");
    file.close();
    // Only after writing and closing: the owner keeps write permission but loses read.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    EXPECT_EQ(regular_file::readWhole(path).outcome, Outcome::Unreadable);
}

// A second damaged file under the same name within the same millisecond keeps the first one.
TEST(RegularFile, SetAsideNeverTakesTheNameOfOneSetAsideBefore)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.json"));
    QStringList asides;
    for (const char* bytes : {"first", "second", "third"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const std::optional<QString> aside = regular_file::setAside(path);
        ASSERT_TRUE(aside);
        asides << *aside;
    }
    // Had the second taken the first one's name, only two entries would be left here.
    ASSERT_EQ(entriesStartingWith(folder.path(), QStringLiteral("kept.json.damaged-")).size(), 3);
    const char* expected[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        QFile file(asides[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(expected[i]));
    }
}

} // namespace
