#pragma once

// A lesson on the lesson runner over its own rows, written next to the seeded course: tasks and
// sub-tasks with spoken instructions ("null" recordings), short messages spoken from the feedback
// lists, and every timing short enough to follow in the fake clock. Runner is the lesson's
// controller; start() makes it over the program's use cases.

#include "core/platform/key_event.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "support/qt_printers.h"
#include "support/seeded_course.h"

#include <QString>

#include <memory>
#include <optional>

template <typename Runner>
class LessonRunnerTest : public SeededCourseTest {
protected:
    LessonRunnerTest()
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
        InputFlags::reset();
    }
    ~LessonRunnerTest() override
    {
        // The runner goes first: it ends every timer, prompt and sound it started.
        controller.reset();
        InputFlags::reset();
    }

    // A sub-lesson whose success text is "Sub-lesson <id> done".
    static SubLessonTableData subLesson(const QString& id)
    {
        SubLessonTableData row;
        row.serverId = id;
        row.infoSuccess = QStringLiteral("Sub-lesson ") + id + QStringLiteral(" done");
        row.infoSuccessAudio = QStringLiteral("null");
        return row;
    }

    // A task row; its instruction is "Task <id>".
    struct TaskRow {
        QString id;
        QString subLessonId;
        int number = 1;
        QString preloadedText = {};
        bool reinforcement = false;
        QString instructionAudio = QStringLiteral("null");
    };
    void insertTask(const TaskRow& task)
    {
        db().insert(db().taskTable(), TaskTableCompanion {
            .serverId = task.id, .subLessonId = task.subLessonId, .number = task.number,
            .reinforcementApplicable = task.reinforcement, .reinforcementCount = 0,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .instruction = QStringLiteral("Task ") + task.id, .preloadedText = task.preloadedText,
            .instructionAudio = task.instructionAudio, .preloadedTextAudio = QStringLiteral("null"),
            .languageId = QStringLiteral("1"), .courseLanguageId = rowsCourseLanguage,
        });
    }

    // A sub-task row; its instruction is "Type <expected>" unless given, its success text "Good <id>".
    struct SubTaskRow {
        QString id;
        QString taskId;
        QString expected;
        int number = 1;
        int startingCursorPos = 0;
        int expectedCursorPos = 0;
        QString keystrokesCount = QStringLiteral("null");
        std::optional<QString> instruction = {};
        QString instructionAudio = QStringLiteral("null");
        QString expectedInputTypeId = QStringLiteral("501");
        QString infoSuccessAudio = QStringLiteral("null");
    };
    void insertSubTask(const SubTaskRow& subTask)
    {
        db().insert(db().subTaskTable(), SubTaskTableCompanion {
            .serverId = subTask.id, .taskId = subTask.taskId,
            .characterTypeId = QStringLiteral("601"), .expectedInputTypeId = subTask.expectedInputTypeId, .number = subTask.number,
            .instruction = subTask.instruction.value_or(QStringLiteral("Type ") + subTask.expected),
            .startingCursorPos = subTask.startingCursorPos, .expectedCursorPos = subTask.expectedCursorPos,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .expectedInput = subTask.expected, .keystrokesCount = subTask.keystrokesCount,
            .typingFeedbackSupplement = QStringLiteral("TypingFeedbackSupplement.EMPTY"),
            .infoSuccess = QStringLiteral("Good ") + subTask.id, .instructionAudio = subTask.instructionAudio,
            .expectedInputAudio = QString(), .feedbackAudio = QStringLiteral("null"),
            .infoSuccessAudio = subTask.infoSuccessAudio, .courseLanguageId = rowsCourseLanguage,
        });
    }

    // The course language of the rows that insertTask and insertSubTask write.
    QString rowsCourseLanguage = QStringLiteral("MR");

    void start() { controller = std::make_unique<Runner>(local.useCases()); }
    // The key goes down and up.
    void release(quint64 key)
    {
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Down, key, 0, {}, false, false});
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, key, 0, {}, false, false});
    }

    std::unique_ptr<Runner> controller;
    // Another screen's hold on the input flags: what the lesson meets when something else blocked the keys.
    InputFlags::Holder elsewhere;
};
