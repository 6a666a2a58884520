/*
 * Runs the client database against real SQLite files in the support folder of a FakePlatform:
 * first creation, the upgrade from version 1, refused and damaged files, and work from two
 * threads. The datasource opens its file at the first statement, so a test prepares the file first
 * and only then runs one. Preparation sits in inner blocks, whose end closes the file before the
 * datasource takes it. The outcome is read back over a separate SqliteFile connection, or from the
 * raw bytes, the log and the connection object.
 */
#include "home/data/datasource/remote_datasource.h"

#include "core/database/sqlite_file.h"
#include "core/platform/log.h"
#include "support/fakes.h"
#include "support/log_capture.h"

#include "support/table_rows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Asks the current platform at each call, so a FakePlatform has to exist by then. The file name is
// spelled out instead of taken from kDatabaseFileName: a changed constant would make the tests
// look in vain for the file.
QString databasePath()
{
    return QDir(Platform::current().folders->applicationSupport()).filePath(QStringLiteral("korumbela_database_client_release_2"));
}

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time.
QString fixture(const QString& name)
{
    return QStringLiteral(KORUMBELA_FIXTURES_DIR) + u'/' + name;
}

// The statements of a fixture file, without comments and blank lines.
QStringList fixtureLines(const QString& name)
{
    QFile file(fixture(name));
    // An unreadable fixture gives an empty list, so callers check the size before they index into
    // it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Works line by line: a statement has to stand on one line, and a comment has to begin in
        // the first column to be dropped.
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("--")))
            lines.append(line);
    }
    return lines;
}

QStringList tableSchema(SqliteFile& file)
{
    // SQLite adds a row to sqlite_master for each table it creates, so the rowid order is the
    // creation order. The name filter leaves out SQLite's own tables, such as sqlite_sequence.
    return file.column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
}

QStringList columnNames(SqliteFile& file, const QString& table)
{
    // cid numbers the columns as the table holds them. ALTER TABLE puts an added column last,
    // which lets the upgrade test find the new ones at the end. The table name is pasted into the
    // text, so it has to be a plain name without quotes.
    return file.column(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
}

QString snakeCase(const QString& name)
{
    QString snake;
    // "instructionType" becomes "instruction_type". The first character stays as it is, so
    // "LessonTable" becomes "Lesson_table" and a class name still needs toLower() afterwards.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (i > 0 && name.at(i).isUpper())
            snake += u'_' + name.at(i).toLower();
        else
            snake += name.at(i);
    }
    return snake;
}


} // namespace

TEST(HomeRemoteDatasource, NewFileGetsTheFortyTablesInCreationOrderAndVersion2)
{
    FakePlatform platform;
    HomeRemoteDatasource db;
    EXPECT_FALSE(QFile::exists(databasePath())); // nothing opens before the first statement
    // Reading the version is itself the first statement: it makes the file and its tables, which
    // the next line relies on.
    EXPECT_EQ(db.userVersion(), 2);
    ASSERT_TRUE(QFile::exists(databasePath()));

    const QStringList golden = fixtureLines(QStringLiteral("database_schema_v2.sql"));
    // Stops here if the fixture could not be read, since the loop further down indexes golden by
    // table number.
    ASSERT_EQ(golden.size(), 40);
    SqliteFile file(databasePath());
    EXPECT_EQ(tableSchema(file), golden);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master m, pragma_table_info(m.name) "
                                         "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'"))
                  .toInt(),
        356);
    // Read over the second connection, so the version is known to be in the file and not only in
    // the datasource.
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 2);

    // The statements the tables make are the ones SQLite keeps, with IF NOT EXISTS and ";".
    const std::vector<const db::TableInfo*> tables = db.allSchemaEntities();
    ASSERT_EQ(tables.size(), 40u);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // mid(12) cuts off "CREATE TABLE", which is 12 characters long, and keeps the blank after
        // it. "CREATE TABLE x (...)" thus turns into "CREATE TABLE IF NOT EXISTS x (...);".
        EXPECT_EQ(tables[i]->createTableStatement(),
            QStringLiteral("CREATE TABLE IF NOT EXISTS") + golden.at(qsizetype(i)).mid(12) + u';');
    }

    // Creating again on a database that has the tables changes nothing.
    db.insert(db.lessonTable(), lessonRow(QStringLiteral("1")));
    db::Migrator(db).createAll();
    EXPECT_EQ(tableSchema(file), golden);
    // The row inserted before createAll() shows that the tables were left alone and not dropped
    // and made anew, which the equal schema by itself would not tell.
    EXPECT_EQ(db.select(db.lessonTable()).size(), 1u);
}

