/*
 * Gives tests a program database in a fake platform's folder, fills it with course rows, and can
 * damage the file on purpose. Seeding goes through CourseWriter, which writes one language copy
 * inside one transaction; seedCourse runs it three times, so the copies share ids and are told
 * apart by the language column, the tag on texts and the shift on numbers. The damaging methods
 * share one order: drop the services, change the closed file, make new services over it.
 * SeededCourseTest joins these parts and also resets the static state that outlives a single test.
 */
#include "support/seeded_course.h"

#include "core/database/sqlite_file.h"
#include "core/platform/typed_log.h"
#include "core/util/constant.h"
#include "home/data/datasource/local_sf_storage.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <utility>
#include <vector>

// The platform member is declared before services_, so the fake platform is already in place when
// AppServices is made here. Swapping the two declarations would open the services before the fake
// exists.
LocalDatabase::LocalDatabase()
    : services_(std::make_unique<AppServices>())
{
}

// Members go in reverse order of declaration: the services are destroyed first, while the fake
// platform they were made over is still alive.
LocalDatabase::~LocalDatabase() = default;

// Writes through the program's own storage class over the fake stores, so the test relies on the
// same key and format as the program. The storage object is temporary; what stays is in the
// platform's preferences.
void LocalDatabase::setCourseLanguage(const QString& code)
{
    LocalSfStorage(platform.preferences, platform.secrets).changeCourseLanguage(code);
}

// Removes the key itself rather than storing an empty code, so a later read meets a missing
// preference, as on a first run.
void LocalDatabase::clearCourseLanguage()
{
    platform.preferences.remove(LocalSfStorage::currentCourseLanguageKey);
}

void LocalDatabase::breakDatabaseFile()
{
    // The old services must be gone before the files are touched. Assigning a new object alone
    // would not do: make_unique runs before the old object is deleted, so for a while both would
    // exist over the same path.
    services_.reset();
    const QDir folder(platform.platform.folders->applicationSupport());
    const QString path = folder.filePath(HomeRemoteDatasource::kDatabaseFileName);
    // The main file goes together with the two files SQLite keeps beside it in WAL mode. The
    // results are not checked here, but a main file that could not be removed makes the mkpath
    // below fail, and that throws.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    // A damaged file would be moved aside and a new one made; a folder in its place cannot be opened.
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot make " + path.toStdString());
    // Reached only when the folder stands at the database path. After the throw above services_
    // stays empty, so the accessors that dereference it must not be called then.
    services_ = std::make_unique<AppServices>();
}

// The callback runs while no services exist, so it may open, rewrite or replace the file freely.
// If it throws, the exception passes through and services_ stays empty; references taken from the
// old services are invalid in either case.
void LocalDatabase::reopenAfter(const std::function<void(const QString& path)>& damage)
{
    services_.reset();
    const QString path = QDir(platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    // SQLite copies the WAL into the main file and deletes it when the last connection closes
    // cleanly. A WAL still present could hold newer copies of pages, and the next opening would
    // read those instead of the damaged ones, so the test would prove nothing.
    if (QFile::exists(path + QStringLiteral("-wal")))
        throw std::runtime_error("the file was not checkpointed: " + path.toStdString());
    damage(path);
    services_ = std::make_unique<AppServices>();
}

void LocalDatabase::damageFirstPageOf(const QString& table)
{
    // The lambda captures the table name by reference, which holds because reopenAfter calls it
    // before returning.
    reopenAfter([&](const QString& path) { zeroFirstPageOf(path, table); });
}

// Asks SQLite itself where the table starts, then overwrites that page with plain file access. The
// root page is where a walk through the table's tree begins, so zeroing this one page is enough to
// spoil reads of the table, while the file header and schema stay whole.
void zeroFirstPageOf(const QString& databasePath, const QString& table)
{
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        // This connection lives only in the inner block, so it is gone before the same file is
        // opened for raw writing below.
        SqliteFile file(databasePath);
        page = file.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                   .toLongLong();
        // The page size is a property of the file, so it is read from there rather than assumed;
        // it gives both the offset and the number of bytes to zero.
        pageSize = file.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile file(databasePath);
    // SQLite counts pages from 1, hence the minus one: root page 5 with 4096-byte pages starts at
    // byte 16384. Page 1 holds the file header and the schema and must not be hit, and a lookup
    // result that is not a number converts to 0, so anything below 2 is refused. ReadWrite keeps
    // the rest of the file, where WriteOnly alone would empty it.
    if (page < 2 || !file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize)
        || file.write(QByteArray(pageSize, '\0')) != pageSize)
        throw std::runtime_error("cannot damage the first page of " + table.toStdString());
}

