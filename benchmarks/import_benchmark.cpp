// Imports a generated large course end to end (decoding the two bodies, parsing the models, and
// the wipe and both saves in one transaction on a worker) into a fresh database file and prints
// the rows written per second, beside a reference that does the least the same import needs:
// Qt's JSON decoder reads the same bodies (every value taken out of the tree), and the same rows
// (read back from the import's file) go in with one prepared statement per table, in one
// transaction, into a file of the same schema and settings. It prints the share of decoding and
// parsing in the import and the import's speed as a fraction of the reference's.
//
// Decoding a body builds buffers of a few times its size in memory the process has not touched
// before; where the first touch of a page is slow (some virtual machines), that touch is most of
// the decoding time. The program prints how fast this machine touches fresh memory; with
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1 (glibc 2.35 or later) large buffers get huge pages and
// the touch costs far less, for the import and the reference alike. Run by hand:
//   cmake -S . -B build -G Ninja -DKORUMBELA_BENCHMARKS=ON && ninja -C build import_benchmark
//   build/benchmarks/import_benchmark [lessons [runs]]

#include "generated_course.h"

#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/secret_store.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/data/model/content_json.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

class MemorySecretStore final : public SecretStore {
public:
    std::optional<QString> read(const QString& key) const override
    {
        const auto it = values_.constFind(key);
        return it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void write(const QString& key, const QString& value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }

private:
    QHash<QString, QString> values_;
};

// Milliseconds to touch every page of a fresh block of the size.
qint64 freshMemoryMs(std::size_t bytes)
{
    QElapsedTimer timer;
    timer.start();
    const auto block = std::make_unique_for_overwrite<char[]>(bytes);
    volatile char* pages = block.get();
    for (std::size_t i = 0; i < bytes; i += 4096)
        pages[i] = 1;
    return timer.elapsed();
}

qint64 storedRows(const QString& path)
{
    qint64 rows = 0;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchmark_count"));
        database.setDatabaseName(path);
        database.open();
        QStringList tables;
        QSqlQuery list(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), database);
        while (list.next())
            tables << list.value(0).toString();
        for (const QString& table : tables) {
            QSqlQuery count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table), database);
            if (count.next())
                rows += count.value(0).toLongLong();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchmark_count"));
    return rows;
}


// Every row of every table of a file, to be written again by the reference.
struct TableRows {
    QString insert; // the prepared statement
    QString wipe; // of the course language's rows, as the import's wipe
    std::vector<QVariantList> rows;
};

struct ReferenceContent {
    QStringList schema; // the statements that made the tables and indexes
    std::vector<TableRows> tables;
};

