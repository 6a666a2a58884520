/*
 * Exercises the store that keeps pending progress rows as JSON files in one folder: a file per
 * learner id, one for rows without a learner and one for the next login. Rows are appended,
 * removed once accepted, and a file goes away with its last row. A file that cannot be read as
 * rows is refused whole and renamed with a damaged suffix, so later adds start afresh without
 * losing the old bytes. The tests look at the folder's contents as well as at the rows read back.
 */
#include "home/data/datasource/pending_progress_store.h"

#include "support/damaged_files.h"
#include "support/log_capture.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <limits>

namespace {

// The first row leaves its times unset and its speed at 0; the second sets both times, one with
// milliseconds, and a fractional speed. A round trip of the two therefore covers null as well as
// filled values.
QList<UserProgressTableData> someRows()
{
    UserProgressTableData open = progressRow(QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("mr"),
        QStringLiteral("in_progress"), 0, std::nullopt, 0, 0);
    open.id = 4;
    UserProgressTableData done = progressRow(QStringLiteral("3"), QStringLiteral("32"), QStringLiteral("mr"),
        QStringLiteral("completed"), 1, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC), 25.5, 95);
    done.id = 5;
    done.last_update_at_server = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10), Qt::UTC);
    done.score = 3;
    return {open, done};
}

// A file that cannot be opened gives the same empty result as an empty one, so compare with known
// content.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PendingProgressStoreTest : public ::testing::Test {
protected:
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    PendingProgressStore store {folder.path()};
};

TEST_F(PendingProgressStoreTest, KeepsEachLearnersRowsInTheirOwnFileAndReadsThemBackExactly)
{
    EXPECT_TRUE(store.rowsOf(7).isEmpty()) << "no file: nothing pending";
    store.add(7, someRows());
    store.add(std::nullopt, {someRows().first()});
    EXPECT_EQ(store.rowsOf(7), someRows());
    EXPECT_TRUE(store.rowsOf(8).isEmpty());
    EXPECT_EQ(store.rowsOf(std::nullopt), QList<UserProgressTableData> {someRows().first()});
    EXPECT_EQ(files(), (QStringList {QStringLiteral("pending_progress_7.json"), QStringLiteral("pending_progress_unassigned.json")}))
        << "no temporary file is left behind";

    store.add(7, {someRows().last()});
    EXPECT_EQ(store.rowsOf(7), someRows() + QList<UserProgressTableData> {someRows().last()}) << "appended";
}

TEST_F(PendingProgressStoreTest, RemovesEachAcceptedRowOnceAndTheFileWithTheLastRow)
{
    const QList<UserProgressTableData> rows = someRows();
    // The file now holds open, done, open. Removing one open takes the first match only and leaves
    // done, open.
    store.add(7, rows + QList<UserProgressTableData> {rows.first()});
    store.remove(7, {rows.first()});
    EXPECT_EQ(store.rowsOf(7), (QList<UserProgressTableData> {rows.last(), rows.first()}));

    UserProgressTableData changed = rows.last();
    changed.status = QStringLiteral("in_progress");
    const QByteArray before = bytesOf(store.fileOf(7));
    store.remove(7, {changed});
    EXPECT_EQ(bytesOf(store.fileOf(7)), before) << "a row that is not there removes nothing";

    // Both remaining rows match, though the file has them in the other order, so nothing is left
    // and the file itself must go.
    store.remove(7, rows);
    EXPECT_FALSE(QFile::exists(store.fileOf(7)));
    EXPECT_TRUE(files().isEmpty());
}

// A file of one good row but for the value of one key, written as it stands.
QByteArray oneRowWith(const char* key, const char* value)
{
    QByteArray row = R"([{"id":4,"lesson_id":"3","lesson_name":"L","language":"mr","status":"completed","sublesson_id":"31",)"
                     R"("lesson_completed":1,"last_update_at_server":null,"last_update_at_local":null,"speed":1,"accuracy":2,"score":3}])";
    // The leading quote keeps id from matching inside lesson_id or sublesson_id.
    const QByteArray name = '"' + QByteArray(key) + "\":";
    const qsizetype from = row.indexOf(name) + name.size();
    qsizetype to = from;
    // The scan stops at the comma or brace that ends the value, which works because no value in
    // this row contains either. For id and 4.5 it covers the single character 4, so the row then
    // begins with an id of 4.5. The key must exist in the row, or the scan would start at the
    // wrong place.
    while (row.at(to) != ',' && row.at(to) != '}')
        ++to;
    return row.replace(from, to - from, value);
}

// Forms of a file that is not a list of rows: each is refused whole, never read in part.
const QByteArray kDamagedFiles[] = {
    QByteArray("{not json"),
    QByteArray(R"({"id":1})"),
    QByteArray(R"([{"id":"x"}])"),
    // Numbers that no id, flag or time can hold: too large, too small, not whole.
    oneRowWith("id", "1234567890123456789012345678"),
    oneRowWith("id", "-9.3e18"),
    oneRowWith("id", "4.5"),
    oneRowWith("lesson_completed", "1e300"),
    oneRowWith("last_update_at_server", "1709647629000.5"),
    oneRowWith("last_update_at_local", "-1e30"),
};

TEST(PendingProgressFile, AGoodRowIsReadAsItStands)
{
    EXPECT_EQ(PendingProgressStore::fromJson(oneRowWith("id", "4")).size(), 1) << "only the changed value spoils a file";
}