namespace {

// Writes the rows of one language copy: texts tagged and number settings shifted for noise.
class CourseWriter {
public:
    // The code is compared letter for letter, so "mr" counts as noise. "MR" gets no tag and shift
    // 0, "HI" gets " [HI]" and 100, and any other code gets its own tag and 200. Two further codes
    // would therefore share the same shifted numbers and differ only in their tags.
    CourseWriter(HomeRemoteDatasource& datasource, const QString& code)
        : db_(datasource)
        , code_(code)
        , tag_(code == QLatin1String("MR") ? QString() : QStringLiteral(" [") + code + u']')
        , shift_(code == QLatin1String("MR") ? 0 : code == QLatin1String("HI") ? 100 : 200)
    {
    }

    // Nothing written is read back; the parts fit together only through the literal ids. For
    // instance, writeReference names lesson type 201 and character type 601, whose rows come from
    // writeLessonTree, so an id changed in one part has to be changed in the others.
    void writeAll()
    {
        writeLessonTree();
        writeSettings();
        writeReference();
        writeMessages();
        writeSounds();
        writeGames();
    }

private:
    // The tag goes at the very end, also for file names: "lesson_101.mp3" becomes "lesson_101.mp3
    // [HI]" in a noise copy.
    QString text(const QString& plain) const { return plain + tag_; }
    // Settings are stored as text. The value 15 becomes "15" for MR, "115" for HI and "215" for
    // mr.
    QString setting(int value) const { return QString::number(value + shift_); }