TEST(HomeRemoteDatasource, ConnectionRunsInWalWithABusyTimeout)
{
    // The settings are asked through the datasource itself: synchronous and busy_timeout belong to
    // one connection, so a SqliteFile would answer with its own values.
    FakePlatform platform;
    HomeRemoteDatasource db;
    EXPECT_EQ(db.customSelect(QStringLiteral("PRAGMA journal_mode;")).front().value(QStringLiteral("journal_mode")).toString(),
        QStringLiteral("wal"));
    // In SQLite 1 stands for NORMAL.
    EXPECT_EQ(db.customSelect(QStringLiteral("PRAGMA synchronous;")).front().value(QStringLiteral("synchronous")).toInt(), 1);
    EXPECT_EQ(db.customSelect(QStringLiteral("PRAGMA busy_timeout;")).front().value(QStringLiteral("timeout")).toInt(), 5000);
}

TEST(HomeRemoteDatasource, TableObjectsAreMadeOnceAndListedInCreationOrder)
{
    FakePlatform platform;
    HomeRemoteDatasource db;
    HomeRemoteDatasource other;
    EXPECT_EQ(&db.lessonTable(), &db.lessonTable());
    // Equality and hash have to agree between two datasources, or a table could not be looked up
    // in a hashed container under the object of another datasource.
    EXPECT_TRUE(db.lessonTable() == other.lessonTable());
    EXPECT_EQ(qHash(db.lessonTable()), qHash(other.lessonTable()));

    const std::vector<const db::TableInfo*> tables = db.allSchemaEntities();
    ASSERT_EQ(tables.size(), 40u);
    // These compare addresses: the list has to hold the very objects that the accessors return,
    // not equal copies.
    EXPECT_EQ(tables.front(), &db.userTable());
    EXPECT_EQ(tables.back(), &db.userProgressTable());
    EXPECT_EQ(tables[1], &db.lessonTable());
    EXPECT_EQ(tables[22], &db.otherMasterConfigurationTable());
    EXPECT_EQ(db.allSchemaEntities(), tables); // the same objects again
    // Table objects and their list are available without a file; none of the calls above ran a
    // statement.
    EXPECT_FALSE(db.connection().isOpen());
}

TEST(HomeRemoteDatasource, SqlNamesAreTheSnakeCaseOfTheNamesSaveThreeKnownCases)
{
    FakePlatform platform;
    HomeRemoteDatasource db;
    // Deviating names are collected and compared as one list at the end. A new deviation and one
    // that has vanished both fail the test.
    QStringList exceptions;
    int columns = 0;
    for (const db::TableInfo* table : db.allSchemaEntities()) {
        QString definitionClass = QString::fromLatin1(table->dataClassName());
        // "LessonTableData" is cut to "LessonTable", which snakeCase and toLower turn into
        // "lesson_table".
        definitionClass.chop(4); // "Data"
        EXPECT_EQ(table->aliasedName(), snakeCase(definitionClass).toLower());
        for (const db::GeneratedColumn* column : table->columns()) {
            ++columns;
            // A field named "a" stays "a" in snake case, so a column called "A" counts as a
            // deviation.
            if (column->name() != snakeCase(column->fieldName()))
                exceptions.append(table->aliasedName() + u'.' + column->fieldName() + QStringLiteral("->") + column->name());
        }
    }
    EXPECT_EQ(columns, 356);
    const QString accuracy = QStringLiteral("other_master_configuration_evaluation_certificate_grade_accuracy_grade_table.");
    const QString speed = QStringLiteral("other_master_configuration_evaluation_certificate_grade_certificate_grade_speed_table.");
    // The order matters: it follows the creation order of the tables and, inside a table, the
    // order of its columns.
    EXPECT_EQ(exceptions,
        QStringList({QStringLiteral("user_table.theme->user_theme"), accuracy + QStringLiteral("a->A"), accuracy + QStringLiteral("b->B"),
            accuracy + QStringLiteral("c->C"), speed + QStringLiteral("a->A"), speed + QStringLiteral("b->B"),
            speed + QStringLiteral("c->C"),
            QStringLiteral("other_master_games_game_instruction_table.instructionType->game_instruction_type")}));
}

