// What can still be read of a table whose pages are partly damaged, before the file goes aside.

#include "core/database/database_connection.h"
#include "core/database/database_errors.h"
#include "core/database/sqlite_file.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// A table of 400 rows over many leaf pages.
void writeRows(const QString& path)
{
    SqliteFile file(path);
    file.exec(QStringLiteral("CREATE TABLE kept (id INTEGER PRIMARY KEY, text TEXT NOT NULL)"));
    for (int id = 1; id <= 400; ++id)
        file.exec(QStringLiteral("INSERT INTO kept (id, text) VALUES (?, ?)"), {id, QString(60, QLatin1Char(char('a' + id % 26)))});
}

// Zeroes the leaf that the table's root points to from its middle cell; the page's number.
int zeroAMiddleLeaf(const QString& path)
{
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        SqliteFile file(path);
        root = file.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'kept'")).toLongLong();
        pageSize = file.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((root - 1) * pageSize))
        return 0;
    const QByteArray page = file.read(pageSize);
    // An interior page of a table: its cells begin with the number of the child page.
    if (page.size() != pageSize || page.at(0) != 5)
        return 0;
    const auto number = [&](qsizetype at, int bytes) {
        qint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(page.at(at + i));
        return value;
    };
    const qint64 cells = number(3, 2);
    const qint64 cell = number(12 + 2 * (cells / 2), 2);
    const qint64 leaf = number(cell, 4);
    if (!file.seek((leaf - 1) * pageSize) || file.write(QByteArray(pageSize, '\0')) != pageSize)
        return 0;
    return int(leaf);
}

TEST(DamagedFileRead, RowsOnBothSidesOfADamagedPageAreReadInOrderAndTheFileIsNotWritten)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("damaged.db"));
    writeRows(path);
    ASSERT_GT(zeroAMiddleLeaf(path), 0);
    const QByteArray before = hashOf(path);
    LogCapture log;

    const std::vector<db::SqlRow> rows = db::DatabaseConnection::readableRowsOf(path, QStringLiteral("kept"));

    QList<int> ids;
    for (const db::SqlRow& row : rows) {
        ids << row.value(QStringLiteral("id")).toInt();
        EXPECT_EQ(row.value(QStringLiteral("text")).toString().size(), 60);
    }
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(ids.first(), 1) << "read forwards up to the damage";
    EXPECT_EQ(ids.last(), 400) << "and backwards down to it";
    EXPECT_LT(ids.size(), 400) << "the damaged page's rows are gone";
    // What is missing is the one page: a single gap, every row else once and in order.
    int gaps = 0;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        EXPECT_GT(ids[i], ids[i - 1]);
        gaps += ids[i] != ids[i - 1] + 1 ? 1 : 0;
    }
    EXPECT_EQ(gaps, 1);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Reading the damaged database file stopped: database disk image is malformed")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(hashOf(path), before) << "opened to read only";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("damaged.db")}) << "no journal made";
}

TEST(DamagedFileRead, AFileThatIsNoDatabaseGivesNoRow)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("garbage.db"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    LogCapture log;
    EXPECT_TRUE(db::DatabaseConnection::readableRowsOf(path, QStringLiteral("kept")).empty());
    EXPECT_THROW(db::DatabaseConnection::readableRowsOf(dir.filePath(QStringLiteral("none/there.db")), QStringLiteral("kept")),
        db::DatabaseException);
}

} // namespace