    void writeLessonTree()
    {
        struct Lesson {
            const char* id;
            int number;
            const char* name;
            bool practiceOnly;
        };
        // The stored order differs from the order by number on purpose of the data: rows go in as
        // 4, 1, 3, 2, 5, so a list sorted by number starts with 101 while an unsorted one starts
        // with 104. Keep them out of order when adding lessons.
        for (const Lesson& lesson : std::vector<Lesson> {{"104", 4, "Help", true}, {"101", 1, "Keys", true},
                 {"103", 3, "Game", false}, {"102", 2, "Tests", false}, {"105", 5, "Words", false}}) {
            // Here and in the other tables "null" is a four-letter text in the column, not a
            // missing value, so readers have to cope with the word itself.
            db_.insert(db_.lessonTable(), LessonTableCompanion {
                .serverId = QString::fromLatin1(lesson.id),
                .number = lesson.number,
                .name = text(QString::fromLatin1(lesson.name)),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .infoQuitting = QStringLiteral("InfoQuitting.EMPTY"),
                .infoSuccess = text(QStringLiteral("Lesson done")),
                .nameAudio = text(QStringLiteral("lesson_") + QString::fromLatin1(lesson.id) + QStringLiteral(".mp3")),
                .infoQuittingAudio = QStringLiteral("null"),
                .infoSuccessAudio = QStringLiteral("null"),
                .practiceOnly = lesson.practiceOnly,
                .courseLanguageId = code_,
                .lesson_type_name = text(QString::fromLatin1(lesson.name)),
                .weightage = 0,
            });
        }

        struct SubLesson {
            const char* id;
            const char* lessonId;
            const char* typeId;
            const char* typeName;
            int number;
        };
        // Numbers start again at 1 within each lesson, so they order sub-lessons only among those
        // of one lesson. 1012 and 1013 share a type, and lesson 105's row is stored before lesson
        // 104's.
        const std::vector<SubLesson> subLessons {
            {"1011", "101", "201", "KEY_ACQUAINTANCE", 1},
            {"1012", "101", "202", "CHARACTER_PRACTICE", 2},
            {"1013", "101", "202", "CHARACTER_PRACTICE", 3},
            {"1021", "102", "203", "CHARACTER_TEST", 1},
            {"1022", "102", "204", "WORD_TEST", 2},
            {"1051", "105", "206", "WORD_PRACTICE", 1},
            {"1041", "104", "205", "HELP", 1},
        };
        for (const SubLesson& subLesson : subLessons) {
            const QString id = QString::fromLatin1(subLesson.id);
            db_.insert(db_.subLessonTable(), SubLessonTableCompanion {
                .serverId = id,
                .lessonId = QString::fromLatin1(subLesson.lessonId),
                .lessonTypeId = QString::fromLatin1(subLesson.typeId),
                .number = subLesson.number,
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .title = text(QStringLiteral("Sub-lesson ") + id),
                .instruction = text(QStringLiteral("Instruction of ") + id),
                .infoSuccess = text(QStringLiteral("Done ") + id),
                .infoQuitting = QStringLiteral("null"),
                .titleAudio = text(QStringLiteral("title_") + id + QStringLiteral(".mp3")),
                .instructionAudio = text(QStringLiteral("instruction_") + id + QStringLiteral(".mp3")),
                .infoSuccessAudio = QStringLiteral("null"),
                .infoQuittingAudio = QStringLiteral("null"),
                .courseLanguageId = code_,
            });
        }
        // The import writes one lesson type row per sub-lesson.
        for (const SubLesson& subLesson : subLessons) {
            // Because type 202 belongs to two sub-lessons, its id occurs twice in each copy, so
            // the server id is not unique even within one language. The tag makes a noise name
            // such as "LessonTypeName.HELP [HI]" differ from the plain value.
            db_.insert(db_.lessonTypeTable(), LessonTypeTableCompanion {
                .serverId = QString::fromLatin1(subLesson.typeId),
                .name = QStringLiteral("LessonTypeName.") + QString::fromLatin1(subLesson.typeName) + tag_,
                .createdAt = QString(),
                .updatedAt = QString(),
                .courseLanguageId = code_,
            });
        }

        const std::vector<std::pair<const char*, const char*>> tasks {{"3011", "1011"}, {"3012", "1011"},
            {"3021", "1012"}, {"3031", "1013"}, {"3041", "1021"}, {"3051", "1022"}, {"3061", "1051"}, {"3071", "1041"}};
        // Counts on through the whole copy and does not restart per sub-lesson: 3011 is 1, 3012 is
        // 2, 3021 is 3, up to 8 for 3071. The order within one sub-lesson still holds.
        int taskNumber = 0;
        for (const auto& [taskId, subLessonId] : tasks) {
            const QString id = QString::fromLatin1(taskId);
            // languageId is "1" in all copies; the column that separates them is courseLanguageId.
            db_.insert(db_.taskTable(), TaskTableCompanion {
                .serverId = id,
                .subLessonId = QString::fromLatin1(subLessonId),
                .number = ++taskNumber,
                .reinforcementApplicable = false,
                .reinforcementCount = 0,
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .instruction = text(QStringLiteral("Task ") + id),
                .preloadedText = QString(),
                .instructionAudio = text(QStringLiteral("task_") + id + QStringLiteral(".mp3")),
                .preloadedTextAudio = QStringLiteral("null"),
                .languageId = QStringLiteral("1"),
                .courseLanguageId = code_,
            });
        }

        struct SubTask {
            const char* id;
            const char* taskId;
            const char* expectedInput;
            const char* inputTypeId;
            const char* inputTypeName;
        };
        // Id 501 stands for both EXACT and ANY_OF, so 4012's own type name cannot be recovered by
        // looking up the id alone, only by the row's position. The ids "null" and the empty text
        // cover sub-tasks whose type id is not a usable number.
        const std::vector<SubTask> subTasks {
            {"4011", "3011", "97", "501", "EXACT"},
            {"4012", "3011", "98", "501", "ANY_OF"},
            {"4021", "3012", "99", "null", "SOME_OF"},
            {"4031", "3021", "k", "", "EXACT"},
            {"4041", "3031", "l", "502", "ATLEAST_OF"},
            {"4051", "3041", "kal", "501", "EXACT"},
            {"4061", "3051", "kamal", "501", "EXACT"},
            {"4071", "3061", "ghar", "501", "EXACT"},
            {"4081", "3071", "F1", "501", "EXACT"},
        };
        int subTaskNumber = 0;
        // Each pass adds three rows, one per table, so the n-th character type row and the n-th
        // expected input type row belong to the n-th sub-task. Adding a sub-task in the middle
        // shifts all later pairs.
        for (const SubTask& subTask : subTasks) {
            const QString id = QString::fromLatin1(subTask.id);
            db_.insert(db_.subTaskTable(), SubTaskTableCompanion {
                .serverId = id,
                .taskId = QString::fromLatin1(subTask.taskId),
                .characterTypeId = QStringLiteral("601"),
                .expectedInputTypeId = QString::fromLatin1(subTask.inputTypeId),
                .number = ++subTaskNumber,
                .instruction = text(QStringLiteral("Type ") + QString::fromLatin1(subTask.expectedInput)),
                .startingCursorPos = 0,
                .expectedCursorPos = 0,
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .expectedInput = QString::fromLatin1(subTask.expectedInput),
                .keystrokesCount = QStringLiteral("1"),
                .typingFeedbackSupplement = QStringLiteral("TypingFeedbackSupplement.EMPTY"),
                .infoSuccess = text(QStringLiteral("Right")),
                .instructionAudio = text(QStringLiteral("subtask_") + id + QStringLiteral(".mp3")),
                .expectedInputAudio = QString(),
                .feedbackAudio = QStringLiteral("null"),
                .infoSuccessAudio = QStringLiteral("null"),
                .courseLanguageId = code_,
            });
            // The same row is written for each of the nine sub-tasks. Its name carries no tag, so
            // between copies it differs only in courseLanguageId.
            db_.insert(db_.characterTypeTable(), CharacterTypeTableCompanion {
                .serverId = QStringLiteral("601"),
                .name = QStringLiteral("LessonTypeName.CHARACTER"),
                .createdAt = QString(),
                .updatedAt = QString(),
                .courseLanguageId = code_,
            });
            db_.insert(db_.expectedInputTypeTable(), ExpectedInputTypeTableCompanion {
                .serverId = QString::fromLatin1(subTask.inputTypeId),
                .name = QStringLiteral("LessonTypeName.") + QString::fromLatin1(subTask.inputTypeName) + tag_,
                .createdAt = QString(),
                .updatedAt = QString(),
                .courseLanguageId = code_,
            });
        }
    }

