/*
 * Checks what the learner is told when the database file is in trouble, at the start and while the
 * program runs. A table of files prepared on disk is passed through a fresh datasource to the
 * static check, which returns the messages. Two further tests drive a notice object: show puts
 * messages up directly, while watchForDamage lets reports of refused writes reach it later through
 * posted events. The fake platform must exist before a path is asked for, since the folder comes
 * from the current platform.
 */
#include "home/presentation/logic/other_controller/database_opening_notice.h"

#include "core/database/damaged_files.h"
#include "core/database/sqlite_file.h"
#include "core/platform/checked_write.h"
#include "core/util/form_validator.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/fakes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <functional>

namespace {

// Asks the current platform for the folder at each call, so the path belongs to the fake platform
// of the running test.
QString databasePath()
{
    return QDir(Platform::current().folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
}

void writeFile(const QByteArray& bytes)
{
    QFile file(databasePath());
    // A failed assertion here returns from this helper alone; the calling test goes on. The file
    // is closed when the helper returns, so the bytes are on disk before the datasource looks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct NoticeCase {
    const char* name;
    // Runs inside the test body, once the fake platform is there. Preparing the file while the
    // table is built would be too early.
    std::function<void()> prepare;
    QStringList messages;
};

// GoogleTest finds this by name and prints the case's name in a failure, not the raw bytes of the
// struct.
void PrintTo(const NoticeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DatabaseOpeningNoticeTable : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(DatabaseOpeningNoticeTable, TellsTheLearnerWhatBecameOfTheFile)
{
    FakePlatform fake;
    // The file has to be in place before the datasource below is built and checked.
    GetParam().prepare();
    LogCapture log;
    HomeRemoteDatasource database;
    EXPECT_EQ(DatabaseOpeningNotice::check(database), GetParam().messages);
}

// An empty file counts as new and brings no message, as SQLite takes a file of zero bytes for an
// empty database, while a single byte is already enough to have the file moved aside.
INSTANTIATE_TEST_SUITE_P(Files, DatabaseOpeningNoticeTable,
    ::testing::Values(NoticeCase {"a_new_file", [] {}, {}},
        NoticeCase {"a_good_file",
            [] {
                // This datasource is gone when the lambda returns, so the test's own one meets a
                // file left by an earlier run.
                HomeRemoteDatasource database;
                database.userVersion();
            },
            {}},
        NoticeCase {"a_newer_version",
            [] {
                SqliteFile file(databasePath());
                // The row holds while 3 is above the version the program knows; once the program
                // reaches 3, a larger number is needed here.
                file.exec(QStringLiteral("PRAGMA user_version = 3"));
            },
            {DatabaseOpeningNotice::newerVersionMessage}},
        NoticeCase {"a_malformed_file",
            [] {
                {
                    // The inner block ends the datasource before its file is read and rewritten
                    // underneath.
                    HomeRemoteDatasource database;
                    database.userVersion();
                }
                QFile file(databasePath());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                QByteArray bytes = file.readAll();
                file.close();
                // A SQLite file starts with a 100-byte header, followed by the header of the first
                // page. Overwriting bytes 100 to 129 keeps the file recognisable as a database but
                // makes its first page unreadable.
                bytes.replace(100, 30, QByteArray(30, '\xff'));
                writeFile(bytes);
            },
            {DatabaseOpeningNotice::movedAsideMessage}},
        NoticeCase {"no_database", [] { writeFile(QByteArray(4096, 'x')); }, {DatabaseOpeningNotice::movedAsideMessage}},
        NoticeCase {"one_byte", [] { writeFile(QByteArray(1, 'S')); }, {DatabaseOpeningNotice::movedAsideMessage}},
        NoticeCase {"an_empty_file", [] { writeFile({}); }, {}},
        NoticeCase {"a_folder_in_its_place", [] { ASSERT_TRUE(QDir().mkpath(databasePath())); },
            {DatabaseOpeningNotice::cannotOpenMessage}},
        NoticeCase {"no_folder",
            [] {
                // A file where the folder of the database should be.
                const QString folder = Platform::current().folders->applicationSupport();
                // The folder has to go first, since no file can be created under a name that a
                // folder holds.
                ASSERT_TRUE(QDir(folder).removeRecursively());
                QFile blocker(folder);
                ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            },
            {DatabaseOpeningNotice::cannotOpenMessage}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseOpeningNotice, ShowsTheSharedAlertSpeaksItAndStopsSpeakingWhenClosed)
{
    FakePlatform fake;
    fake.speech.speechDurationMs = -1; // still speaking when the learner closes it
    DatabaseOpeningNotice notice;
    notice.show({DatabaseOpeningNotice::cannotOpenMessage});
    EXPECT_EQ(fake.transcript.lines(),
        (QStringList {QStringLiteral("dialog ") + Dialogs::alertDialogName,
            QStringLiteral("say en-US 0.5 \"") + DatabaseOpeningNotice::cannotOpenMessage + u'"'}));
    EXPECT_EQ(fake.dialogs.topText(), DatabaseOpeningNotice::cannotOpenMessage);
    // Cleared so that the lines compared next come from the closing alone.
    fake.transcript.clear();
    fake.dialogs.answer();
    EXPECT_EQ(fake.transcript.lines(),
        (QStringList {QStringLiteral("close dialog ") + Dialogs::alertDialogName, QStringLiteral("stop speech")}));
}

// A skip on a full disk: the table refuses its row and the pending progress beside it refuses it
// too, in one piece of work. The learner gets one alert with both messages, not one alert over
// another (each would take the keyboard, and a window manager may give it back to no window when
// both close at once); a refusal met while it is open is told when it closes.
TEST(DatabaseOpeningNotice, WhatOneWorkMeetsIsToldInOneAlertAndWhatComesWhileItIsOpenAfterIt)
{
    FakePlatform fake;
    fake.speech.speechDurationMs = -1;
    DatabaseOpeningNotice notice;
    notice.watchForDamage();
    const QString support = Platform::current().folders->applicationSupport();
    // The file is the same at each call, so the cause alone decides which message is due.
    const auto refuse = [&](WriteOutcome::Cause cause) {
        WriteRefusals::report(QDir(support).filePath(QStringLiteral("pending_progress_2.json")),
            {cause, QStringLiteral("it cannot be written")}, false);
    };
    // The one alert up says the text, spoken since the transcript was last cleared.
    const auto oneAlertSays = [&](const QString& text, const char* why) {
        // The helper is called at two points; the trace tells which of them failed.
        SCOPED_TRACE(why);
        EXPECT_EQ(fake.dialogs.openDialogs().size(), 1);
        EXPECT_EQ(fake.dialogs.topText().toStdString(), text.toStdString());
        const QString said = QStringLiteral("say en-US 0.5 \"");
        // The spoken lines are joined before the comparison, so a text spoken twice fails as well
        // as a wrong one.
        EXPECT_EQ(fake.transcript.lines().filter(said).join(u'\n').toStdString(), (said + text + u'"').toStdString());
        fake.transcript.clear();
    };

    ASSERT_TRUE(db::DamagedFiles::reportCannotWrite(databasePath(), QStringLiteral("database or disk is full")));
    refuse(WriteOutcome::Cause::diskFull);
    // The same refusal again must not add a second sentence to the alert.
    refuse(WriteOutcome::Cause::diskFull);
    EXPECT_FALSE(fake.dialogs.hasDialog()) << "never inside the write that failed";
    // Delivers the queued work without an event loop. The three reports above were made before it,
    // so they share one alert.
    QCoreApplication::sendPostedEvents();
    oneAlertSays(DatabaseOpeningNotice::cannotSaveMessage + u' ' + DatabaseOpeningNotice::diskFullMessage, "one work");

    // Met while it is open: a refusal, and what the start has to tell.
    refuse(WriteOutcome::Cause::readOnlyFile);
    QCoreApplication::sendPostedEvents();
    // With an alert open, show must hold its message back, just as a reported refusal is held.
    notice.show({DatabaseOpeningNotice::movedAsideMessage});
    EXPECT_EQ(fake.dialogs.openDialogs().size(), 1) << "one alert at a time";
    EXPECT_TRUE(fake.transcript.lines().isEmpty()) << fake.transcript.lines().join(u'\n').toStdString();
    // Closing the first alert brings up the next at once: no posted events are sent between this
    // line and the check.
    fake.dialogs.answer();
    oneAlertSays(DatabaseOpeningNotice::fileCannotBeWrittenMessage + u' ' + DatabaseOpeningNotice::movedAsideMessage,
        "after it closed");

    fake.dialogs.answer();
    // The full disk was already told in the first alert, so this report stays silent although no
    // alert is open now.
    refuse(WriteOutcome::Cause::diskFull);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(fake.dialogs.hasDialog()) << "each message once in a run";
}

} // namespace