TEST(HomeRemoteDatasource, Version1FileOpensWithEveryRowKept)
{
    FakePlatform platform;
    {
        // The block closes this connection before the datasource opens the file and upgrades it.
        SqliteFile file(databasePath());
        file.runScriptFile(fixture(QStringLiteral("database_v1.sql")));
    }
    HomeRemoteDatasource db;
    // The first statement runs the upgrade, so the rows read here have already passed through it.
    const std::vector<LessonTableData> lessons = db.select(db.lessonTable());
    ASSERT_EQ(lessons.size(), 2u);
    EXPECT_EQ(lessons[0].serverId, QStringLiteral("11"));
    EXPECT_TRUE(lessons[0].practiceOnly);
    EXPECT_EQ(lessons[1].name, QStringLiteral("Top row"));
    for (const LessonTableData& row : lessons) {
        EXPECT_EQ(row.weightage, 0);
        // Qt treats a null QString and an empty one as equal, so this does not tell NULL from an
        // empty text in the column.
        EXPECT_EQ(row.lesson_type_name, QString());
    }
    const std::vector<OtherMasterConfigurationTableData> configurations = db.select(db.otherMasterConfigurationTable());
    ASSERT_EQ(configurations.size(), 1u);
    const db::JsonRow configuration = configurations.front().toJson();
    EXPECT_EQ(configuration.size(), 20);
    // Of the 20 keys the first five are skipped. The other 15 match the number of columns that the
    // upgrade adds to this table, and old rows have no value in them.
    for (const QString& key : configuration.keys().mid(5))
        EXPECT_TRUE(configuration.value(key).isNull()) << key.toStdString();
    EXPECT_EQ(db.select(db.subLessonTable()).size(), 1u);
    EXPECT_EQ(db.select(db.otherMasterGamesTable()).front().name, QStringLiteral("Falling letters"));
    EXPECT_TRUE(db.select(db.userProgressTable()).empty());
    // Writes to the table that the upgrade creates; the test of the failed upgrade shows that a
    // version 1 file does not have it.
    EXPECT_EQ(db.insert(db.userProgressTable(),
                  UserProgressTableCompanion {.lesson_id = QStringLiteral("11"),
                      .lesson_name = QStringLiteral("Home row"),
                      .language = QStringLiteral("mr"),
                      .status = QStringLiteral("in_progress"),
                      .sublesson_id = QStringLiteral("101"),
                      .lesson_completed = 0,
                      .speed = 0.0,
                      .accuracy = 0.0,
                      .score = 0.0}),
        1);

    SqliteFile file(databasePath());
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    // A version 1 lesson table has 12 columns, so index 11 is the last old one,
    // course_language_id, followed by the two added ones.
    EXPECT_EQ(columnNames(file, QStringLiteral("lesson_table")).mid(11),
        QStringList({QStringLiteral("course_language_id"), QStringLiteral("weightage"), QStringLiteral("lesson_type_name")}));
    EXPECT_EQ(columnNames(file, QStringLiteral("other_master_configuration_table")).mid(5),
        QStringList({QStringLiteral("lesson_locked"), QStringLiteral("mr_first_test"), QStringLiteral("mr_master_test"),
            QStringLiteral("en_first_test"), QStringLiteral("en_master_test"), QStringLiteral("hi_first_test"),
            QStringLiteral("hi_master_test"), QStringLiteral("en_mr_first_test"), QStringLiteral("en_mr_master_test"),
            QStringLiteral("en_hi_first_test"), QStringLiteral("en_hi_master_test"), QStringLiteral("de_first_test"),
            QStringLiteral("de_master_test"), QStringLiteral("en_kn_first_test"), QStringLiteral("en_kn_master_test")}));
    EXPECT_EQ(tableSchema(file).size(), 40);
    // The added flag keeps its CHECK.
    EXPECT_THROW(file.exec(QStringLiteral("UPDATE other_master_configuration_table SET lesson_locked = 5")), std::runtime_error);

    // The row reader goes by name: the same values read the same from either column order.
    db.insert(db.lessonTable(), lessonRow(QStringLiteral("77")));
    // The filter is needed because the two rows of the version 1 file are in the same table.
    const LessonTableData upgraded = db.select(db.lessonTable(), db::equals(db.lessonTable().serverId(), "77")).front();
    // A second platform gives newDb a folder of its own. Its file is created directly at version
    // 2, while db stays on the upgraded file, where the added columns come last.
    FakePlatform fresh;
    HomeRemoteDatasource newDb;
    newDb.insert(newDb.lessonTable(), lessonRow(QStringLiteral("77")));
    EXPECT_EQ(newDb.select(newDb.lessonTable()).front(), upgraded);
    EXPECT_EQ(upgraded.weightage, 3);
    EXPECT_EQ(upgraded.lesson_type_name, QStringLiteral("WORD_PRACTICE"));
}