    void writeSettings()
    {
        // The first row leaves mr_first_test explicitly empty and does not set mr_master_test at
        // all. The child rows below that carry a configurationId point to this row, 701.
        db_.insert(db_.otherMasterConfigurationTable(), OtherMasterConfigurationTableCompanion {
            .serverId = QStringLiteral("701"),
            .createdAt = QStringLiteral("null"),
            .updatedAt = QStringLiteral("null"),
            .commonTestImage = text(QStringLiteral("test.png")),
            .courseLanguageId = code_,
            .lesson_locked = std::optional<bool>(false),
            .mr_first_test = std::optional<qint64>(),
        });
        // The test numbers sit only on this second row, and they are not shifted: 1 and 2 are the
        // same in all three copies, so they cannot show which language was read. The image name
        // can.
        db_.insert(db_.otherMasterConfigurationTable(), OtherMasterConfigurationTableCompanion {
            .serverId = QStringLiteral("702"),
            .createdAt = QStringLiteral("null"),
            .updatedAt = QStringLiteral("null"),
            .commonTestImage = text(QStringLiteral("test2.png")),
            .courseLanguageId = code_,
            .lesson_locked = std::optional<bool>(true),
            .mr_first_test = std::optional<qint64>(1),
            .mr_master_test = std::optional<qint64>(2),
        });

        // Both rows carry id 711 and the same parent, so only their order and values tell them
        // apart. Taking the first gives "15" and "3" for MR; HI's first row holds "115" and "103".
        for (const auto& [interval, count] : std::vector<std::pair<int, int>> {{15, 3}, {99, 9}}) {
            db_.insert(db_.otherMasterConfigurationIdleScenarioTable(), OtherMasterConfigurationIdleScenarioTableCompanion {
                .serverId = QStringLiteral("711"),
                .tickerSound = QStringLiteral("tick.mp3"),
                .repeatInterval = setting(interval),
                .repetitionCount = setting(count),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .configurationId = QStringLiteral("701"),
                .courseLanguageId = code_,
            });
        }
        // The pair holds human help first, although the row lists position guidance first: {4, 2}
        // means human help "4" and position guidance "2".
        for (const auto& [humanHelp, positionGuidance] : std::vector<std::pair<int, int>> {{4, 2}, {8, 8}}) {
            db_.insert(db_.otherMasterConfigurationFeedbackMessageTable(), OtherMasterConfigurationFeedbackMessageTableCompanion {
                .serverId = QStringLiteral("721"),
                .positionGuidance = setting(positionGuidance),
                .humanHelp = setting(humanHelp),
                .longKeyPressTimer = QStringLiteral("null"),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .configurationId = QStringLiteral("701"),
                .courseLanguageId = code_,
            });
        }
        // Two rows of one id again: 3 is the value of the first row, 7 shows that a later one was
        // taken.
        for (int reinforcement : {3, 7}) {
            db_.insert(db_.otherMasterConfigurationConfigurationLessonTable(),
                OtherMasterConfigurationConfigurationLessonTableCompanion {
                    .serverId = QStringLiteral("731"),
                    .spellOutCount = QStringLiteral("null"),
                    .reinforcementCount = setting(reinforcement),
                    .configurationId = QStringLiteral("701"),
                    .createdAt = QStringLiteral("null"),
                    .updatedAt = QStringLiteral("null"),
                    .courseLanguageId = code_,
                });
        }
        struct Slabs {
            int bad;
            int average;
            int good;
            // Passing is ready-made text because setting() takes an int and would cut off the
            // fraction.
            QString passing;
        };
        // The first row's passing mark is shifted by hand: "37.5" for MR, "137.5" for HI, "237.5"
        // for mr. The second row's "4" is the same in all copies, while its slabs are shifted as
        // usual.
        for (const Slabs& slabs : std::vector<Slabs> {{40, 60, 80, QString::number(37.5 + shift_)}, {1, 2, 3, QStringLiteral("4")}}) {
            db_.insert(db_.otherMasterConfigurationEvaluationAccuracyTable(),
                OtherMasterConfigurationEvaluationAccuracyTableCompanion {
                    .serverId = QStringLiteral("741"),
                    .lowerLevelSlab = setting(slabs.bad),
                    .middleLevelSlab = setting(slabs.average),
                    .highLevelSlab = setting(slabs.good),
                    .testPassingPercentage = slabs.passing,
                    .createdAt = QStringLiteral("null"),
                    .updatedAt = QStringLiteral("null"),
                    .evaluationId = QStringLiteral("740"),
                    .courseLanguageId = code_,
                });
        }
    }

