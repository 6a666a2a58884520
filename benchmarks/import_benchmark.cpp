// Imports a generated large course end to end (the wipe, and both saves reading the two bodies as
// they write, in one transaction on a worker) into a database file, at several sizes of the course,
// beside a reference that does the least the same import needs: Qt's JSON decoder reads the same
// bodies (every value taken out of the tree), and the same rows (read back from the import's file)
// go in with one prepared statement per table, in one transaction, into a file of the same schema
// and settings. The two alternate in one run; for each size it prints the import's speed as a
// fraction of the reference's, the share of decoding and reading in the import, and the peak
// memory (VmHWM) of a process that only reads the bodies from files and imports them, with the
// line through the peaks: memory per MB of body and a fixed amount.
//
// Decoding a body builds buffers in memory the process has not touched before; where the first
// touch of a page is slow (some virtual machines), that touch costs time of its own. The program
// prints how fast this machine touches fresh memory. Run by hand (scripts/benchmark import):
//   build/benchmarks/import_benchmark [--runs N] [scale ...]
// A scale is a multiple of the benchmark course of 25 lessons; the default is 1 4 16.
//   build/benchmarks/import_benchmark --check [--runs N] [scale ...]
// times the check of every page the program runs at start on the imported course instead.

#include "generated_course.h"
#include "process_figures.h"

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
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using process_figures::median;
using process_figures::statusKb;

constexpr int kLessonsPerScale = 25;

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

// The program's platform over a folder: where the import's database file goes.
struct BenchmarkPlatform {
    Platform platform;

    explicit BenchmarkPlatform(const QString& folder)
    {
        platform.folders = std::make_unique<ContentFolders>(folder);
        platform.preferences = std::make_unique<QtPreferences>(QDir(folder).filePath(QStringLiteral("preferences.ini")));
        platform.secrets = std::make_unique<MemorySecretStore>();
        Platform::setCurrent(&platform);
    }
    ~BenchmarkPlatform() { Platform::setCurrent(nullptr); }

    QString databasePath() const
    {
        return QDir(platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }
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

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::printf("cannot write %s\n", qPrintable(path));
}

// The program's import of the two bodies; false when it failed.
bool importBodies(const QByteArray& lessonsText, const QByteArray& otherMasterText)
{
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(RemoteIsolateDatasource().importCourseContent(
        QStringLiteral("MR"), LessonContentBody {lessonsText}, OtherMasterContentBody {{otherMasterText}}, {}));
    loop.exec();
    return watcher.result();
}

// Decoding and reading the two bodies alone (the import does it while it writes), as the content
// refresh checks them before it changes anything.
void decodeBodies(const QByteArray& lessonsText, const QByteArray& otherMasterText)
{
    if (lesson_model::LessonModel::check(lessonsText) == 0)
        std::printf("the lessons body reads as empty\n");
    other_master_model::OtherMasterModel::check({otherMasterText});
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

// The child process of a peak measurement: reads the two bodies from their files and imports them
// into an empty folder, then prints what was resident before the bodies were read and the peak.
int measurePeak(const QString& lessonsPath, const QString& otherMasterPath)
{
    QTemporaryDir dir;
    BenchmarkPlatform platform(dir.path());
    const qint64 coldKb = statusKb("VmRSS");
    // What the program holds before any download: its database open on the window thread (the
    // SQLite driver loaded, the file made) and the workers of its thread pool started.
    HomeRemoteDatasource database;
    database.fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::all);
    QtConcurrent::run([] {}).waitForFinished();
    const qint64 baselineKb = statusKb("VmRSS");
    // Read with room for the decoder's padding, as the program reads a server's answer.
    QByteArray lessonsText = readFile(lessonsPath);
    QByteArray otherMasterText = readFile(otherMasterPath);
    reserveJsonPadding(lessonsText);
    reserveJsonPadding(otherMasterText);
    if (!importBodies(lessonsText, otherMasterText)) {
        std::printf("the import failed\n");
        return 1;
    }
    std::printf("baseline %lld peak %lld cold %lld\n", baselineKb, statusKb("VmHWM"), coldKb);
    return 0;
}

struct PeakMemory {
    double baselineMb = 0; // with the database open and the workers started, as in the program
    double peakMb = 0;
    double coldMb = 0; // before anything of the database was loaded
};

std::optional<PeakMemory> peakOfImport(const QString& lessonsPath, const QString& otherMasterPath)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), lessonsPath, otherMasterPath});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::printf("the peak measurement failed: %s\n", child.readAllStandardOutput().constData());
        return std::nullopt;
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 6)
        return std::nullopt;
    return PeakMemory {words[1].toLongLong() / 1024.0, words[3].toLongLong() / 1024.0, words[5].toLongLong() / 1024.0};
}

