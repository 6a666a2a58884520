/*
 * Runs the settling of files at program start against a real server harness and checks what
 * becomes of progress rows and damaged files. The first tests fill the progress table, settle once
 * or twice, and look at which pending file holds the rows, what is uploaded and which messages are
 * returned. The parameterised test then puts a damaged item at the path of one start file at a
 * time and expects it to be renamed aside and told of by a single message. Settling a second time
 * on the same harness stands for the next start, so whatever the first call left on disk and in
 * the database is its input.
 */
#include "home/presentation/logic/other_controller/start_files.h"

#include "home/data/datasource/database_progress_source.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/pending_progress_store.h"
#include "support/damaged_files.h"
#include "support/log_capture.h"
#include "support/table_rows.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {

using Answer = LoopbackServer::Answer;

const QString upload = QStringLiteral("/api/v2/user_progress_trackings");
const QString login = QStringLiteral("/api/v2/sessions/login");

class StartFilesTest : public ::testing::Test {
protected:
    StartFilesTest()
    {
        // Both answers are in place before a test body runs. The login answer carries learner id
        // 9, which is why the upload test watches the pending file of learner 9.
        h.server.answer(QStringLiteral("POST"), upload, Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("saved")}}));
        h.server.answer(QStringLiteral("POST"), login,
            Answer::json(QJsonObject {{QStringLiteral("data"),
                QJsonObject {{QStringLiteral("token"), QStringLiteral("tok-asha")},
                    {QStringLiteral("user"), QJsonObject {{QStringLiteral("id"), 9}}}}}}));
    }
    QString support() const { return h.fake.platform.folders->applicationSupport(); }
    QStringList settle(bool preferencesSetAside)
    {
        return start_files::settle(preferencesSetAside, support(), h.database, h.useCases);
    }
    void storeProgress()
    {
        // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper,
        // not the test that called it.
        for (const char* subLesson : {"31", "32"}) {
            ASSERT_EQ(h.database.fillUserProgressTable(
                          completedSubLessonRow(QStringLiteral("Basics"), QString::fromLatin1(subLesson))),
                ProgressSaving::inTable);
        }
    }
    std::size_t tableRows() { return h.database.select(h.database.userProgressTable()).size(); }
    QStringList uploadedSubLessons()
    {
        QStringList ids;
        // Rows are flattened over the requests in the order they came, so one upload of two rows
        // and two uploads of one row give the same list, while a row sent twice shows up twice.
        for (const LoopbackServer::Request& request : h.server.requestsTo(upload))
            for (const QJsonValue& row : request.json.toObject().value(QLatin1String("data")).toArray())
                ids << row.toObject().value(QLatin1String("sub_lesson_id")).toString();
        return ids;
    }

    ServerHarness h;
};

// Damaged preferences lost the id of the learner who was signed in: their rows are not made
// nobody's, they wait for the next login, which sends them under its own session, once.
TEST_F(StartFilesTest, AfterDamagedPreferencesTheProgressGoesUpAtTheNextLogin)
{
    storeProgress();
    LogCapture log;
    EXPECT_EQ(settle(true), QStringList {start_files::preferencesMessage});
    EXPECT_EQ(tableRows(), 0u) << "the next learner starts on an empty table";
    const PendingProgressStore pending(support());
    EXPECT_FALSE(QFileInfo::exists(pending.fileOf(std::nullopt))) << "not the file no login sends";
    ASSERT_TRUE(QFileInfo::exists(pending.nextLoginFile()));

    // The flag is false now, as at a start with good preferences. The rows set aside by the first
    // call must stay in the next-login file and not be sent or told of again.
    EXPECT_TRUE(settle(false).isEmpty()) << "told of once";
    EXPECT_TRUE(h.server.requests().isEmpty()) << "nothing goes up before a login";

    // Declared before the api that is given it, because locals are destroyed in reverse order.
    DatabaseProgressSource progress {h.database};
    RemoteApi api {h.dio, progress};
    const auto result = awaitResult<APIResponse>(
        [&](auto done) { api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); });
    // The login result can arrive before the upload is done, so the checks on the uploaded rows
    // come only after the wait below.
    ASSERT_TRUE(result && result->isSuccess());
    // Once the server took them, nothing is left to send.
    ASSERT_TRUE(waitUntil([&] { return uploadedSubLessons().size() == 2 && !QFileInfo::exists(pending.fileOf(9)); }))
        << uploadedSubLessons().join(u' ').toStdString();
    // The whole list is compared, so a repeated row or another order fails here even though the
    // wait looked only at the count.
    EXPECT_EQ(uploadedSubLessons(), (QStringList {QStringLiteral("31"), QStringLiteral("32")}));
    // The token is the one from the login answer, which shows that the rows went up under the new
    // session.
    EXPECT_EQ(h.server.requestsTo(upload).first().header("Authorization"), QByteArray("Bearer tok-asha"));
    EXPECT_FALSE(QFileInfo::exists(pending.nextLoginFile()));
}