    void writeReference()
    {
        const std::vector<std::pair<const char*, const char*>> characters {{"751", "a"}, {"752", "b"}, {"753", "c"}};
        for (const auto& [id, key] : characters) {
            const QString english = QString::fromLatin1(key);
            // Only the translated character, the spoken text and the position are tagged: "a"
            // gives "A" in MR and "A [HI]" in HI. The English character, the symbol and both
            // recording names are equal in the three copies, so a check on them cannot detect a
            // wrong language.
            db_.insert(db_.otherMasterCharactersTable(), OtherMasterCharactersTableCompanion {
                .serverId = QString::fromLatin1(id),
                .characterTypeId = QStringLiteral("601"),
                .englishCharacter = english,
                .usesShift = QStringLiteral("false"),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .hand = QStringLiteral("Left"),
                .finger = QStringLiteral("Index"),
                .keyImageCode = QStringLiteral("null"),
                .imageCode = QStringLiteral("null"),
                .symbolCode = QStringLiteral("null"),
                .languageId = QStringLiteral("1"),
                .translatedCharacter = text(english.toUpper()),
                .typingFeedbackSupplement = QStringLiteral("null"),
                .image = QStringLiteral("null"),
                .randomKeyImage = QStringLiteral("null"),
                .ttsText = text(english),
                .symbol = english,
                .position = text(QStringLiteral("Row 3")),
                .translatedAudio = english + QStringLiteral(".mp3"),
                .positionAudio = english + QStringLiteral("_position.mp3"),
                .courseLanguageId = code_,
            });
        }

        struct Instruction {
            const char* type;
            const char* text;
            const char* audio;
        };
        // The texts cover the word cases one by one: only "delete", only "backslash", both, and
        // "Delete" with a capital alone, which a case-sensitive search for "delete" misses. The
        // last two contain the words too but have another type, so a search that ignores the type
        // finds too many rows.
        const std::vector<Instruction> instructions {
            {"DubiousInstructionTypeName.KEY_ACQUAINTANCE", "Find the delete key in row five", "del1.mp3"},
            {"DubiousInstructionTypeName.KEY_ACQUAINTANCE", "Find the backslash key above enter", "bs1.mp3"},
            {"DubiousInstructionTypeName.KEY_ACQUAINTANCE", "The delete key and the backslash key swap rows", "both.mp3"},
            {"DubiousInstructionTypeName.KEY_ACQUAINTANCE", "Delete is on the right", "cap.mp3"},
            {"DubiousInstructionTypeName.CHARACTER_PRACTICE", "Press delete to erase", "cp.mp3"},
            {"null", "delete backslash", "n.mp3"},
        };
        // Raised before use, so the rows get ids 761 to 766.
        int instructionId = 760;
        for (const Instruction& instruction : instructions) {
            // lessonTypeId is 201 on all six rows, also on those of another type, so the name
            // column is what tells the types apart. The name is stored without a tag.
            db_.insert(db_.otherMasterDubiousKeyRowDubiousInstructionTypeTable(),
                OtherMasterDubiousKeyRowDubiousInstructionTypeTableCompanion {
                    .serverId = QString::number(++instructionId),
                    .name = QString::fromLatin1(instruction.type),
                    .createdAt = QStringLiteral("null"),
                    .updatedAt = QStringLiteral("null"),
                    .rowId = QStringLiteral("5"),
                    .lessonTypeId = QStringLiteral("201"),
                    .languageId = QStringLiteral("1"),
                    .instruction = text(QString::fromLatin1(instruction.text)),
                    .instructionAudio = text(QString::fromLatin1(instruction.audio)),
                    .courseLanguageId = code_,
                });
        }

        // F1 is also the expected input of sub-task 4081. Both keys have the purpose "Help"; the
        // description, built as "What F1 does", is what differs between them besides the key and
        // its recordings.
        for (const auto& [id, key] : std::vector<std::pair<const char*, const char*>> {{"771", "F1"}, {"772", "F3"}}) {
            const QString name = QString::fromLatin1(key);
            db_.insert(db_.otherMasterKeyStrokesTable(), OtherMasterKeyStrokesTableCompanion {
                .serverId = QString::fromLatin1(id),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .languageId = QStringLiteral("1"),
                .key = name,
                .purpose = text(QStringLiteral("Help")),
                .description = text(QStringLiteral("What ") + name + QStringLiteral(" does")),
                .keyAudio = name + QStringLiteral(".mp3"),
                .descriptionAudio = name + QStringLiteral("_description.mp3"),
                .courseLanguageId = code_,
            });
        }
    }

