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

QJsonObject type(int id, const char* name)
{
    return {{"id", id}, {"name", name}};
}

// lessons x 5 sub-lessons x 10 tasks x 20 sub-tasks; each sub-task gives three rows.
QByteArray lessonBody(int lessonCount)
{
    int id = 1;
    QJsonArray lessons;
    for (int l = 0; l < lessonCount; ++l) {
        QJsonArray subLessons;
        const int lessonId = id++;
        for (int s = 0; s < 5; ++s) {
            QJsonArray tasks;
            const int subLessonId = id++;
            for (int t = 0; t < 10; ++t) {
                QJsonArray subTasks;
                const int taskId = id++;
                for (int st = 0; st < 20; ++st) {
                    subTasks.append(QJsonObject {{"id", id++}, {"task_id", taskId}, {"character_type_id", 61},
                        {"expected_input_type_id", 71}, {"number", st + 1}, {"starting_cursor_pos", 0}, {"expected_cursor_pos", 1},
                        {"dictation_applicable", false}, {"keystrokes_count", 1}, {"language_id", 2},
                        {"instruction", QStringLiteral("Type the letter number %1").arg(st)}, {"character_type", type(61, "Character")},
                        {"expected_input_type", type(71, "Exact")}, {"expected_input", QStringLiteral("k")},
                        {"typing_feedback_supplement", ""}, {"info_success", "Right"},
                        {"instruction_audio", QStringLiteral("st_%1.mp3").arg(id)}, {"feedback_audio", "fb.mp3"},
                        {"info_success_audio", QJsonValue::Null}});
                }
                tasks.append(QJsonObject {{"id", taskId}, {"sub_lesson_id", subLessonId}, {"number", t + 1},
                    {"reinforcement_applicable", true}, {"reinforcement_count", 2}, {"language_id", 2}, {"instruction", "Type"},
                    {"preloaded_text", ""}, {"instruction_audio", "t.mp3"}, {"preloaded_text_audio", QJsonValue::Null},
                    {"reinforcement_types",
                        QJsonArray {QJsonObject {{"id", 1}, {"name", "Initial"},
                            {"reinforcements", QJsonArray {QJsonObject {{"id", 1}, {"instruction", "again"}, {"instruction_audio", "again.mp3"}}}}}}},
                    {"sub_tasks", subTasks}});
            }
            subLessons.append(QJsonObject {{"id", subLessonId}, {"lesson_id", lessonId}, {"lesson_type_id", 31}, {"number", s + 1},
                {"title", "Keys"}, {"lesson_type", type(31, "Character Practice")}, {"instruction", "Listen"}, {"info_success", "Good"},
                {"info_quitting", " "}, {"instruction_audio", "sl.mp3"}, {"info_success_audio", "ok.mp3"}, {"tasks", tasks}});
        }
        lessons.append(QJsonObject {{"id", lessonId}, {"number", l + 1}, {"name", QStringLiteral("Lesson %1").arg(l + 1)},
            {"info_quitting", " "}, {"info_success", "Done"}, {"name_audio", "l.mp3"}, {"practice_only", false},
            {"lesson_type_name", "Practice"}, {"sub_lessons", subLessons}});
    }
    return QJsonDocument(QJsonObject {{"lessons", lessons}}).toJson(QJsonDocument::Compact);
}

QByteArray otherMasterBody()
{
    QJsonArray characters;
    for (int c = 0; c < 1000; ++c)
        characters.append(QJsonObject {{"id", c}, {"character_type_id", 61}, {"english_character", "k"}, {"uses_shift?", false},
            {"hand", "Left"}, {"finger", "Index"}, {"language_id", 2}, {"translated_character", "k"}, {"tts_text", "k"},
            {"symbol", "k"}, {"position", "home"}, {"translated_audio", "k.mp3"}, {"position_audio", "kp.mp3"},
            {"character_type", type(61, "Character")}});
    QJsonArray games;
    for (int g = 0; g < 20; ++g) {
        QJsonArray levels;
        for (int l = 0; l < 10; ++l) {
            QJsonArray steps;
            for (int s = 0; s < 50; ++s)
                steps.append(QJsonObject {{"id", s}, {"number", s}, {"instruction", "Type"}, {"expected_input", "k"}, {"instruction_audio", "s.mp3"}});
            levels.append(QJsonObject {{"id", l}, {"number", l}, {"instruction", "Level"}, {"steps", steps}});
        }
        games.append(QJsonObject {{"id", g}, {"number", g}, {"name", "Game"}, {"published", true},
            {"difficulty_type", type(81, "Character Falling")},
            {"game_instructions", QJsonArray {QJsonObject {{"id", 1}, {"number", 1}, {"game_instruction_type", type(91, "Text")}}}},
            {"levels", levels}});
    }
    const QJsonObject slab {{"id", 1}, {"lower_level_slab", 40}, {"middle_level_slab", 70}, {"high_level_slab", 90}};
    const QJsonObject grade {{"id", 1}, {"A", 90}, {"B", 75}, {"C", 60}};
    const QJsonObject threshold {{"id", 1}, {"enough", 3}, {"some", 2}, {"little", 1}};
    const QJsonObject configuration {{"id", 1}, {"idle_scenario", QJsonObject {{"id", 1}, {"repeat_interval", 10}}},
        {"configuration_lesson", QJsonObject {{"id", 1}, {"reinforcement_count", 2}}},
        {"feedback_message", QJsonObject {{"id", 1}, {"human_help", 5}}},
        {"configuration_game", QJsonObject {{"id", 1}, {"configuration_game_time", threshold}, {"configuration_game_point", threshold}}},
        {"evaluation", QJsonObject {{"id", 1}, {"accuracy", slab}, {"speed", slab},
                           {"certificate_grade", QJsonObject {{"id", 1}, {"accuracy_grade", grade}, {"certificate_grade_speed", grade}}}}}};
    return QJsonDocument(QJsonObject {{"characters", characters}, {"keystrokes", QJsonArray {}}, {"games", games},
                             {"dubious_key", QJsonArray {}}, {"message_categories", QJsonArray {}},
                             {"sound_configurations", QJsonArray {}}, {"configuration", configuration}})
        .toJson(QJsonDocument::Compact);
}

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

    const QByteArray lessonsText = lessonBody(lessonCount);
    const QByteArray otherMasterText = otherMasterBody();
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
