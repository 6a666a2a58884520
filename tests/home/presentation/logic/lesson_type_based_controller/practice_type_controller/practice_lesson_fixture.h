#pragma once

#include "core/platform/key_event.h"
#include "core/util/constant.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_list_of_sub_task_usecase.h"
#include "home/domain/usecase/fetch_list_of_task_usecase.h"
#include "support/seeded_course.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

// Logical key ids the practice scenarios press.
namespace practice_keys {
constexpr quint64 k = 107;
constexpr quint64 l = 108;
constexpr quint64 backslash = 92;
constexpr quint64 enter = 4294967309ULL;
constexpr quint64 f3 = 4294969347ULL;
constexpr quint64 f4 = 4294969348ULL;
} // namespace practice_keys

// A practice lesson of one type over its own sub-lesson rows, written next to the seeded course:
// tasks and sub-tasks with spoken instructions ("null" recordings), short messages spoken from
// the feedback lists, and every timing short enough to follow in the fake clock.
template <typename Controller>
class PracticeLessonTest : public SeededCourseTest {
protected:
    PracticeLessonTest()
    {
        Constants::currentSubLessonIndex = 0;
        Constants::idleScenarioInterval = 15;
        Constants::idleScenarioCount = 2;
        Constants::humanHelpCount = 3;
        Constants::positionGuidanceCount = 2;
        Constants::reinforcementCount = 0;
        Constants::listOfAppreciationMsg = {QStringLiteral("Well done")};
        Constants::listOfAppreciationAudio = {QStringLiteral("null")};
        Constants::listOfWarningMsg = {QStringLiteral("Try again")};
        Constants::listOfWarningAudio = {QStringLiteral("null")};
        Constants::listOfObjectiveMsg = {QStringLiteral("Press a key")};
        Constants::listOfObjectiveAudio = {QStringLiteral("null")};
        Constants::isKeyboardBlocked = false;
        Constants::isEvaluationRunning = false;
    }
    ~PracticeLessonTest() override
    {
        controller.reset();
        Constants::isKeyboardBlocked = false;
        Constants::isEvaluationRunning = false;
    }

    static SubLessonTableData subLesson(const QString& id)
    {
        SubLessonTableData row;
        row.serverId = id;
        row.infoSuccess = QStringLiteral("Sub-lesson ") + id + QStringLiteral(" done");
        row.infoSuccessAudio = QStringLiteral("null");
        return row;
    }
    // A lesson type row as the content import writes it, loaded as the lesson list loads the types:
    // the welcome screen names the route of a sub-lesson of this type with it.
    static void addLessonType(HomeRemoteDatasource& datasource, const QString& id, const QString& name)
    {
        datasource.insert(datasource.lessonTypeTable(), LessonTypeTableCompanion {
            .serverId = id, .name = name, .createdAt = QString(), .updatedAt = QString(),
            .courseLanguageId = QStringLiteral("MR"),
        });
        datasource.fetchListOfLessonTypeObject(QStringLiteral("MR"));
    }
    static SubLessonTableData subLessonOfType(const QString& id, const QString& lessonTypeId)
    {
        SubLessonTableData row = subLesson(id);
        row.lessonTypeId = lessonTypeId;
        return row;
    }
    void addTask(const QString& id, const QString& subLessonId, int number, bool reinforcement = false)
    {
        db().insert(db().taskTable(), TaskTableCompanion {
            .serverId = id, .subLessonId = subLessonId, .number = number,
            .reinforcementApplicable = reinforcement, .reinforcementCount = 0,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .instruction = QStringLiteral("Task ") + id, .preloadedText = QString(),
            .instructionAudio = QStringLiteral("null"), .preloadedTextAudio = QStringLiteral("null"),
            .languageId = QStringLiteral("1"), .courseLanguageId = QStringLiteral("MR"),
        });
    }
    // The sub-task's instruction is "Type <expected>" unless given, its success text "Good <id>".
    void addSubTask(const QString& id, const QString& taskId, const QString& expected, int number,
        const QString& keystrokesCount = QStringLiteral("null"), const std::optional<QString>& instruction = {},
        const QString& instructionAudio = QStringLiteral("null"))
    {
        db().insert(db().subTaskTable(), SubTaskTableCompanion {
            .serverId = id, .taskId = taskId,
            .characterTypeId = QStringLiteral("601"), .expectedInputTypeId = QStringLiteral("501"), .number = number,
            .instruction = instruction.value_or(QStringLiteral("Type ") + expected),
            .startingCursorPos = 0, .expectedCursorPos = 0,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .expectedInput = expected, .keystrokesCount = keystrokesCount,
            .typingFeedbackSupplement = QStringLiteral("TypingFeedbackSupplement.EMPTY"),
            .infoSuccess = QStringLiteral("Good ") + id, .instructionAudio = instructionAudio,
            .expectedInputAudio = QString(), .feedbackAudio = QStringLiteral("null"),
            .infoSuccessAudio = QStringLiteral("null"), .courseLanguageId = QStringLiteral("MR"),
        });
    }

    // A recorded sub-task instruction in the content folder; returns its path.
    static QString writeSubTaskRecording(const QString& name)
    {
        const QString folder = Constants::getSubTaskInstructionsFilePath();
        QDir().mkpath(folder);
        QFile file(folder + name);
        if (file.open(QIODevice::WriteOnly))
            file.write("sound");
        return folder + name;
    }

    FakePlatform& fake() { return local.platform; }
    void start()
    {
        HomeRepository repository(HomeRemoteDatasource::instance());
        controller = std::make_unique<Controller>(FetchListOfSubTaskUsecase(repository), FetchListOfTaskUsecase(repository));
    }
    void release(quint64 key)
    {
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, key, 0, {}, false, false});
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, key, 0, {}, false, false});
    }
    void advance(qint64 ms) { fake().scheduler.advance(ms); }
    // The spoken texts and the dialogs so far, in order; the transcript starts afresh.
    QStringList heard()
    {
        QStringList kept;
        for (const QString& line : fake().transcript.take()) {
            if (line.startsWith(QLatin1String("say "))) {
                const qsizetype quote = line.indexOf(u'"');
                kept << line.mid(quote + 1, line.size() - quote - 2);
            } else if (line.contains(QLatin1String("dialog")) || line.startsWith(QLatin1String("replace"))
                || line.startsWith(QLatin1String("pop"))) {
                kept << line;
            }
        }
        return kept;
    }

    std::unique_ptr<Controller> controller;
};