TEST(HomeRemoteDatasource, FailedUpgradeLeavesTheFileAsItWas)
{
    FakePlatform platform;
    {
        SqliteFile file(databasePath());
        file.runScriptFile(fixture(QStringLiteral("database_v1.sql")));
        // A column the upgrade means to add is there already: its ALTER fails half-way.
        file.exec(QStringLiteral("ALTER TABLE other_master_configuration_table ADD COLUMN hi_first_test INTEGER NULL"));
    }
    LogCapture log;
    HomeRemoteDatasource db;
    // The upgrade runs inside this call, and the error of its ALTER comes out of an ordinary
    // select.
    EXPECT_THROW(db.select(db.lessonTable()), db::SqliteException);
    EXPECT_THROW(db.select(db.lessonTable()), db::SqliteException); // the failure is final
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral("duplicate column"))) << log.lines().last().toStdString();

    SqliteFile file(databasePath());
    // All that follows has to look like version 1: the old version number, 12 lesson columns and
    // not 14, both rows, and no user_progress_table. Had one step of the upgrade been kept, a
    // later start would stumble over it again.
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_EQ(columnNames(file, QStringLiteral("lesson_table")).size(), 12);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM lesson_table")).toInt(), 2);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'user_progress_table'")).toInt(), 0);
}

TEST(HomeRemoteDatasource, Version2FileIsLeftUntouched)
{
    FakePlatform platform;
    {
        HomeRemoteDatasource db;
        db.insert(db.lessonTable(), lessonRow(QStringLiteral("1")));
    }
    QStringList schema;
    {
        SqliteFile file(databasePath());
        // Without this table a create step would be seen: it would make it again.
        file.exec(QStringLiteral("DROP TABLE reinforcement_table"));
        // Taken after the DROP, so this is the schema with 39 tables that has to survive the next
        // opening.
        schema = tableSchema(file);
    }
    // A new object is needed: the opening steps run once per connection, and the earlier one
    // closed with its block.
    HomeRemoteDatasource db;
    EXPECT_EQ(db.select(db.lessonTable()).size(), 1u);
    SqliteFile file(databasePath());
    EXPECT_EQ(tableSchema(file), schema);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'reinforcement_table'")).toInt(), 0);
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 2);
}