    // Messages hang on a chain of ids: a detail names its group, a group names its category.
    // Category and group names are stored without tags, so in a noise copy only the detail texts
    // and recordings reveal the language.
    void writeMessages()
    {
        // Category names are compared after trimming and letter for letter; the later of two
        // categories of one name wins.
        const std::vector<std::pair<const char*, const char*>> categories {{"801", "Appreciation"}, {"802", "Warning"},
            {"803", " Warning "}, {"804", "Objective"}, {"805", "Encouragement"}, {"806", "warning"}, {"807", "Other"}};
        // After trimming, 802 and 803 have one name, and 803 is the later one: "Warning" thus
        // leads to group 813 and "Try again", not to 812 and "Old warning". The lower-case 806 is
        // a separate name and leads to 822.
        for (const auto& [id, name] : categories) {
            db_.insert(db_.otherMasterMessageCategoriesTable(), OtherMasterMessageCategoriesTableCompanion {
                .serverId = QString::fromLatin1(id),
                .name = QString::fromLatin1(name),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .languageId = QStringLiteral("1"),
                .courseLanguageId = code_,
            });
        }
        struct Group {
            const char* id;
            const char* name;
            const char* categoryId;
        };
        // Group 815 has spaces around its name, and 816 and 817 differ only in the capital of
        // "Score", so the names probe both trimming and letter case. Six groups, 815 to 820, share
        // category 805 and can be told apart only by name.
        for (const Group& group : std::vector<Group> {{"811", "Praise", "801"}, {"812", "Old warnings", "802"},
                 {"813", "Warnings", "803"}, {"814", "Idle", "804"}, {"815", " Failure and low score ", "805"},
                 {"816", "Average score", "805"}, {"817", "Average Score", "805"}, {"818", "Good score", "805"},
                 {"819", "First Test", "805"}, {"820", "Master Test", "805"}, {"821", "Misc", "807"},
                 {"822", "Lower warnings", "806"}}) {
            db_.insert(db_.otherMasterMessageCategoriesMessageGroupsTable(), OtherMasterMessageCategoriesMessageGroupsTableCompanion {
                .serverId = QString::fromLatin1(group.id),
                .name = QString::fromLatin1(group.name),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .messageCategoryId = QString::fromLatin1(group.categoryId),
                .courseLanguageId = code_,
            });
        }
        struct Detail {
            const char* groupId;
            const char* text;
            const char* audio;
        };
        // Raised before use: the fifteen details get ids 901 to 915.
        int detailId = 900;
        // Group 811's third text, "Superb", is stored last, apart from the other two, so a reader
        // must collect by group id and not stop at the first change of group. Group 899 has no
        // row, so its detail belongs to no category.
        for (const Detail& detail : std::vector<Detail> {{"811", "Well done", "welldone.mp3"}, {"811", "Great", "null"},
                 {"812", "Old warning", "old.mp3"}, {"813", "Try again", "tryagain.mp3"}, {"814", "Press a key", "press.mp3"},
                 {"815", "Keep practising", "low.mp3"}, {"816", "Nearly there", "avg.mp3"},
                 {"817", "Ignored average", "x.mp3"}, {"818", "Excellent", "good.mp3"},
                 {"819", "First test done", "first.mp3"}, {"820", "Master test done", "master.mp3"},
                 {"821", "Misc", "misc.mp3"}, {"822", "lower", "l.mp3"}, {"899", "No group", "none.mp3"},
                 {"811", "Superb", "superb.mp3"}}) {
            // A recording of "null" is kept without the tag. With it the noise copies would hold
            // "null [HI]", which no longer equals the word for a missing recording.
            db_.insert(db_.otherMasterMessageCategoriesMessageGroupsMessageDetailsTable(),
                OtherMasterMessageCategoriesMessageGroupsMessageDetailsTableCompanion {
                    .serverId = QString::number(++detailId),
                    .createdAt = QStringLiteral("null"),
                    .updatedAt = QStringLiteral("null"),
                    .messageGroupId = QString::fromLatin1(detail.groupId),
                    .languageId = QStringLiteral("1"),
                    .instruction = text(QString::fromLatin1(detail.text)),
                    .instructionAudio = QString::fromLatin1(detail.audio) == QLatin1String("null")
                        ? QStringLiteral("null")
                        : text(QString::fromLatin1(detail.audio)),
                    .courseLanguageId = code_,
                });
        }
    }

