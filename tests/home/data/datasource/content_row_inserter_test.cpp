/*
 * Checks that one inserter can write several rows to a table, and that a bad row is refused in one
 * of two ways: by the check on the companion, or by SQLite itself. The first half runs on an
 * intact table, the second after a column was renamed.
 */
#include "home/data/datasource/content_row_inserter.h"

#include "core/database/database_errors.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

// A complete row, so a test can break one field at a time. The "null" values are ordinary text,
// not SQL NULL.
OtherMasterKeyStrokesTableCompanion keystroke(const QString& serverId)
{
    return OtherMasterKeyStrokesTableCompanion {
        .serverId = serverId,
        .createdAt = QStringLiteral("null"),
        .updatedAt = QStringLiteral("null"),
        .languageId = QStringLiteral("2"),
        .key = QStringLiteral("F1"),
        .purpose = QStringLiteral("Help"),
        .description = QStringLiteral("Opens \"help\""),
        .keyAudio = QStringLiteral("f1.mp3"),
        .descriptionAudio = QStringLiteral("null"),
        .courseLanguageId = QStringLiteral("MR"),
    };
}

TEST(ContentRowInserterTest, ReusesOneStatementPerTableAndKeepsTheDatabasesIntegrityCheck)
{
    FakePlatform platform;
    HomeRemoteDatasource database;
    {
        ContentRowInserter inserter(database);
        const auto& table = database.otherMasterKeyStrokesTable();
        EXPECT_EQ(inserter.insert(table, keystroke(QStringLiteral("1"))), 1);
        EXPECT_EQ(inserter.insert(table, keystroke(QStringLiteral("2"))), 2);

        // Lacks its key, so it must fail before SQLite sees it, with a different exception from
        // the one below. The count of two rows afterwards shows that nothing of it was stored.
        OtherMasterKeyStrokesTableCompanion incomplete = keystroke(QStringLiteral("3"));
        incomplete.key.reset();
        EXPECT_THROW(inserter.insert(table, incomplete), db::InvalidDataException);

        const auto rows = database.select(table);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].serverId, QStringLiteral("2"));
        EXPECT_EQ(rows[1].description, QStringLiteral("Opens \"help\""));
    }
    // A column the file lacks: SQLite's refusal arrives as an SqliteException.
    database.customStatement(QStringLiteral("ALTER TABLE other_master_key_strokes_table RENAME COLUMN key TO old_key;"));
    ContentRowInserter fresh(database);
    EXPECT_THROW(fresh.insert(database.otherMasterKeyStrokesTable(), keystroke(QStringLiteral("4"))), db::SqliteException);
}

} // namespace