struct ScaleResult {
    int scale = 0;
    double bodyMb = 0;
    qint64 rows = 0;
    double ratio = 0; // median of the runs: reference time / import time
    double bestImportMs = 0;
    double bestReferenceMs = 0;
    double decodingShare = 0;
    std::optional<PeakMemory> peak;
};

ScaleResult runScale(int scale, int runs, const QString& folder)
{
    ScaleResult result;
    result.scale = scale;
    QByteArray lessonsText = generated_course::lessonBody(kLessonsPerScale * scale);
    QByteArray otherMasterText = generated_course::otherMasterBody();
    reserveJsonPadding(lessonsText);
    reserveJsonPadding(otherMasterText);
    result.bodyMb = double(lessonsText.size() + otherMasterText.size()) / 1e6;
    std::printf("\n%dx: %d lessons, bodies %.1f MB of lessons and %.1f MB of reference data\n", scale,
        kLessonsPerScale * scale, lessonsText.size() / 1e6, otherMasterText.size() / 1e6);

    const QString lessonsPath = QDir(folder).filePath(QStringLiteral("lessons.json"));
    const QString otherMasterPath = QDir(folder).filePath(QStringLiteral("other_master.json"));
    writeFile(lessonsPath, lessonsText);
    writeFile(otherMasterPath, otherMasterText);
    result.peak = peakOfImport(lessonsPath, otherMasterPath);

    QTemporaryDir dir;
    BenchmarkPlatform platform(dir.path());
    const QString referencePath = dir.filePath(QStringLiteral("reference.sqlite"));
    // The first large decode of a process pays for growing the heap; neither side should.
    QJsonDocument::fromJson(lessonsText);

    std::optional<ReferenceContent> reference;
    std::vector<double> ratios;
    std::vector<double> shares;
    result.bestImportMs = std::numeric_limits<double>::max();
    result.bestReferenceMs = std::numeric_limits<double>::max();
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        decodeBodies(lessonsText, otherMasterText);
        const double decodingMs = double(timer.elapsed());

        timer.restart();
        if (!importBodies(lessonsText, otherMasterText)) {
            std::printf("the import failed\n");
            return result;
        }
        const double importMs = double(std::max<qint64>(1, timer.elapsed()));
        if (!reference) {
            reference = readBack(platform.databasePath());
            result.rows = storedRows(platform.databasePath());
            QJsonDocument::fromJson(lessonsText); // the heap has changed shape: warm it again
        }
        const double referenceMs = double(referenceImportMs(referencePath, QStringLiteral("MR"), *reference, lessonsText, otherMasterText));
        ratios.push_back(referenceMs / importMs);
        shares.push_back(decodingMs / importMs);
        result.bestImportMs = std::min(result.bestImportMs, importMs);
        result.bestReferenceMs = std::min(result.bestReferenceMs, referenceMs);
        std::printf("  run %d (%s): import %.0f ms, reference %.0f ms, speed / reference %.2f; decoding and reading "
                    "alone %.0f ms (share %.2f)\n",
            run, run == 1 ? "into an empty file" : "replacing the previous import", importMs, referenceMs,
            referenceMs / importMs, decodingMs, decodingMs / importMs);
    }
    result.ratio = median(ratios);
    result.decodingShare = median(shares);
    return result;
}