    void writeSounds()
    {
        // Spaces and letter case vary on purpose of the data: "SubLessonStart" occurs again with a
        // trailing space and another file, and "AppStart " again in lower case. PoorAttemptLesson
        // has two files under exactly the same intent. Tidying these texts would remove the cases.
        const std::vector<std::pair<const char*, const char*>> sounds {{"SubLessonStart", "start_old.mp3"},
            {"UserSignsUp", "signup.mp3"}, {"PoorAttemptLesson", " poor1.mp3 "}, {"PoorAttemptLesson", "poor2.mp3"},
            {" AverageAttemptLesson", "average.mp3"}, {"ExcellentAttemptLesson", "excellent.mp3"},
            {"SubLessonStart ", "start.mp3 "}, {"AppStart ", " tune.mp3 "}, {"appstart", "second_tune.mp3"},
            {"lessonrestart", "restart.mp3"}};
        int soundId = 830;
        for (const auto& [intent, file] : sounds) {
            // The fields are initialised in the order written, so serverId raises the counter
            // before number uses it: the first row gets "831" and "1", the tenth "840" and "10".
            // Moving number above serverId would make it start at "0".
            db_.insert(db_.otherMasterSoundConfigurationTable(), OtherMasterSoundConfigurationTableCompanion {
                .serverId = QString::number(++soundId),
                .number = QString::number(soundId - 830),
                .intent = QString::fromLatin1(intent),
                .createdAt = QStringLiteral("null"),
                .updatedAt = QStringLiteral("null"),
                .purpose = QStringLiteral("null"),
                .description = QStringLiteral("null"),
                .sound_file = QString::fromLatin1(file) + tag_,
                .courseLanguageId = code_,
            });
        }
    }

    void writeGames()
    {
        struct Game {
            const char* id;
            const char* number;
            const char* gameId;
        };
        // The number column is text. Two games tie at "3", so the number alone does not order
        // them, and "x" does not convert to a number. Game g3 gets no difficulty, instruction or
        // level rows below.
        for (const Game& game : std::vector<Game> {{"851", "3", "g1"}, {"852", "3", "g2"}, {"853", "x", "g3"}}) {
            db_.insert(db_.otherMasterGamesTable(), OtherMasterGamesTableCompanion {
                .serverId = QString::fromLatin1(game.id),
                .number = QString::fromLatin1(game.number),
                .name = text(QStringLiteral("Game ") + QString::fromLatin1(game.gameId)),
                .nameAudio = QStringLiteral("null"),
                .published = true,
                .gameId = QString::fromLatin1(game.gameId),
                .courseLanguageId = code_,
            });
        }
        for (const auto& [gameId, difficulty] : std::vector<std::pair<const char*, const char*>> {
                 {"g1", "DifficultyTypeName.CHARACTER_FALLING"}, {"g2", "DifficultyTypeName.WORD_PUZZLE"}}) {
            // The id is made from the last character of the game id: g1 gives "861" and g2 gives
            // "862". It would repeat for game ids that end in the same digit.
            db_.insert(db_.otherMasterGamesDifficultyTypeTable(), OtherMasterGamesDifficultyTypeTableCompanion {
                .serverId = QStringLiteral("86") + QString::fromLatin1(gameId).right(1),
                .name = QString::fromLatin1(difficulty) + tag_,
                .gameId = QString::fromLatin1(gameId),
                .courseLanguageId = code_,
            });
        }
        struct Numbered {
            const char* id;
            const char* parentId;
            const char* number;
        };
        // Stored as "2", "10", "1": sorted as text they come out as 1, 10, 2, sorted as numbers as
        // 1, 2, 10, so the order shows which comparison was used.
        for (const Numbered& instruction : std::vector<Numbered> {
                 {"871", "g1", "2"}, {"872", "g1", "10"}, {"873", "g1", "1"}, {"874", "g2", "1"}}) {
            db_.insert(db_.otherMasterGamesGameInstructionTable(), OtherMasterGamesGameInstructionTableCompanion {
                .serverId = QString::fromLatin1(instruction.id),
                .number = QString::fromLatin1(instruction.number),
                .instruction = text(QStringLiteral("Instruction ") + QString::fromLatin1(instruction.id)),
                .instructionAudio = QStringLiteral("null"),
                .audio = QStringLiteral("null"),
                .gameId = QString::fromLatin1(instruction.parentId),
                .instructionType = QStringLiteral("DifficultyTypeName.TEXT"),
                .courseLanguageId = code_,
            });
        }
        for (const Numbered& level : std::vector<Numbered> {{"881", "g1", "1"}, {"882", "g1", "2"}, {"883", "g2", "1"}}) {
            // levelId repeats the row's own server id, and the steps below refer to it.
            db_.insert(db_.otherMasterGamesLevelsTable(), OtherMasterGamesLevelsTableCompanion {
                .serverId = QString::fromLatin1(level.id),
                .number = QString::fromLatin1(level.number),
                .instruction = text(QStringLiteral("Level ") + QString::fromLatin1(level.id)),
                .instructionAudio = QStringLiteral("null"),
                .gameId = QString::fromLatin1(level.parentId),
                .levelId = QString::fromLatin1(level.id),
                .courseLanguageId = code_,
            });
        }
        struct Step {
            const char* id;
            const char* levelId;
            int number;
        };
        // Step numbers are real integers, unlike those of instructions and levels, and are stored
        // out of order. Only levels 881 and 882 have steps, both of g1, which is why the game id
        // below can be fixed; a step for 883 would need g2.
        for (const Step& step : std::vector<Step> {{"891", "881", 10}, {"892", "881", 1}, {"893", "881", 2}, {"894", "882", 1}}) {
            db_.insert(db_.otherMasterGamesLevelsStepsTable(), OtherMasterGamesLevelsStepsTableCompanion {
                .serverId = QString::fromLatin1(step.id),
                .number = step.number,
                .instruction = text(QStringLiteral("Step ") + QString::fromLatin1(step.id)),
                .instructionAudio = QStringLiteral("null"),
                .expectedInput = QStringLiteral("k"),
                .image = QStringLiteral("null"),
                .gameId = QStringLiteral("g1"),
                .levelId = QString::fromLatin1(step.levelId),
                .courseLanguageId = code_,
            });
        }
    }

