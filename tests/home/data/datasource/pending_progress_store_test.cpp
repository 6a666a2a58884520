#include "home/data/datasource/pending_progress_store.h"

#include "support/log_capture.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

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
    store.add(7, rows + QList<UserProgressTableData> {rows.first()});
    store.remove(7, {rows.first()});
    EXPECT_EQ(store.rowsOf(7), (QList<UserProgressTableData> {rows.last(), rows.first()}));

    UserProgressTableData changed = rows.last();
    changed.status = QStringLiteral("in_progress");
    const QByteArray before = bytesOf(store.fileOf(7));
    store.remove(7, {changed});
    EXPECT_EQ(bytesOf(store.fileOf(7)), before) << "a row that is not there removes nothing";

    store.remove(7, rows);
    EXPECT_FALSE(QFile::exists(store.fileOf(7)));
    EXPECT_TRUE(files().isEmpty());
}

// A file that cannot be understood is never read as rows nor lost: adding moves it aside.
TEST_F(PendingProgressStoreTest, ADamagedFileIsMovedAsideNotOverwritten)
{
    for (const QByteArray& damaged : {QByteArray("{not json"), QByteArray(R"({"id":1})"), QByteArray(R"([{"id":"x"}])")}) {
        SCOPED_TRACE(damaged.toStdString());
        for (const QString& name : files())
            QFile::remove(folder.filePath(name));
        QFile file(store.fileOf(7));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        EXPECT_THROW(store.rowsOf(7), PendingProgressStore::Error);

        LogCapture log;
        store.add(7, someRows());
        EXPECT_EQ(store.rowsOf(7), someRows());
        const QStringList aside = files().filter(QStringLiteral("pending_progress_7.json.damaged-"));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(bytesOf(folder.filePath(aside.first())), damaged);
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The pending progress file could not be read")));
    }
}

} // namespace
