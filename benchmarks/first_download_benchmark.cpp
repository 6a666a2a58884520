// The longest the window thread is kept from its events (a block) during a learner's first
// download of a course, phase by phase, for the sample course and the generated course at several
// sizes. A timer on the window thread ticks every few milliseconds; a tick that comes late by more
// than its interval shows a block, charged to every phase that was current during it. Each run is
// a process of its own (the same program with --measure): the program's lesson list screen, its
// services over a fresh database file and the real clock, with the fakes of the tests for sound,
// speech and the navigator, opens with a course language that has no lessons yet, so the content
// refresh downloads, checks and imports the course and the media archive and shows the list. The
// local content server serves the course from another process (it would block this window
// thread itself while it sends). Run by hand (scripts/benchmark download):
//   build/benchmarks/first_download_benchmark [--runs N] [scale ...]
// A scale is a multiple of the benchmark course of 25 lessons; the default is 1 16. To look at one
// run by hand (a profiler), write a course, serve it and measure:
//   build/benchmarks/first_download_benchmark --write-course <folder> <scale>
//   build/korumbela_content_server --course <folder> --media build/sample_media   (prints its port)
//   build/benchmarks/first_download_benchmark --measure <port>

#include "generated_course.h"
#include "process_figures.h"

#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/view/content_refresh/content_refresh_link.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "support/seeded_course.h"

#include "core/platform/preferences.h"
#include "core/platform/qt_scheduler.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

using process_figures::median;
using process_figures::statusKb;

constexpr int kLessonsPerScale = 25;
constexpr int kTickMs = 5;
// After the rows are shown: the first row's focus and speech, and the worker that reads the
// expected input types.
constexpr int kListSettleMs = 1500;
constexpr int kRunLimitMs = 20 * 60 * 1000;
// Events on the window thread that took this long are named in a block's account.
constexpr double kNamedEventMs = 5.0;

// The phases in the order a first download goes through them.
const QStringList kPhases {QStringLiteral("lesson list screen opens"), QStringLiteral("lessons download and check"),
    QStringLiteral("reference data download and check"), QStringLiteral("media archive"), QStringLiteral("import"),
    QStringLiteral("first lesson list")};

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The phase a refresh state stands for; nothing for the state between two phases.
std::optional<QString> phaseOf(const FetchDataFromServerState& s)
{
    if (s.isFetchingLessonData)
        return kPhases[1];
    if (s.isFetchingOtherMasterData)
        return kPhases[2];
    if (s.isFetchingMediaUrl || s.isDownloadingZipFile || s.isExtractingZipFile)
        return kPhases[3];
    if (s.isWipingOldData || s.isSavingLessonData || s.isSavingOtherMasterData)
        return kPhases[4];
    if (s.isReadingLocalData || s.isDataReady)
        return kPhases[5];
    return std::nullopt;
}

// The program's application object, timing each event it hands out on the window thread (not
// those handed out inside another), so that a run tells what its longest blocks were made of.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_ > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer timer;
        timer.start();
        const int type = event->type();
        const char* className = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        --depth_;
        if (ms >= kNamedEventMs)
            sinceTick_.push_back({ms, QStringLiteral("%1 ms event %2 to %3").arg(ms, 0, 'f', 0).arg(type).arg(QLatin1String(className))});
        return handled;
    }

    // The events that took kNamedEventMs or more since the last call, longest first.
    QStringList takeEvents()
    {
        std::sort(sinceTick_.begin(), sinceTick_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList named;
        for (const auto& [ms, what] : sinceTick_)
            named << what;
        sinceTick_.clear();
        return named;
    }

private:
    int depth_ = 0;
    std::vector<std::pair<double, QString>> sinceTick_;
};

struct Block {
    double wallMs = 0; // how late the tick came
    double cpuMs = 0; // what the window thread ran meanwhile
    QStringList events; // the longest events in it
};

