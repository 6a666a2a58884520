/*
 * Sets up a character practice lesson for tests: it fills the fake database with tasks and
 * sub-tasks, starts the controller, feeds it key events and collects what the lesson said and
 * showed. Rows and the current sub-lesson have to be in place before start. The usual order is
 * then runInstructions, which moves the clock 2400 ms, a key through release or send, more clock
 * time, and events to read the result. The sub-lesson list and index are static state in
 * Constants, shared with the controller.
 */
#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/presentation/view/route_generator.h"
#include "support/lesson_runner_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

inline constexpr quint64 keyK = 107;
inline constexpr quint64 keyL = 108;
// Larger than 4294967295, the highest 32-bit value, so key codes need the 64-bit type.
inline constexpr quint64 keyF3 = 4294969347ULL;

// A character practice over sub-lesson 1099: task 3991 with sub-tasks "k" and "l", task 3992 with "k".
// The screen's keyboard callbacks write "keyboard handler added" / "keyboard handler removed".
class CharacterPracticeTest : public LessonRunnerTest<CharacterPracticeController> {
protected:
    CharacterPracticeTest()
    {
        addTask("3991", 1, false);
        addSubTask("4991", "3991", "k", 1);
        addSubTask("4992", "3991", "l", 2);
        addTask("3992", 2, false);
        addSubTask("4993", "3992", "k", 3);
        // 1098 gets no rows and only holds index 0. Index 1 makes 1099 the current sub-lesson,
        // which is also the last of the list.
        Constants::subLessonList = {subLesson("1098"), subLesson("1099")};
        Constants::currentSubLessonIndex = 1;
    }

    void addTask(const char* id, int number, bool reinforcement, const QString& subLessonId = QStringLiteral("1099"))
    {
        // The audio and time columns hold the text "null" or "NULL", not a missing value, while
        // preloadedText is a null QString.
        db().insert(db().taskTable(), TaskTableCompanion {
            .serverId = QString::fromLatin1(id), .subLessonId = subLessonId, .number = number,
            .reinforcementApplicable = reinforcement, .reinforcementCount = 0,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .instruction = QStringLiteral("Task ") + QString::fromLatin1(id), .preloadedText = QString(),
            .instructionAudio = QStringLiteral("NULL"), .preloadedTextAudio = QStringLiteral("null"),
            .languageId = QStringLiteral("1"), .courseLanguageId = courseLanguageId,
        });
    }
    void addSubTask(const char* id, const char* taskId, const QString& expected, int number)
    {
        // The expected input is stored exactly as given, blanks and letter case included, and also
        // builds the instruction: "k" is announced as "Type k". The course language and
        // instruction recording come from the fixture's fields, so a test that changes them has to
        // do so before adding rows.
        db().insert(db().subTaskTable(), SubTaskTableCompanion {
            .serverId = QString::fromLatin1(id), .taskId = QString::fromLatin1(taskId),
            .characterTypeId = QStringLiteral("601"), .expectedInputTypeId = QStringLiteral("501"), .number = number,
            .instruction = QStringLiteral("Type ") + expected,
            .startingCursorPos = 0, .expectedCursorPos = 0,
            .createdAt = QStringLiteral("null"), .updatedAt = QStringLiteral("null"),
            .expectedInput = expected, .keystrokesCount = QStringLiteral("1"),
            .typingFeedbackSupplement = QStringLiteral("TypingFeedbackSupplement.EMPTY"),
            .infoSuccess = QStringLiteral("Good ") + QString::fromLatin1(id), .instructionAudio = subTaskInstructionAudio,
            .expectedInputAudio = QString(), .feedbackAudio = QStringLiteral("null"),
            .infoSuccessAudio = QStringLiteral("null"), .courseLanguageId = courseLanguageId,
        });
    }
    void addSubTask(const char* id, const char* taskId, const char* expected, int number)
    {
        // Reads the literal as UTF-8, so an expected input may go beyond Latin letters. The ids
        // are read as Latin-1.
        addSubTask(id, taskId, QString::fromUtf8(expected), number);
    }
    // A new sub-lesson of one task with one sub-task asking for `expected`, made the current one.
    void useSingleSubTask(const QString& expected)
    {
        // Raised first, so the first call makes sub-lesson 1001, task 3001 and sub-task 4001, and
        // later calls in the same test get new ids. The 99th call would reach 1099, which the
        // constructor uses.
        ++rowsMade;
        const QString subLessonId = QString::number(1000 + rowsMade);
        // Kept in a variable because both calls below take a pointer into its bytes.
        const QByteArray taskId = QByteArray::number(3000 + rowsMade);
        addTask(taskId.constData(), 1, false, subLessonId);
        addSubTask(QByteArray::number(4000 + rowsMade).constData(), taskId.constData(), expected, 1);
        Constants::subLessonList = {subLesson(subLessonId)};
        Constants::currentSubLessonIndex = 0;
    }
    void start()
    {
        LessonRunnerTest::start();
        // Set after the base start, so these callbacks record only what happens to the handler
        // from here on.
        controller->startKeyboardListener = [this] { fake().transcript.add(QStringLiteral("keyboard handler added")); };
        controller->stopKeyboardListener = [this] { fake().transcript.add(QStringLiteral("keyboard handler removed")); };
    }
    void send(KeyEvent event)
    {
        // Whatever type the caller set is overwritten on this copy. The controller gets Down and
        // then Up at the same clock time, as one whole press.
        event.type = KeyEvent::Type::Down;
        controller->onKeyPressedByUser(event);
        event.type = KeyEvent::Type::Up;
        controller->onKeyPressedByUser(event);
    }
    void release(quint64 key, bool shift = false) { send(KeyEvent {KeyEvent::Type::Up, key, 0, {}, shift, false}); }
    // What was heard, shown and navigated, without the stops.
    QStringList events()
    {
        QStringList kept;
        // Taking the lines also clears them, which is why tests call events() without using the
        // result: the next call then holds only newer lines.
        for (const QString& line : fake().transcript.take())
            if (!line.startsWith(QLatin1String("stop")))
                kept << line;
        return kept;
    }
    static QString say(const QString& text, const QString& rate = QStringLiteral("0.5"),
        const QString& language = QStringLiteral("hi-IN"))
    {
        // say("Type k") gives: say hi-IN 0.5 "Type k". The three values are filled in together, so
        // a %1 inside the text stays as it is.
        return QStringLiteral("say %1 %2 \"%3\"").arg(language, rate, text);
    }
    // Lets the instructions of the first sub-task run out.
    void runInstructions() { fake().scheduler.advance(300 + 50 + 1000 + 50 + 1000); }

    // The course language and the instruction recording of the rows that addTask and addSubTask write.
    QString courseLanguageId = QStringLiteral("MR");
    QString subTaskInstructionAudio = QStringLiteral("null");
    int rowsMade = 0;
};