ReferenceContent readBack(const QString& path)
{
    ReferenceContent content;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchmark_read"));
        database.setDatabaseName(path);
        database.open();
        QSqlQuery schema(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"), database);
        QStringList tables;
        while (schema.next()) {
            content.schema << schema.value(2).toString();
            if (schema.value(0).toString() == QLatin1String("table"))
                tables << schema.value(1).toString();
        }
        for (const QString& table : tables) {
            TableRows rows;
            QSqlQuery query(QStringLiteral("SELECT * FROM \"%1\"").arg(table), database);
            const QSqlRecord record = query.record();
            QStringList names;
            QStringList marks;
            for (int i = 0; i < record.count(); ++i) {
                names << u'"' + record.fieldName(i) + u'"';
                marks << QStringLiteral("?");
            }
            rows.insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
            if (record.contains(QStringLiteral("course_language_id")))
                rows.wipe = QStringLiteral("DELETE FROM \"%1\" WHERE course_language_id = ?").arg(table);
            while (query.next()) {
                QVariantList values;
                for (int i = 0; i < record.count(); ++i)
                    values << query.value(i);
                rows.rows.push_back(std::move(values));
            }
            if (!rows.rows.empty())
                content.tables.push_back(std::move(rows));
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchmark_read"));
    return content;
}

// Takes every value out of a tree, as reading the rows from it would.
qint64 visit(const QJsonValue& value)
{
    if (value.isArray()) {
        qint64 count = 0;
        for (const QJsonValue& item : value.toArray())
            count += visit(item);
        return count;
    }
    if (value.isObject()) {
        qint64 count = 0;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            count += visit(it.value());
        return count;
    }
    if (value.isString())
        return value.toString().size() >= 0 ? 1 : 0;
    return value.toVariant().isValid() ? 1 : 0;
}

// The reference import; the first run makes the file, later runs replace its rows.
qint64 referenceImportMs(const QString& path, const QString& courseLanguage, const ReferenceContent& content,
    const QByteArray& lessonsText, const QByteArray& otherMasterText)
{
    const bool fresh = !QFile::exists(path);
    QElapsedTimer timer;
    timer.start();
    qint64 values = 0;
    for (const QByteArray* text : {&lessonsText, &otherMasterText})
        values += visit(QJsonDocument::fromJson(*text).object());
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchmark_reference"));
        database.setDatabaseName(path);
        database.open();
        QSqlQuery pragma(database);
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        pragma.finish();
        database.transaction();
        QSqlQuery statement(database);
        if (fresh) {
            for (const QString& sql : content.schema)
                statement.exec(sql);
        }
        for (const TableRows& table : content.tables) {
            if (!fresh && !table.wipe.isEmpty()) {
                statement.prepare(table.wipe);
                statement.addBindValue(courseLanguage);
                statement.exec();
            }
            statement.prepare(table.insert);
            for (const QVariantList& row : table.rows) {
                for (int i = 0; i < row.size(); ++i)
                    statement.bindValue(i, row[i]);
                if (!statement.exec())
                    std::printf("reference insert failed\n");
            }
        }
        statement.finish();
        database.commit();
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchmark_reference"));
    if (values == 0)
        std::printf("the reference read nothing\n");
    return timer.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lessonCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    const int runs = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3);

    QTemporaryDir dir;
    Platform platform;
    platform.folders = std::make_unique<ContentFolders>(dir.path());
    platform.preferences = std::make_unique<QtPreferences>(dir.filePath(QStringLiteral("preferences.ini")));
    platform.secrets = std::make_unique<MemorySecretStore>();
    Platform::setCurrent(&platform);

    const QByteArray lessonsText = generated_course::lessonBody(lessonCount);
    const QByteArray otherMasterText = generated_course::otherMasterBody();
    const QString databasePath = QDir(platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    std::printf("bodies: %.1f MB of lessons, %.1f MB of reference data\n", lessonsText.size() / 1e6, otherMasterText.size() / 1e6);
    std::printf("touching 200 MB of fresh memory takes %lld ms here\n", freshMemoryMs(200u << 20));

    // The first large decode of a process pays for growing the heap; neither side should.
    QJsonDocument::fromJson(lessonsText);

    const QString referencePath = dir.filePath(QStringLiteral("reference.sqlite"));
    std::optional<ReferenceContent> reference;
    std::vector<double> shares;
    std::vector<double> ratios;
    qint64 bestParsedMs = std::numeric_limits<qint64>::max();
    qint64 bestTotalMs = std::numeric_limits<qint64>::max();
    qint64 bestReferenceMs = std::numeric_limits<qint64>::max();
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto lessons = lesson_model::LessonModel::decode(lessonsText);
        const auto otherMaster = other_master_model::OtherMasterModel::decode(otherMasterText);
        const qint64 parsedMs = timer.elapsed();

        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(RemoteIsolateDatasource().importCourseContent(QStringLiteral("MR"), lessons, otherMaster, {}));
        loop.exec();
        const qint64 totalMs = timer.elapsed();
        if (!watcher.result()) {
            std::printf("the import failed\n");
            return 1;
        }
        const qint64 rows = storedRows(databasePath);
        std::printf("run %d (%s): %lld rows in %lld ms (decoding and parsing %lld ms, wipe and saves %lld ms): %.0f rows/s\n", run,
            run == 1 ? "into an empty file" : "replacing the previous import", rows, totalMs, parsedMs, totalMs - parsedMs,
            rows * 1000.0 / double(totalMs));
        if (!reference) {
            reference = readBack(databasePath);
            QJsonDocument::fromJson(lessonsText); // the heap has changed shape: warm it again
        }
        const qint64 referenceMs = referenceImportMs(referencePath, QStringLiteral("MR"), *reference, lessonsText, otherMasterText);
        std::printf("  reference: %lld ms; decoding and parsing share %.2f (want < 0.25), import speed / reference %.2f (want >= 0.9)\n",
            referenceMs, double(parsedMs) / double(totalMs), double(referenceMs) / double(totalMs));
        bestParsedMs = std::min(bestParsedMs, parsedMs);
        bestTotalMs = std::min(bestTotalMs, totalMs);
        bestReferenceMs = std::min(bestReferenceMs, referenceMs);
        shares.push_back(double(parsedMs) / double(totalMs));
        ratios.push_back(double(referenceMs) / double(totalMs));
    }
    // The machine may be busy with other work: the medians and the best times say more than any
    // one run.
    std::sort(shares.begin(), shares.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("median of %d runs: decoding and parsing share %.2f, import speed / reference %.2f\n", runs,
        shares[shares.size() / 2], ratios[ratios.size() / 2]);
    std::printf("best times: import %lld ms (decoding and parsing %lld ms, share %.2f), reference %lld ms, "
                "import speed / reference %.2f\n",
        bestTotalMs, bestParsedMs, double(bestParsedMs) / double(bestTotalMs), bestReferenceMs,
        double(bestReferenceMs) / double(bestTotalMs));
    Platform::setCurrent(nullptr);
    return 0;
}
