// Times our own code from a key release in a character practice to the first feedback request:
// the character sound of a right key, or the wrong dialog with its warning sound of a wrong key.
// The lesson's own waits (the 100 ms evaluation timer, the 1 s before the wrong dialog) pass on
// the fake clock, so only the work done by the key handler, the evaluation, the judgement and the
// feedback calls is measured. Run by hand:
//   cmake -S . -B build -G Ninja -DKORUMBELA_BENCHMARKS=ON && ninja -C build key_feedback_benchmark
//   QT_QPA_PLATFORM=offscreen build/benchmarks/key_feedback_benchmark [rounds]

#include "core/platform/log.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"
#include "support/seeded_course.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A course whose one sub-lesson asks for "a"; the character row of "a" has a recording.
class Lesson {
public:
    Lesson()
    {
        seedCourse(local.datasource());
        local.setCourseLanguage(QStringLiteral("MR"));
        HomeRemoteDatasource& db = local.datasource();
        db.insert(db.taskTable(), TaskTableCompanion {
            .serverId = QStringLiteral("3900"), .subLessonId = QStringLiteral("1900"), .number = 1,
            .reinforcementApplicable = false, .reinforcementCount = 0,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .instruction = QStringLiteral("Find the key"), .preloadedText = QString(),
            .instructionAudio = QStringLiteral("null"), .preloadedTextAudio = QStringLiteral("null"),
            .languageId = QStringLiteral("1"), .courseLanguageId = QStringLiteral("MR"),
        });
        db.insert(db.subTaskTable(), SubTaskTableCompanion {
            .serverId = QStringLiteral("4900"), .taskId = QStringLiteral("3900"),
            .characterTypeId = QStringLiteral("601"), .expectedInputTypeId = QStringLiteral("501"), .number = 1,
            .instruction = QStringLiteral("Type a"), .startingCursorPos = 0, .expectedCursorPos = 0,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .expectedInput = QStringLiteral("a"), .keystrokesCount = QStringLiteral("1"),
            .typingFeedbackSupplement = QStringLiteral("TypingFeedbackSupplement.EMPTY"),
            .infoSuccess = QStringLiteral("Right"), .instructionAudio = QStringLiteral("null"),
            .expectedInputAudio = QString(), .feedbackAudio = QStringLiteral("null"),
            .infoSuccessAudio = QStringLiteral("null"), .courseLanguageId = QStringLiteral("MR"),
        });
        FetchCharactersObjectsFromDatabaseUsecase(HomeRepository(db)).call(QStringLiteral("MR"));
        const QString folder = Constants::getCharacterAudioFilePath();
        QDir().mkpath(folder);
        QFile sound(QDir(folder).filePath(QStringLiteral("a.mp3")));
        if (!sound.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the character recording");
        sound.write(QByteArray(16 * 1024, 'x'));
        sound.close();

        SubLessonTableData row;
        row.serverId = QStringLiteral("1900");
        row.infoSuccess = QStringLiteral("Done");
        row.infoSuccessAudio = QStringLiteral("null");
        Constants::subLessonList = {row};
        Constants::currentSubLessonIndex = 0;
        Constants::idleScenarioInterval = 15;
        Constants::idleScenarioCount = 2;
        Constants::humanHelpCount = 1'000'000;
        Constants::positionGuidanceCount = 0;
        Constants::listOfAppreciationMsg = {QStringLiteral("Well done")};
        Constants::listOfAppreciationAudio = {QStringLiteral("null")};
        Constants::listOfWarningMsg = {QStringLiteral("Try again")};
        Constants::listOfWarningAudio = {QStringLiteral("null")};
    }

    // A new lesson screen's controller whose instructions have been heard: it waits for a key.
    void open()
    {
        controller = std::make_unique<CharacterPracticeController>(local.useCases());
        fake().scheduler.advance(300 + 50 + 1000 + 50 + 1000);
        fake().transcript.clear();
    }
    void close()
    {
        controller.reset();
        InputFlags::reset();
    }
    void release(quint64 key)
    {
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, key, 0, {}, false, false});
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, key, 0, {}, false, false});
    }
    FakePlatform& fake() { return local.platform; }

    LocalDatabase local;
    std::unique_ptr<CharacterPracticeController> controller;
};

struct Figures {
    double medianUs;
    double p95Us;
    double maxUs;
};

Figures figuresOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples.at(std::min(samples.size() - 1, size_t(q * double(samples.size())))); };
    return {at(0.5), at(0.95), samples.back()};
}

// Times `rounds` key releases, each on a freshly opened lesson; `firstFeedback` is the transcript
// line that must have appeared when the timed part ends.
Figures timeKey(Lesson& lesson, int rounds, quint64 key, const std::vector<qint64>& lessonWaitsMs,
    const QString& firstFeedback)
{
    std::vector<double> samples;
    samples.reserve(size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        lesson.open();
        const Clock::time_point start = Clock::now();
        lesson.release(key);
        for (qint64 wait : lessonWaitsMs)
            lesson.fake().scheduler.advance(wait);
        const Clock::time_point end = Clock::now();
        if (!lesson.fake().transcript.lines().contains(firstFeedback))
            throw std::runtime_error("no feedback request: " + lesson.fake().transcript.lines().join(u'|').toStdString());
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        lesson.close();
    }
    return figuresOf(std::move(samples));
}

void print(const char* what, const Figures& f)
{
    std::printf("%-44s median %8.1f us   p95 %8.1f us   max %8.1f us\n", what, f.medianUs, f.p95Us, f.maxUs);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The log lines are kept in memory, as the program's file sink would keep them, not printed.
    QStringList logLines;
    Log::setSink([&logLines](const QString& line) {
        if (logLines.size() > 10'000)
            logLines.clear();
        logLines.append(line);
    });
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    try {
        Lesson lesson;
        const QString characterSound = QStringLiteral("play ") + QDir(Constants::getCharacterAudioFilePath()).filePath(QStringLiteral("a.mp3"));
        // Warm up the file cache and the key tables.
        timeKey(lesson, 20, 97, {100}, characterSound);
        print("right key -> character sound requested", timeKey(lesson, rounds, 97, {100}, characterSound));
        print("wrong key -> wrong dialog and sound requested",
            timeKey(lesson, rounds, 108, {100, 1000}, QStringLiteral("dialog wrong")));
        std::printf("(%d rounds each; the 100 ms evaluation wait and the 1 s dialog wait are on the fake clock)\n", rounds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