// The check of every page that the program runs on a worker at start (PRAGMA quick_check), on the
// imported course of each size: the file's size and the check's times (the file in the system's
// cache, as it is after a run), and SQLite's full integrity check once beside it.
int measureCheck(const std::vector<int>& scales, int runs)
{
    for (const int scale : scales) {
        QTemporaryDir dir;
        BenchmarkPlatform platform(dir.path());
        if (!importBodies(generated_course::lessonBody(kLessonsPerScale * scale), generated_course::otherMasterBody())) {
            std::printf("the import failed\n");
            return 1;
        }
        const double fileMb = double(QFileInfo(platform.databasePath()).size()) / 1e6;
        std::printf("\n%dx: %d lessons, database file %.0f MB\n", scale, kLessonsPerScale * scale, fileMb);
        for (int run = 1; run <= runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const bool damaged = RemoteIsolateDatasource::checkDatabaseForDamage().result();
            const double ms = double(std::max<qint64>(1, timer.elapsed()));
            std::printf("  quick check %d: %.0f ms (%.0f MB/s)%s\n", run, ms, fileMb * 1000.0 / ms, damaged ? ", found damage" : "");
        }
        QElapsedTimer timer;
        timer.start();
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchmark_check"));
            database.setDatabaseName(platform.databasePath());
            database.open();
            QSqlQuery query(QStringLiteral("PRAGMA integrity_check"), database);
            query.next();
            std::printf("  integrity check: %lld ms (%s)\n", timer.elapsed(), qPrintable(query.value(0).toString()));
            query.finish();
            database.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("benchmark_check"));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--peak") && arguments.size() == 3)
        return measurePeak(arguments[1], arguments[2]);
    const bool check = arguments.value(0) == QLatin1String("--check");
    if (check)
        arguments = arguments.mid(1);

    const process_figures::RunsAndScales asked = process_figures::runsAndScales(arguments, {1, 4, 16});
    const int runs = asked.runs;
    const std::vector<int>& scales = asked.scales;
    if (check)
        return measureCheck(scales, runs);

    std::printf("touching 200 MB of fresh memory takes %lld ms here\n", freshMemoryMs(200u << 20));
    QTemporaryDir folder;
    std::vector<ScaleResult> results;
    for (const int scale : scales)
        results.push_back(runScale(scale, runs, folder.path()));

    // The machine may be busy with other work: each ratio is the median of the runs at its size,
    // measured against the reference in the same run.
    std::printf("\nscale | bodies MB | rows | import MB/s | reference MB/s | speed / reference (median of %d) | "
                "decoding share | peak MB (before the bodies; before the database) | peak above that / bodies (above the database's start) | "
                "import ms per MB (against the first size)\n",
        runs);
    const double firstMsPerMb = results.front().bestImportMs / results.front().bodyMb;
    for (const ScaleResult& r : results) {
        const double msPerMb = r.bestImportMs / r.bodyMb;
        const PeakMemory peak = r.peak.value_or(PeakMemory {});
        std::printf("%dx | %.1f | %lld | %.1f | %.1f | %.2f | %.2f | %.0f (%.0f; %.0f) | %.2f (%.2f) | %.1f / %.2f\n", r.scale, r.bodyMb,
            r.rows, r.bodyMb * 1000.0 / r.bestImportMs, r.bodyMb * 1000.0 / r.bestReferenceMs, r.ratio, r.decodingShare, peak.peakMb,
            peak.baselineMb, peak.coldMb, (peak.peakMb - peak.baselineMb) / r.bodyMb, (peak.peakMb - peak.coldMb) / r.bodyMb, msPerMb,
            msPerMb / firstMsPerMb);
    }

    // What the import holds per MB of body, apart from what it holds whatever the size: the
    // least-squares line through the peaks above the baseline.
    std::vector<std::pair<double, double>> points;
    for (const ScaleResult& r : results)
        if (r.peak)
            points.emplace_back(r.bodyMb, r.peak->peakMb - r.peak->baselineMb);
    if (points.size() >= 2) {
        double meanX = 0;
        double meanY = 0;
        for (const auto& [x, y] : points) {
            meanX += x / double(points.size());
            meanY += y / double(points.size());
        }
        double covariance = 0;
        double variance = 0;
        for (const auto& [x, y] : points) {
            covariance += (x - meanX) * (y - meanY);
            variance += (x - meanX) * (x - meanX);
        }
        if (variance > 0) {
            const double slope = covariance / variance;
            std::printf("peak above the baseline = %.2f x bodies + %.0f MB (least squares over the sizes)\n", slope,
                meanY - slope * meanX);
        }
    }
    return 0;
}