// Watches the window thread: every tick that comes late is a block of every phase that was
// current since the tick before.
class WindowThreadProbe {
public:
    WindowThreadProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
        clock_.start();
        lastMs_ = 0;
        lastCpuMs_ = threadCpuMs();
        enter(kPhases[0]);
        timer_.start();
    }

    void enter(const QString& phase)
    {
        if (phase == current_)
            return;
        const double now = double(clock_.nsecsElapsed()) / 1e6;
        if (!current_.isEmpty())
            durations_[current_] += now - phaseStartMs_;
        current_ = phase;
        phaseStartMs_ = now;
        touched_.append(phase);
    }

    void stop()
    {
        tick();
        timer_.stop();
        durations_[current_] += double(clock_.nsecsElapsed()) / 1e6 - phaseStartMs_;
    }

    // Runs once, right after the next tick.
    void afterNextTick(std::function<void()> step) { afterNextTick_ = std::move(step); }

    const std::map<QString, Block>& longest() const { return longest_; }
    const std::map<QString, double>& durations() const { return durations_; }

private:
    void tick()
    {
        const double now = double(clock_.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        const Block block {std::max(0.0, now - lastMs_ - kTickMs), cpu - lastCpuMs_, static_cast<TimingApplication*>(qApp)->takeEvents()};
        for (const QString& phase : touched_) {
            Block& worst = longest_[phase];
            if (block.wallMs > worst.wallMs)
                worst = block;
        }
        touched_ = {current_};
        lastMs_ = now;
        lastCpuMs_ = cpu;
        if (auto step = std::exchange(afterNextTick_, {}))
            step();
    }

    QTimer timer_;
    QElapsedTimer clock_;
    double lastMs_ = 0;
    double lastCpuMs_ = 0;
    QString current_;
    double phaseStartMs_ = 0;
    QStringList touched_;
    std::map<QString, Block> longest_;
    std::map<QString, double> durations_;
    std::function<void()> afterNextTick_;
};