TEST(HomeRemoteDatasource, FailedOpeningIsLoggedAndEveryLaterStatementFailsAlike)
{
    FakePlatform platform;
    const QString support = Platform::current().folders->applicationSupport();
    ASSERT_TRUE(QDir(support).removeRecursively());
    {
        // With a plain file at the folder's path, nothing can be created beneath it, so the
        // opening fails on any platform and without changing permissions.
        QFile blocker(support); // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    LogCapture log;
    HomeRemoteDatasource db;
    // The first round fails at the opening itself, the second on the remembered failure. Both have
    // to give the same type and text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.select(db.lessonTable());
            // FAIL() records the failure and returns from the test; it is no exception of the kind
            // caught below.
            FAIL() << "the opening did not fail";
        } catch (const db::OpeningFailedException& error) {
            // Every later failure carries the reason, not a word that says nothing.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("The database file could not be opened: ")))
                << error.message().toStdString();
            ASSERT_FALSE(log.lines().isEmpty());
            // Compared with the first log line in both rounds, which ties the second error to the
            // text logged at the opening.
            EXPECT_EQ(error.message(), log.lines().first());
        }
    }
    ASSERT_EQ(log.lines().size(), 1); // logged once, at the one opening

    // No new opening is tried, even once the folder is there.
    ASSERT_TRUE(QFile::remove(support));
    ASSERT_TRUE(QDir().mkpath(support));
    // The obstacle is gone, so a new attempt would succeed. That it still throws and leaves no
    // file shows that the failure is kept for the life of the object.
    EXPECT_THROW(db.insert(db.lessonTable(), lessonRow(QStringLiteral("1"))), db::OpeningFailedException);
    EXPECT_FALSE(QFile::exists(databasePath()));
    EXPECT_TRUE(db.connection().hasFailed());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be read gives an empty array. Comparisons need a side known to be
    // non-empty, or two failed reads would count as equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a version-2 file with one lesson, closed and checkpointed: everything is in the main file.
void writeClosedDatabase()
{
    {
        HomeRemoteDatasource db;
        db.insert(db.lessonTable(), lessonRow(QStringLiteral("1")));
    }
    // SQLite moves the log into the main file and deletes it when the last connection closes. If
    // it remained, rows could be missing from the bytes that the caller reads and alters. The
    // assertion ends only this helper, not the calling test.
    ASSERT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal")));
}

TEST(HomeRemoteDatasource, ANewerVersionIsRefusedAndTheFileLeftUntouched)
{
    FakePlatform platform;
    {
        SqliteFile file(databasePath());
        file.exec(QStringLiteral("CREATE TABLE lesson_table (id INTEGER PRIMARY KEY, future_column TEXT)"));
        file.exec(QStringLiteral("INSERT INTO lesson_table (future_column) VALUES ('kept')"));
        // One above the version the program knows. The table is also shaped differently, so
        // treating the file as an older one would leave traces.
        file.exec(QStringLiteral("PRAGMA user_version = 3"));
    }
    const QByteArray before = fileBytes(databasePath());
    ASSERT_FALSE(before.isEmpty());

    LogCapture log;
    HomeRemoteDatasource db;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.select(db.lessonTable());
            FAIL() << "a newer file was opened";
        } catch (const db::NewerSchemaException& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("schema version 3"))) << error.message().toStdString();
        }
    }
    // Two attempts, one line: the refusal is logged at the opening and then only repeated as an
    // exception.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("newer than this program's 2")));
    EXPECT_TRUE(db.connection().hasFailed());

    // The file header holds user_version and also the mark of WAL mode, so even switching the
    // journal mode before looking at the version would show up here.
    EXPECT_EQ(fileBytes(databasePath()), before) << "not one byte written, the version included";
    EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal")));
    // A newer file counts as refused, not as damaged: it stays in its place and no new one is
    // made.
    EXPECT_TRUE(db.connection().movedAsideTo().isEmpty());
}