// With the preferences as they were, rows without a learner stay nobody's, as before.
TEST_F(StartFilesTest, WithGoodPreferencesRowsWithoutALearnerStayNobodys)
{
    storeProgress();
    EXPECT_TRUE(settle(false).isEmpty());
    const PendingProgressStore pending(support());
    EXPECT_EQ(pending.rowsOf(std::nullopt).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(pending.nextLoginFile()));
}

// Several damaged pending files, of several learners, are one thing to tell.
TEST_F(StartFilesTest, SeveralDamagedPendingFilesAreToldOfInOneMessage)
{
    const PendingProgressStore pending(support());
    // A directory in place of the file is the damage here: it exists but cannot be read as a file.
    // Creating it also creates the support folder above it.
    ASSERT_TRUE(QDir().mkpath(pending.fileOf(7)));
    ASSERT_TRUE(QDir().mkpath(pending.fileOf(std::nullopt)));
    EXPECT_EQ(settle(false), QStringList {start_files::pendingProgressMessage});
    // Two items are set aside although one message was returned, so neither damaged file is
    // skipped once the first is found.
    EXPECT_EQ(entriesStartingWith(support(), QStringLiteral("pending_progress_")).filter(QStringLiteral(".damaged-")).size(), 2);
}

// Each file read at start, in each damaged form: it is set aside and the learner told once.
struct StartFile {
    // Becomes part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Its path in the support folder.
    std::function<QString(const QString& support)> path;
    // JSON cut off in the middle, from which the damaged forms are built.
    QByteArray truncated;
    // The address is taken when the cases are built; the text is read only in the test body.
    const QString* message;
};

struct StartFileCase {
    StartFile file;
    DamagedForm form;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartFileCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const StartFileCase& c, std::ostream* out)
{
    *out << c.file.name << ' ' << c.form.name;
}

std::vector<StartFileCase> startFileCases()
{
    const StartFile files[] = {
        {"pending_progress", [](const QString& support) { return PendingProgressStore(support).fileOf(7); },
            R"([{"id":4,"lesson_id":"3","less)", &start_files::pendingProgressMessage},
        {"kept_for_the_next_login", [](const QString& support) { return PendingProgressStore(support).nextLoginFile(); },
            R"([{"id":4,"lesson_id":"3","less)", &start_files::pendingProgressMessage},
        {"move_record",
            [](const QString& support) {
                // cleanPath drops a trailing slash, so the suffix extends the folder's own name:
                // "a/b/" gives "a/b.moving", beside the folder, and not "a/b/.moving" inside it.
                // The parent folder is created here because the damaged form is made at this path
                // later.
                const QString content = MediaContentPaths::of(support, QStringLiteral("HI"))->extractedDataPath;
                QDir().mkpath(QFileInfo(QDir::cleanPath(content)).path());
                return QDir::cleanPath(content) + QStringLiteral(".moving");
            },
            R"({"mark":5,"made_content_folder":fal)", &start_files::moveRecordMessage},
    };
    std::vector<StartFileCase> cases;
    for (const StartFile& file : files)
        for (const DamagedForm& form : damagedForms(file.truncated))
            cases.push_back({file, form});
    return cases;
}

class DamagedStartFile : public ::testing::TestWithParam<StartFileCase> {
protected:
    ServerHarness h;
};

TEST_P(DamagedStartFile, IsSetAsideAndToldOfOnceWithoutWaitingOnIt)
{
    const auto& [file, form] = GetParam();
    const QString support = h.fake.platform.folders->applicationSupport();
    // Has to come before the path is damaged, since making the form needs an existing folder.
    ASSERT_TRUE(QDir().mkpath(support));
    const QString path = file.path(support);
    ASSERT_TRUE(form.make(path));

    LogCapture log;
    // Set up before settling, because opening a FIFO to read blocks until a writer comes, and a
    // blocked start would otherwise hang the test run. The second path covers a form that uses a
    // target beside the file.
    FifoWatchdog watchdog({path, path + QStringLiteral(".target")});
    const QStringList told = start_files::settle(false, support, h.database, h.useCases);
    ASSERT_TRUE(watchdog.finish()) << "the start waited on the FIFO";
    EXPECT_EQ(told, QStringList {*file.message});
    const QString folder = QFileInfo(path).path();
    const QStringList aside = entriesStartingWith(folder, QFileInfo(path).fileName() + QStringLiteral(".damaged-"));
    ASSERT_EQ(aside.size(), 1);
    // The item set aside still has the form it was damaged into, so it was moved and not rewritten
    // or emptied.
    EXPECT_TRUE(isForm(folder + u'/' + aside.first(), form));
    EXPECT_TRUE(start_files::settle(false, support, h.database, h.useCases).isEmpty()) << "told of once";
}

// File name and form name together keep each test name unique, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Forms, DamagedStartFile, ::testing::ValuesIn(startFileCases()),
    [](const auto& info) { return std::string(info.param.file.name) + "_" + info.param.form.name; });

} // namespace