// One first download against the content server on the port; prints a line per phase.
int measure(quint16 port)
{
    LocalDatabase local;
    // The real clock: the refresh's spoken progress and the list's name speech run as in the program.
    std::unique_ptr<Scheduler> fakeClock = std::exchange(local.platform.platform.scheduler, std::make_unique<QtScheduler>());
    ServerSettings::setBaseUrlOverride(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    local.setCourseLanguage(QStringLiteral("MR"));
    // A preferences file on disk, as the program keeps: each save of it waits for the disk.
    QTemporaryDir preferencesDir;
    auto preferences = std::make_unique<QtPreferences>(preferencesDir.filePath(QStringLiteral("preferences.ini")));
    for (const QString& key : local.platform.preferences.keys())
        preferences->setValue(key, *local.platform.preferences.value(key));
    std::unique_ptr<Preferences> fakePreferences = std::exchange(local.platform.platform.preferences, std::move(preferences));
    // The list speaks only as the screen on top.
    local.platform.navigator.replaceAll(RouteNames::lessonList);

    int result = 0;
    {
        WindowThreadProbe probe;
        LessonListScreen screen(local.services());
        screen.resize(1024, 768);
        ContentRefreshController& refresh = ContentRefreshLink::of(screen)->controller();
        // The screen's making and first paint are the opening; the refresh it started counts from
        // the tick after them.
        bool opened = false;
        QObject::connect(&refresh, &ContentRefreshController::stateChanged, &screen, [&](const FetchDataFromServerState& state) {
            if (const auto phase = phaseOf(state); phase && opened)
                probe.enter(*phase);
        });
        // The opening ends at the first tick after the window was exposed (and so painted).
        std::function<void()> endOpening = [&] {
            if (!screen.windowHandle() || !screen.windowHandle()->isExposed())
                return probe.afterNextTick(endOpening);
            opened = true;
            if (const auto phase = phaseOf(refresh.state()))
                probe.enter(*phase);
        };
        probe.afterNextTick(endOpening);
        bool failed = false;
        QObject::connect(&refresh, &ContentRefreshController::finished, &screen, [&](const QString&, bool success) {
            failed = !success;
            probe.enter(kPhases[5]);
        });
        screen.show();

        const auto listShown = [&] { return screen.rows().isVisible() && screen.rows().count() > 0; };
        QDeadlineTimer deadline(kRunLimitMs);
        while (!listShown() && !failed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (listShown()) {
            QDeadlineTimer settle(kListSettleMs);
            while (!settle.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        probe.stop();
        if (!listShown()) {
            std::fprintf(stderr, "the lesson list was not shown%s\n", failed ? ": the refresh failed" : " in time");
            result = 1;
        } else {
            std::printf("lessons\t%d\n", screen.rows().count());
        }
        for (const QString& phase : kPhases) {
            const Block block = probe.longest().count(phase) ? probe.longest().at(phase) : Block {};
            const double duration = probe.durations().count(phase) ? probe.durations().at(phase) : 0.0;
            std::printf("phase\t%s\t%.1f\t%.1f\t%.0f\t%s\n", qPrintable(phase), block.wallMs, block.cpuMs, duration,
                qPrintable(block.events.mid(0, 3).join(QStringLiteral(", "))));
        }
    }
    std::printf("peak\t%lld\n", statusKb("VmHWM"));
    local.platform.platform.scheduler = std::move(fakeClock);
    ServerSettings::setBaseUrlOverride(std::nullopt);
    return result;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The generated course of the scale, as the content server reads it: <folder>/MR/lessons.json and
// other_master.json.
bool writeCourse(const QString& folder, int scale)
{
    return QDir(folder).mkpath(QStringLiteral("MR"))
        && writeFile(QDir(folder).filePath(QStringLiteral("MR/lessons.json")), generated_course::lessonBody(kLessonsPerScale * scale))
        && writeFile(QDir(folder).filePath(QStringLiteral("MR/other_master.json")), generated_course::otherMasterBody());
}

// The content server of one course, in a process of its own for as long as this lives.
class ContentServer {
public:
    explicit ContentServer(const QString& courseFolder)
    {
        process_.setProgram(QStringLiteral(KORUMBELA_CONTENT_SERVER));
        process_.setArguments({QStringLiteral("--course"), courseFolder, QStringLiteral("--media"),
            QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR)});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start();
        if (process_.waitForStarted() && process_.waitForReadyRead(60000))
            port_ = quint16(process_.readLine().trimmed().toUInt());
    }
    ~ContentServer()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    quint16 port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

struct RunFigures {
    std::map<QString, Block> longest;
    std::map<QString, double> durations;
    double peakMb = 0;
};

std::optional<RunFigures> runOnce(quint16 port)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), QString::number(port)});
    if (!child.waitForFinished(kRunLimitMs + 60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        const QList<QByteArray> log = child.readAllStandardError().trimmed().split('\n');
        std::printf("  the run failed (exit %d); its last lines:\n%s\n", child.exitCode(), log.mid(std::max<qsizetype>(0, log.size() - 15)).join('\n').constData());
        return std::nullopt;
    }
    RunFigures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.value(0) == "phase" && fields.size() == 6) {
            const QString phase = QString::fromUtf8(fields[1]);
            figures.longest[phase] = {fields[2].toDouble(), fields[3].toDouble(),
                QString::fromUtf8(fields[5]).split(QStringLiteral(", "), Qt::SkipEmptyParts)};
            figures.durations[phase] = fields[4].toDouble();
        } else if (fields.value(0) == "peak" && fields.size() == 2) {
            figures.peakMb = fields[1].toDouble() / 1024.0;
        }
    }
    return figures;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' ')) : QString();
}

struct CourseResult {
    QString name;
    double bodyMb = 0;
    std::vector<RunFigures> runs;
};