// A damaged file, whatever part of it is damaged, is kept beside under a new name and a new file
// made, so the learner is never stuck with it.
TEST(HomeRemoteDatasource, ADamagedFileIsMovedAsideAndANewOneMade)
{
    struct Case {
        const char* name;
        // Gets the bytes of a sound database and returns those to write in its place. Some cases
        // ignore the input.
        std::function<QByteArray(QByteArray)> damage;
        // Has to follow directly after "The database file is damaged: " in the log; more text may
        // come behind it.
        const char* reason;
    };
    // The cases differ in how far the file still looks like a database. A sound one begins with 16
    // fixed bytes inside a header of 100. Cutting to 99 bytes keeps the former but not the whole
    // header, and the garbage case keeps only the 16. Its pattern is 9 bytes long, so size / 9
    // repetitions give about the old length.
    const Case cases[] = {
        // The first page's tree header, after the 100 bytes of the file header: the schema is unreadable.
        {"a damaged page", [](QByteArray bytes) { return bytes.replace(100, 30, QByteArray(30, '\xff')); },
            "database disk image is malformed"},
        {"an overwritten file header", [](QByteArray bytes) { return bytes.replace(0, 16, QByteArray(16, 'x')); },
            "file is not a database"},
        {"text in its place", [](QByteArray) { return QByteArray("not a database, but someone's file\n").repeated(200); },
            "file is not a database"},
        // SQLite itself would take a one-byte file for a new database and write over it.
        {"cut to one byte", [](QByteArray bytes) { return bytes.left(1); }, "file is not a database"},
        {"one byte of zero", [](QByteArray) { return QByteArray(1, '\0'); }, "file is not a database"},
        {"cut to 99 bytes, inside the header", [](QByteArray bytes) { return bytes.left(99); }, "file is not a database"},
        {"a good start and garbage after it",
            [](QByteArray bytes) { return bytes.left(16) + QByteArray("\x7f\x01garbage").repeated(int(bytes.size()) / 9); },
            "file is not a database"},
        {"a file of zeros", [](QByteArray bytes) { return QByteArray(bytes.size(), '\0'); }, "file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform per round means an empty folder, so no file moved aside in an earlier
        // case can be taken for this one's.
        FakePlatform platform;
        writeClosedDatabase();
        const QByteArray damaged = c.damage(fileBytes(databasePath()));
        {
            // The block flushes and closes the file before SQLite looks at it.
            QFile file(databasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }

        LogCapture log;
        HomeRemoteDatasource db;
        // One select finds the damage, moves the file and creates the new one. The lesson "1" from
        // writeClosedDatabase() has to be gone.
        EXPECT_TRUE(db.select(db.lessonTable()).empty()) << "a new, empty file";
        db.insert(db.lessonTable(), lessonRow(QStringLiteral("2")));
        EXPECT_EQ(db.userVersion(), 2);

        const QString aside = db.connection().movedAsideTo();
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(aside.startsWith(databasePath() + QStringLiteral(".damaged-"))) << aside.toStdString();
        // Compared with the bytes in memory, so an attempted repair or a write before the move
        // would be noticed.
        EXPECT_EQ(fileBytes(aside), damaged) << "the damaged file is kept as it was";
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The database file is damaged: ") + QLatin1String(c.reason)));
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The damaged database file was moved aside to ") + aside));
    }
}

TEST(HomeRemoteDatasource, AnEmptyFileIsANewDatabase)
{
    FakePlatform platform;
    {
        QFile file(databasePath());
        // Opening for writing is enough to create a file of zero bytes, which SQLite regards as a
        // database not yet written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    HomeRemoteDatasource db;
    EXPECT_EQ(db.userVersion(), 2);
    EXPECT_TRUE(db.connection().movedAsideTo().isEmpty());
    // QDir::System is included because Qt lists pipes and other special files only with it.
    EXPECT_EQ(QFileInfo(databasePath()).dir().entryList({QStringLiteral("*.damaged-*")}, QDir::Files | QDir::System), QStringList());
}

#ifdef Q_OS_UNIX
// Opened for reading, a pipe would hold the start for ever; it is no database, so it goes aside.
TEST(HomeRemoteDatasource, APipeInPlaceOfTheFileIsMovedAsideUnread)
{
    FakePlatform platform;
    // Mode 0600 lets the owner read and write, so permissions are not what keeps the program from
    // opening the pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(databasePath()).constData(), 0600), 0);
    LogCapture log;
    HomeRemoteDatasource db;
    EXPECT_EQ(db.userVersion(), 2);
    const QString aside = db.connection().movedAsideTo();
    ASSERT_FALSE(aside.isEmpty());
    // Only asks for the file's attributes: opening the pipe here would block as well, since
    // nothing writes to it.
    EXPECT_TRUE(QFileInfo(aside).exists() && !QFileInfo(aside).isFile()) << "the pipe itself, kept";
    EXPECT_TRUE(QFileInfo(databasePath()).isFile());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The database file is damaged: file is not a database (not a regular file)")));
}
#endif

TEST(HomeRemoteDatasource, AFolderInPlaceOfTheFileIsLeftWhereItIs)
{
    FakePlatform platform;
    // The folder gets a subfolder, so that it is not empty and its removal or renaming would be
    // seen below.
    ASSERT_TRUE(QDir().mkpath(databasePath() + QStringLiteral("/someone's")));
    LogCapture log;
    HomeRemoteDatasource db;
    EXPECT_THROW(db.select(db.lessonTable()), db::OpeningFailedException);
    EXPECT_TRUE(QFileInfo(databasePath() + QStringLiteral("/someone's")).isDir());
    EXPECT_TRUE(db.connection().movedAsideTo().isEmpty());
}

TEST(HomeRemoteDatasource, AWorkerThreadWorksOnTheSameFileThroughAnObjectOfItsOwn)
{
    FakePlatform platform;
    HomeRemoteDatasource screens;
    // Opens the connection of this thread before the worker starts, so two connections to one file
    // exist at the same time.
    screens.insert(screens.lessonTable(), lessonRow(QStringLiteral("1")));

    std::size_t workerRows = 0;
    QString workerError;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // An exception that left the thread's function would end the whole program, so it is
        // carried out as text.
        try {
            // Created inside the worker, so its connection is opened, used and closed in that one
            // thread.
            HomeRemoteDatasource own;
            own.insert(own.lessonTable(), lessonRow(QStringLiteral("2")));
            workerRows = own.select(own.lessonTable()).size();
        } catch (const std::exception& error) {
            workerError = QString::fromUtf8(error.what());
        }
    }));
    worker->start();
    // After wait() the worker is finished, and its results can be read here without a lock.
    worker->wait();
    EXPECT_EQ(workerError, QString());
    EXPECT_EQ(workerRows, 2u);
    EXPECT_EQ(screens.select(screens.lessonTable()).size(), 2u);
    EXPECT_EQ(screens.connection().filePath(), QDir(platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName));
}

