// Every file the program writes itself, against every way the disk refuses a write (real files in a
// folder of the test's own, the system calls of the writes put through the faulty disk), and a
// process killed between a write and its rename: afterwards the content is the old or the new, whole,
// never empty or cut, nothing is left beside it, the learner is told once, and no progress row is
// lost.

#include "core/platform/checked_write.h"
#include "helpers/file_write_kill_helper.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
#include "home/presentation/logic/other_controller/start_files.h"
#include "support/busy_machine.h"
#include "support/program_files.h"
#include "support/scratch_processes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

namespace {

using program_files::Files;
using program_files::ProgramFile;
using Fault = FaultyDisk::FileFault;

struct Refusal {
    const char* name;
    Fault fault;
};

const Refusal refusals[] = {
    {"full_at_the_write", Fault::fullAtWrite},
    {"full_at_the_wait_for_the_disk", Fault::fullAtSync},
    {"full_said_at_the_close", Fault::fullAtClose},
    {"a_short_file_where_the_writes_said_all", Fault::shortFile},
    {"a_read_only_file", Fault::readOnlyFile},
    {"a_read_only_folder", Fault::readOnlyFolder},
    {"a_rename_refused", Fault::renameRefused},
};

bool isFull(Fault fault)
{
    return fault == Fault::fullAtWrite || fault == Fault::fullAtSync || fault == Fault::fullAtClose || fault == Fault::shortFile;
}

QString describe(const Files& files)
{
    QStringList lines;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        lines << it.key() + QStringLiteral(" (%1 bytes)").arg(it.value().size());
    return lines.join(QStringLiteral(", "));
}

// What the learner heard of the disk in the alerts of the notice.
int timesSaid(const FakePlatform& fake, const QString& message)
{
    QCoreApplication::sendPostedEvents();
    return int(fake.transcript.lines().filter(QStringLiteral("say en-US 0.5 \"")).filter(message).size());
}

class RefusedFileWrites : public ::testing::TestWithParam<ProgramFile> {};

TEST_P(RefusedFileWrites, TheOldContentStaysWholeAndTheLearnerIsToldOnce)
{
    const ProgramFile& file = GetParam();
    for (const std::optional<Refusal> refusal : [] {
             std::vector<std::optional<Refusal>> all {std::nullopt};
             all.insert(all.end(), std::begin(refusals), std::end(refusals));
             return all;
         }()) {
        SCOPED_TRACE(refusal ? refusal->name : "a disk that takes it");
        const QTemporaryDir root;
        FaultyDisk disk;
        program_files::Scene scene(root.path(), disk);
        DatabaseOpeningNotice notice;
        notice.watchForDamage();
        const std::unique_ptr<program_files::FileWrite> write = file.make(scene);
        write->putOld();
        ASSERT_EQ(write->files(), write->oldFiles()) << describe(write->files()).toStdString();
        if (refusal)
            disk.refuseFiles(write->folder(), refusal->fault);
        const int fullBefore = WriteRefusals::count(WriteRefusals::Kind::diskFull);

        const bool saved = write->writeNew();

        const Files after = write->files();
        const bool refused = after != write->newFiles();
        EXPECT_TRUE(after == write->oldFiles() || after == write->newFiles())
            << "old or new, whole, and nothing beside it: " << describe(after).toStdString();
        // A file that is not there cannot be read-only, and a write that does not wait for the disk
        // never hears of a disk found full then.
        EXPECT_EQ(refused, refusal.has_value() && !(refusal->fault == Fault::fullAtSync && !file.synced)
                && !(refusal->fault == Fault::readOnlyFile && !file.replacesAFile))
            << "refused exactly when the disk refused";
        if (write->saysWhetherSaved()) {
            EXPECT_EQ(saved, !refused) << "a refused write is never reported as saved";
        }
        EXPECT_EQ(write->whatIsLost(), QString());

        const bool full = refused && isFull(refusal->fault);
        const int saidFull = timesSaid(scene.fake, DatabaseOpeningNotice::diskFullMessage);
        const int saidCannotWrite = timesSaid(scene.fake, DatabaseOpeningNotice::fileCannotBeWrittenMessage);
        if (file.toldByNotice) {
            EXPECT_EQ(saidFull, full ? 1 : 0) << scene.fake.transcript.lines().join(u'\n').toStdString();
            EXPECT_EQ(saidCannotWrite, refused && !full ? 1 : 0) << scene.fake.transcript.lines().join(u'\n').toStdString();
        } else {
            EXPECT_EQ(saidFull + saidCannotWrite, 0) << "its own failure view tells it";
            EXPECT_EQ(WriteRefusals::count(WriteRefusals::Kind::diskFull) > fullBefore, full)
                << "counted, so that the view can say there is no room";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProgramFile, RefusedFileWrites, ::testing::ValuesIn(program_files::all()),
    [](const auto& info) { return std::string(info.param.name); });

// A run that meets the disk again and again, at every file, hears of it once per cause.
TEST(RefusedFileWritesInOneRun, EachCauseIsToldOnce)
{
    struct Case {
        Fault fault;
        const QString& told;
        const QString& notTold;
    };
    for (const Case& c : {Case {Fault::fullAtWrite, DatabaseOpeningNotice::diskFullMessage, DatabaseOpeningNotice::fileCannotBeWrittenMessage},
             Case {Fault::readOnlyFolder, DatabaseOpeningNotice::fileCannotBeWrittenMessage, DatabaseOpeningNotice::diskFullMessage}}) {
        const QTemporaryDir root;
        FaultyDisk disk;
        program_files::Scene scene(root.path(), disk);
        DatabaseOpeningNotice notice;
        notice.watchForDamage();
        std::vector<std::unique_ptr<program_files::FileWrite>> writes;
        for (const ProgramFile& file : program_files::all()) {
            writes.push_back(file.make(scene));
            writes.back()->putOld();
        }
        disk.refuseFiles(root.path(), c.fault);
        for (int round = 0; round < 2; ++round)
            for (const auto& write : writes)
                write->writeNew();
        EXPECT_EQ(timesSaid(scene.fake, c.told), 1) << scene.fake.transcript.lines().join(u'\n').toStdString();
        EXPECT_EQ(timesSaid(scene.fake, c.notTold), 0);
        for (const auto& write : writes)
            EXPECT_EQ(write->files(), write->oldFiles()) << describe(write->files()).toStdString();
    }
}

// The files refused before the alert over the first screen (the preferences written as the
// program starts) are told in it.
TEST(RefusedFileWritesInOneRun, ThoseRefusedBeforeTheFirstScreenAreToldInItsAlert)
{
    const QTemporaryDir root;
    FaultyDisk disk;
    program_files::Scene scene(root.path(), disk);
    const auto write = program_files::named(QStringLiteral("preferences")).make(scene);
    disk.refuseFiles(write->folder(), Fault::fullAtClose);
    write->writeNew();

    DatabaseOpeningNotice notice;
    notice.watchForDamage();
    notice.show(DatabaseOpeningNotice::check(scene.services->database()));
    EXPECT_EQ(scene.fake.dialogs.topText(), DatabaseOpeningNotice::diskFullMessage);
    EXPECT_EQ(timesSaid(scene.fake, DatabaseOpeningNotice::diskFullMessage), 1);
}

// ---- killed between the write and its rename ----

class KilledBeforeTheRename : public ::testing::TestWithParam<ProgramFile> {};

TEST_P(KilledBeforeTheRename, TheOldContentStaysWholeAndTheNextStartSweepsWhatWasLeft)
{
    const ProgramFile& file = GetParam();
    const QTemporaryDir root;
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What the helper's own temporary folders leave when it is killed goes with the test's folder.
    environment.insert(QStringLiteral("TMPDIR"), root.path());
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(KORUMBELA_FILE_WRITE_KILL_HELPER_PATH), {root.path(), QString::fromLatin1(file.name)});
    ASSERT_TRUE(helper.waitForFinished(busyMachineLimitMs)) << "the helper did not end";
    const QString said = QString::fromLocal8Bit(helper.readAllStandardError());
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << said.toStdString();
    ASSERT_TRUE(said.contains(QLatin1String(file_write_kill::kKilled))) << said.toStdString();

    // The next start, over what the killed run left.
    FaultyDisk disk;
    program_files::Scene scene(root.path(), disk);
    const std::unique_ptr<program_files::FileWrite> write = file.make(scene);
    Files left = write->files();
    EXPECT_FALSE(left == write->oldFiles()) << "the new copy waits beside the file, whole: " << describe(left).toStdString();
    left.removeIf([](const auto& entry) { return entry.key().contains(QLatin1String(".writing-")); });
    EXPECT_EQ(left, write->oldFiles()) << "the old content, whole: " << describe(left).toStdString();

    start_files::settle(false, scene.support(), scene.services->database(), scene.services->useCases());
    EXPECT_EQ(write->files(), write->oldFiles()) << "nothing is left beside it: " << describe(write->files()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryProgramFile, KilledBeforeTheRename, ::testing::ValuesIn(program_files::all()),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
