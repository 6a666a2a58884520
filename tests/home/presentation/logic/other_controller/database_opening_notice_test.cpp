#include "home/presentation/logic/other_controller/database_opening_notice.h"

#include "core/database/sqlite_file.h"
#include "core/util/form_validator.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/fakes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

namespace {

QString databasePath()
{
    return QDir(Platform::current().folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
}

void writeFile(const QByteArray& bytes)
{
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct NoticeCase {
    const char* name;
    std::function<void()> prepare;
    QStringList messages;
};

void PrintTo(const NoticeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DatabaseOpeningNoticeTable : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(DatabaseOpeningNoticeTable, TellsTheLearnerWhatBecameOfTheFile)
{
    FakePlatform fake;
    GetParam().prepare();
    LogCapture log;
    HomeRemoteDatasource database;
    EXPECT_EQ(DatabaseOpeningNotice::check(database), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Files, DatabaseOpeningNoticeTable,
    ::testing::Values(NoticeCase {"a_new_file", [] {}, {}},
        NoticeCase {"a_good_file",
            [] {
                HomeRemoteDatasource database;
                database.userVersion();
            },
            {}},
        NoticeCase {"a_newer_version",
            [] {
                SqliteFile file(databasePath());
                file.exec(QStringLiteral("PRAGMA user_version = 3"));
            },
            {DatabaseOpeningNotice::newerVersionMessage}},
        NoticeCase {"a_malformed_file",
            [] {
                {
                    HomeRemoteDatasource database;
                    database.userVersion();
                }
                QFile file(databasePath());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                QByteArray bytes = file.readAll();
                file.close();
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
    fake.transcript.clear();
    fake.dialogs.answer();
    EXPECT_EQ(fake.transcript.lines(),
        (QStringList {QStringLiteral("close dialog ") + Dialogs::alertDialogName, QStringLiteral("stop speech")}));
}

} // namespace