TEST(HomeRemoteDatasource, ASecondConnectionWritesWhileTheFirstReads)
{
    FakePlatform platform;
    HomeRemoteDatasource screens;
    screens.insert(screens.lessonTable(), lessonRow(QStringLiteral("0")));

    // Two semaphores fix the order: "written" says that the 50 rows are in the open transaction,
    // and "mayCommit" keeps it open until this thread has read.
    QSemaphore written;
    QSemaphore mayCommit;
    QString workerError;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            HomeRemoteDatasource job;
            job.transaction([&] {
                for (int i = 1; i <= 50; ++i)
                    job.insert(job.lessonTable(), lessonRow(QString::number(i)));
                written.release();
                mayCommit.acquire();
            });
        } catch (const std::exception& error) {
            workerError = QString::fromUtf8(error.what());
            // Released on failure too, or the main thread would wait the full minute before it saw
            // the error.
            written.release();
        }
    }));
    worker->start();
    // The generous wait only guards against a hang; nothing depends on its length.
    ASSERT_TRUE(written.tryAcquire(1, 60000));

    // While the job holds its write transaction open, the screens read the last committed state.
    EXPECT_EQ(screens.select(screens.lessonTable()).size(), 1u);
    EXPECT_EQ(screens.select(screens.userProgressTable()).size(), 0u);
    mayCommit.release();
    worker->wait();
    EXPECT_EQ(workerError, QString());
    // The one row from the start and the 50 from the job: a read after the commit sees them
    // without reopening the connection.
    EXPECT_EQ(screens.select(screens.lessonTable()).size(), 51u);
}
