// Opening a lesson screen after the welcome screen's Enter, over a course of 27,000 sub-task rows
// imported into a real database file through the program's own import. Each round opens the
// first sub-lesson of another lesson as the welcome screen's Enter does (the navigator replaces
// the screen by the lesson type's route) and stops when the lesson screen stands with its first
// view state: the sub-lesson's tasks and sub-tasks read and the first sub-task shown. It also times
// the same reads again on their own and prints SQLite's query plan of both. Clock, players and speech are the
// fakes of the tests, so only our work is timed. Before that, it times the read of the expected
// input types that the lesson list starts (one row per sub-task in the table), against a read of
// every row of the course language as a reference. Run by hand:
//   cmake -S . -B build -G Ninja -DKORUMBELA_BENCHMARKS=ON && ninja -C build lesson_opening_benchmark
//   QT_QPA_PLATFORM=offscreen build/benchmarks/lesson_opening_benchmark [rounds [lessons]]

#include "generated_course.h"

#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/logic/lesson_list/lesson_opening.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"
#include "support/real_screens.h"
#include "support/seeded_course.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int defaultLessonCount = 27;
constexpr QStringView courseLanguage = u"MR";

struct Figures {
    double median;
    double p95;
    double max;
};

Figures figuresOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples.at(std::min(samples.size() - 1, std::size_t(q * double(samples.size())))); };
    return {at(0.5), at(0.95), samples.back()};
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void importCourse(int lessonCount)
{
    const auto lessons = lesson_model::LessonModel::decode(generated_course::lessonBody(lessonCount));
    const auto otherMaster = other_master_model::OtherMasterModel::decode(generated_course::otherMasterBody());
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(RemoteIsolateDatasource().importCourseContent(courseLanguage.toString(), lessons, otherMaster, {}));
    loop.exec();
    if (!watcher.result())
        throw std::runtime_error("the import failed");
}

qint64 subTaskRows(const QString& path)
{
    qint64 rows = -1;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchmark_plan"));
        database.setDatabaseName(path);
        database.open();
        QSqlQuery count(QStringLiteral("SELECT count(*) FROM sub_task_table"), database);
        if (count.next())
            rows = count.value(0).toLongLong();
        for (const QString& read : {QStringLiteral("SELECT * FROM task_table WHERE sub_lesson_id = ? AND course_language_id = ?"),
                 QStringLiteral("SELECT * FROM sub_task_table WHERE task_id = ? AND course_language_id = ?")}) {
            QSqlQuery plan(database);
            plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + read);
            plan.addBindValue(QStringLiteral("1"));
            plan.addBindValue(courseLanguage.toString());
            plan.exec();
            std::printf("%s\n", qPrintable(read));
            while (plan.next())
                std::printf("  plan: %s\n", qPrintable(plan.value(3).toString()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchmark_plan"));
    return rows;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-52s median %7.2f ms   p95 %7.2f ms   max %7.2f ms\n", what, f.median, f.p95, f.max);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200);
    const int lessonCount = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : defaultLessonCount);
    try {
        LocalDatabase local;
        local.setCourseLanguage(courseLanguage.toString());
        importCourse(lessonCount);
        const QString path = QDir(local.platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
        const qint64 rows = subTaskRows(path);
        std::printf("%lld sub-task rows in %s\n", rows, qPrintable(path));
        if (rows != lessonCount * generated_course::subTasksPerLesson)
            throw std::runtime_error("the import did not write every sub-task");

        // The expected input types: every row of the course language (the reference), and the
        // types only, as the lesson list's worker reads them.
        {
            HomeRemoteDatasource& database = local.datasource();
            const ExpectedInputTypeTableTable& table = database.expectedInputTypeTable();
            std::vector<double> everyRow;
            std::vector<double> typesOnly;
            for (int round = 0; round < 20; ++round) {
                Clock::time_point start = Clock::now();
                if (database.select(table, db::equals(table.courseLanguageId(), courseLanguage.toString())).empty())
                    throw std::runtime_error("no expected input type rows");
                everyRow.push_back(msSince(start));
                start = Clock::now();
                if (database.readExpectedInputTypes(courseLanguage.toString()).isEmpty())
                    throw std::runtime_error("no expected input types");
                typesOnly.push_back(msSince(start));
            }
            print("expected input types: every row (reference)", figuresOf(everyRow));
            print("expected input types: one per type (worker)", figuresOf(typesOnly));
        }

        // What the lesson list has loaded by the time a lesson is chosen.
        const UseCases& useCases = local.useCases();
        const QList<LessonTableData> lessons = useCases.fetchLessonDataFromLocalDb.call(courseLanguage.toString(), LessonListCategory::all);
        ContentRefreshController(ContentRefreshServices::of(useCases, local.datasource()))
            .loadSharedListsForLocalLessons(courseLanguage.toString(), lessons);
        const LessonListUseCases listUseCases = LessonListUseCases::of(useCases);

        RealScreens screens(local.platform.platform, local.services());
        std::vector<double> openings;
        std::vector<double> reads;
        for (int round = 0; round < rounds; ++round) {
            const LessonTableData& lesson = lessons.at(round % lessons.size());
            bool busy = false;
            if (!loadSubLessonsOfLesson(listUseCases, courseLanguage.toString(), lesson.serverId, busy, QString()))
                throw std::runtime_error("no sub-lessons");
            const QString subLessonId = Constants::subLessonList.at(Constants::currentSubLessonIndex).serverId;

            // Another screen stands where the welcome screen stood.
            screens.navigator().replace(Route {QStringLiteral("a screen that stands for the welcome screen")});
            Clock::time_point start = Clock::now();
            screens.navigator().replace(Route {Constants::getNextSublessonScreenName()});
            const double openingMs = msSince(start);
            auto* screen = dynamic_cast<CharacterPractice*>(screens.current());
            if (!screen)
                throw std::runtime_error("no lesson screen for " + Constants::getNextSublessonScreenName().toStdString());
            const LessonViewState& state = screen->controller().viewState();
            if (!state.isSuccess || !state.task || state.task->subLessonId != subLessonId)
                throw std::runtime_error("the lesson screen did not show its first sub-task");
            openings.push_back(openingMs);

            // The reads alone, as the lesson makes them (now from SQLite's cache).
            start = Clock::now();
            int subTasks = 0;
            for (const TaskTableData& task : useCases.fetchListOfTask.call(subLessonId))
                subTasks += int(useCases.fetchListOfSubTask.call(task.serverId).size());
            reads.push_back(msSince(start));
            if (subTasks != generated_course::subTasksPerSubLesson)
                throw std::runtime_error("the sub-lesson's sub-tasks were not all read");
            // The screens replaced go as the program's event loop would let them go; kept, each
            // would slow every later round (their widgets and event filters stay).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        screens.navigator().replace(Route {QStringLiteral("the end")});
        InputFlags::reset();
        print("reads again: tasks and sub-tasks of a sub-lesson", figuresOf(reads));
        print("opening: route to the first view state (goal < 50)", figuresOf(openings));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