TEST_F(PendingProgressStoreTest, TheLargestIdsAndTimesAreReadBackExactly)
{
    QList<UserProgressTableData> rows = someRows();
    // A double cannot hold 9223372036854775807 and would round it up by one, so the comparison
    // fails if ids pass through one on the way to or from the file.
    rows[0].id = std::numeric_limits<qint64>::max();
    rows[1].id = std::numeric_limits<qint64>::min();
    rows[1].lesson_completed = 0;
    store.add(7, rows);
    EXPECT_EQ(store.rowsOf(7), rows);
}

// A file that cannot be understood is never read as rows nor lost: adding moves it aside, and so
// does reading it for the learner's login.
TEST_F(PendingProgressStoreTest, ADamagedFileIsMovedAsideNotOverwritten)
{
    const std::function<void(PendingProgressStore&)> uses[] = {
        [](PendingProgressStore& s) {
            s.add(7, someRows());
            EXPECT_EQ(s.rowsOf(7), someRows());
        },
        [](PendingProgressStore& s) {
            EXPECT_TRUE(s.readableRowsOf(7).isEmpty());
            EXPECT_FALSE(QFile::exists(s.fileOf(7)));
        },
    };
    for (const auto& use : uses) {
        for (const QByteArray& damaged : kDamagedFiles) {
            SCOPED_TRACE(damaged.toStdString());
            // Copies set aside by earlier rounds must go first, or the count of one below would
            // include them.
            for (const QString& name : files())
                QFile::remove(folder.filePath(name));
            QFile file(store.fileOf(7));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
            file.close();
            // A plain read reports the damage by throwing and leaves the move to the uses below,
            // whose log is captured from here on.
            EXPECT_THROW(store.rowsOf(7), PendingProgressStore::Error);

            LogCapture log;
            use(store);
            const QStringList aside = files().filter(QStringLiteral("pending_progress_7.json.damaged-"));
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(bytesOf(folder.filePath(aside.first())), damaged);
            EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The pending progress file could not be read")));
        }
    }
}

TEST_F(PendingProgressStoreTest, ReadingForTheLoginGivesTheRowsOfAGoodFileAndLeavesIt)
{
    EXPECT_TRUE(store.readableRowsOf(7).isEmpty());
    store.add(7, someRows());
    EXPECT_EQ(store.readableRowsOf(7), someRows());
    EXPECT_EQ(files(), QStringList {QStringLiteral("pending_progress_7.json")});
}

// Rows whose learner was lost (with the preferences) wait for whoever logs in next, who takes
// them as their own, once.
TEST_F(PendingProgressStoreTest, TheNextLoginTakesTheRowsKeptForItOnce)
{
    store.add(7, {someRows().last()});
    store.addForNextLogin({someRows().first()});
    store.addForNextLogin({someRows().last()});
    EXPECT_EQ(files(), (QStringList {QStringLiteral("pending_progress_7.json"), QStringLiteral("pending_progress_next_login.json")}));

    // The result is the number of rows handed over. Learner 7 already had one row, so the two are
    // appended after it in the order they were kept, and the shared file disappears; learner 8
    // then gets 0.
    EXPECT_EQ(store.handNextLoginRowsTo(7), 2);
    EXPECT_EQ(store.rowsOf(7), (QList<UserProgressTableData> {someRows().last(), someRows().first(), someRows().last()}));
    EXPECT_EQ(files(), QStringList {QStringLiteral("pending_progress_7.json")});
    EXPECT_EQ(store.handNextLoginRowsTo(8), 0) << "taken once";
    EXPECT_TRUE(store.rowsOf(8).isEmpty());
}

class DamagedPendingFile : public ::testing::TestWithParam<DamagedForm> {
protected:
    QTemporaryDir folder;
    PendingProgressStore store {folder.path()};
};

// At start every pending file is looked at: one that cannot be read is moved aside as it is,
// without waiting on it; good files stay.
TEST_P(DamagedPendingFile, IsMovedAsideAtStartWithoutWaitingOnIt)
{
    const QString damaged = store.fileOf(std::nullopt);
    ASSERT_TRUE(GetParam().make(damaged));
    store.add(7, someRows());
    const QByteArray good = bytesOf(store.fileOf(7));

    LogCapture log;
    // Opening a FIFO for reading normally blocks until a writer opens it, so the watchdog has to
    // be in place before the first read of the damaged path.
    FifoWatchdog watchdog({damaged, damaged + QStringLiteral(".target")});
    EXPECT_THROW(store.rowsOf(std::nullopt), PendingProgressStore::Error);
    const QStringList setAside = store.setAsideUnreadable();
    ASSERT_TRUE(watchdog.finish()) << "the store waited on the FIFO";

    EXPECT_EQ(setAside, QStringList {QStringLiteral("pending_progress_unassigned.json")});
    const QStringList aside = entriesStartingWith(folder.path(), QStringLiteral("pending_progress_unassigned.json.damaged-"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(isForm(folder.filePath(aside.first()), GetParam()));
    EXPECT_EQ(bytesOf(store.fileOf(7)), good);
    // The damaged entry no longer has its original name, so a second pass finds nothing to report.
    EXPECT_TRUE(store.setAsideUnreadable().isEmpty()) << "told of once";
}

// The content given to the forms is a valid file without its last nine bytes. That cuts off the
// closing bracket, so it cannot be parsed.
INSTANTIATE_TEST_SUITE_P(Forms, DamagedPendingFile,
    ::testing::ValuesIn(damagedForms(PendingProgressStore::toJson(someRows()).chopped(9))),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