    // Not owned; the datasource has to outlive the writer, which writeCourse ensures by using a
    // temporary one.
    HomeRemoteDatasource& db_;
    QString code_;
    QString tag_;
    int shift_;
};

} // namespace

void writeCourse(HomeRemoteDatasource& datasource, const QString& code)
{
    // One transaction for the whole copy spares SQLite a commit per inserted row.
    datasource.transaction([&] { CourseWriter(datasource, code).writeAll(); });
}

// The order matters: for a read that ignores the language, the first match is a HI row and the
// last an mr row, never an MR one. The "mr" copy also catches comparisons that ignore letter case.
void seedCourse(HomeRemoteDatasource& datasource)
{
    writeCourse(datasource, QStringLiteral("HI"));
    writeCourse(datasource, QStringLiteral("MR"));
    writeCourse(datasource, QStringLiteral("mr"));
}

// The members are built before this body runs, so the database is open and the log captured by
// now. The session is reset first because static state survives from earlier tests in the same
// process.
SeededCourseTest::SeededCourseTest()
{
    Constants::resetSession();
    seedCourse(db());
    local.setCourseLanguage(QStringLiteral("MR"));
    // The log as a run that writes what the learner hears has it: the lines of what was typed too.
    TypedLog::setWritten(true);
}

// The body runs before the members are destroyed, so the static state is put back while the
// services and the log capture still exist.
SeededCourseTest::~SeededCourseTest()
{
    TypedLog::setWritten(false);
    Constants::resetSession();
}

// Five bytes of text stand for the recording, enough for checks that a file exists but not for
// playing it. An existing file of that name is overwritten. The path is returned even when the
// file cannot be opened, so it is no proof that the file was written.
QString SeededCourseTest::writeFile(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("sound");
    return path;
}

// Replaces the whole shared character list with this single entry, so characters loaded earlier
// are no longer in it. The recording's name in the entry and the file written below must stay the
// same, since together they make the prompt playable.
QString SeededCourseTest::usePressEnterPrompt()
{
    OtherMasterCharactersTableData prompt;
    prompt.englishCharacter = QStringLiteral("press_enter_to_move_forward");
    prompt.translatedAudio = QStringLiteral("press_enter.mp3");
    Constants::otherMasterCharactersTableData = {prompt};
    return writeFile(Constants::getCharacterAudioFilePath(), QStringLiteral("press_enter.mp3"));
}

// Sets just these three fields; the others keep the defaults of KeyEvent.
KeyEvent SeededCourseTest::keyEvent(quint64 logicalKey, KeyEvent::Type type, bool shift)
{
    KeyEvent event;
    event.type = type;
    event.logicalKey = logicalKey;
    event.shift = shift;
    return event;
}