CourseResult runCourse(const QString& name, const QString& courseFolder, int runs)
{
    CourseResult result;
    result.name = name;
    result.bodyMb = double(QFileInfo(courseFolder + QStringLiteral("/MR/lessons.json")).size()
                        + QFileInfo(courseFolder + QStringLiteral("/MR/other_master.json")).size())
        / 1e6;
    std::printf("\n%s: bodies %.1f MB\n", qPrintable(name), result.bodyMb);
    ContentServer server(courseFolder);
    if (server.port() == 0) {
        std::printf("  the content server did not start\n");
        return result;
    }
    for (int run = 1; run <= runs; ++run) {
        const QString loadBefore = loadAverage();
        const auto figures = runOnce(server.port());
        if (!figures)
            continue;
        std::printf("  run %d (load %s):", run, qPrintable(loadBefore));
        for (const QString& phase : kPhases) {
            const Block block = figures->longest.count(phase) ? figures->longest.at(phase) : Block {};
            std::printf(" %s %.0f (%.0f)", qPrintable(phase), block.wallMs, block.cpuMs);
        }
        std::printf(" ms; peak %.0f MB\n", figures->peakMb);
        for (const QString& phase : kPhases) {
            const Block block = figures->longest.count(phase) ? figures->longest.at(phase) : Block {};
            if (!block.events.isEmpty())
                std::printf("    %s: the longest block held %s\n", qPrintable(phase), qPrintable(block.events.join(QStringLiteral(", "))));
        }
        std::fflush(stdout);
        result.runs.push_back(*figures);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    TimingApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--measure") && arguments.size() == 2)
        return measure(quint16(arguments[1].toUInt()));

    if (arguments.value(0) == QLatin1String("--write-course") && arguments.size() == 3)
        return writeCourse(arguments[1], std::max(1, arguments[2].toInt())) ? 0 : 1;

    const process_figures::RunsAndScales asked = process_figures::runsAndScales(arguments, {1, 16});
    const int runs = asked.runs;
    const std::vector<int>& scales = asked.scales;

    std::printf("the window thread's longest block per phase of a first download (ms; a tick every %d ms)\n", kTickMs);
    std::vector<CourseResult> results;
    results.push_back(runCourse(QStringLiteral("sample course"), QStringLiteral(KORUMBELA_SAMPLE_COURSE_DIR), runs));
    for (const int scale : scales) {
        QTemporaryDir folder;
        if (!writeCourse(folder.path(), scale)) {
            std::printf("cannot write the generated course\n");
            return 1;
        }
        results.push_back(runCourse(QStringLiteral("%1x (%2 lessons)").arg(scale).arg(kLessonsPerScale * scale), folder.path(), runs));
    }

    // Medians of the runs: the longest block of each phase (and the window thread's CPU time in
    // it), the phase's length, and the peak memory of the process.
    std::printf("\nmedian of %d runs: longest block ms (CPU ms of the window thread in it) / phase length ms\n", runs);
    std::printf("%-36s", "phase");
    for (const CourseResult& r : results)
        std::printf(" | %-28s", qPrintable(QStringLiteral("%1, %2 MB").arg(r.name).arg(r.bodyMb, 0, 'f', 1)));
    std::printf("\n");
    for (const QString& phase : kPhases) {
        std::printf("%-36s", qPrintable(phase));
        for (const CourseResult& r : results) {
            std::vector<double> wall;
            std::vector<double> cpu;
            std::vector<double> length;
            for (const RunFigures& run : r.runs) {
                const Block block = run.longest.count(phase) ? run.longest.at(phase) : Block {};
                wall.push_back(block.wallMs);
                cpu.push_back(block.cpuMs);
                length.push_back(run.durations.count(phase) ? run.durations.at(phase) : 0.0);
            }
            std::printf(" | %-28s",
                qPrintable(QStringLiteral("%1 (%2) / %3").arg(median(wall), 0, 'f', 0).arg(median(cpu), 0, 'f', 0).arg(median(length), 0, 'f', 0)));
        }
        std::printf("\n");
    }
    std::printf("%-36s", "peak memory (VmHWM) MB");
    for (const CourseResult& r : results) {
        std::vector<double> peaks;
        for (const RunFigures& run : r.runs)
            peaks.push_back(run.peakMb);
        std::printf(" | %-28.0f", median(peaks));
    }
    std::printf("\n");
    return 0;
}
