#pragma once

// A lesson with an answer field over its own sub-lesson 1199 of the test database, with the
// messages spoken (no recordings), and keys that reach the field as they do on screen: the lesson
// sees the key go down, the field carries out an editing key, then the lesson sees it go up.

#include "core/util/key_code.h"
#include "home/presentation/logic/components/answer_field_model.h"
#include "support/lesson_runner_fixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

// Time for a right key: judged, its speech, the right dialog 2 s later with the spoken praise, the
// spoken success message and the next sub-task's spoken instruction.
inline constexpr qint64 rightKeyRunMs = 100 + 2000 + 1000 + 1050 + 1050 + 1050 + 200;
// Time for a wrong key: judged, the wrong dialog with the spoken warning, the keyboard freed.
inline constexpr qint64 wrongKeyRunMs = 100 + 1000 + 1050 + 200;

template <typename Controller>
class FieldPracticeTest : public LessonRunnerTest<Controller> {
protected:
    using Base = LessonRunnerTest<Controller>;
    using Base::controller;
    using Base::fake;
    using Base::subLesson;
    using Selection = AnswerFieldModel::Selection;

    // Letters the field tests type: two consonants and a vowel sign.
    static inline const QString ka = QStringLiteral("\u0915");
    static inline const QString ssa = QStringLiteral("\u0937");
    static inline const QString signI = QStringLiteral("\u093F");
    // The sound of a cursor move that goes nowhere.
    static inline const QString beep = QStringLiteral("play asset sound/beep.mp3");

    FieldPracticeTest()
    {
        Constants::subLessonList = {subLesson("1198"), subLesson("1199")};
        Constants::currentSubLessonIndex = 1;
        Constants::reinforcementCount = 2;
        Constants::initialText = {QStringLiteral("Once more")};
        Constants::finalText = {QStringLiteral("Last time")};
    }

    // reinforcement: the task asks for rounds, which these lessons never give.
    void addTask(const char* id, int number, const QString& preloadedText, bool reinforcement = true)
    {
        this->insertTask({.id = QString::fromLatin1(id), .subLessonId = subLessonId, .number = number,
            .preloadedText = preloadedText, .reinforcement = reinforcement});
    }
    // Sub-tasks are numbered in the order they are added; their instruction is "Press <expected>".
    void addSubTask(const char* taskId, const QString& expected, int startingCursorPos = 0)
    {
        ++subTaskCount;
        this->insertSubTask({.id = QString::number(4990 + subTaskCount), .taskId = QString::fromLatin1(taskId),
            .expected = expected, .number = subTaskCount, .startingCursorPos = startingCursorPos,
            .keystrokesCount = QStringLiteral("1"), .instruction = QStringLiteral("Press ") + expected});
    }

    AnswerFieldModel& field() { return controller->textEditingController(); }
    // Lets the instructions of the first sub-task run out.
    void runInstructions() { fake().scheduler.advance(300 + 1050 + 1050 + 100); }

    void press(quint64 key, bool shift = false, bool control = false)
    {
        const KeyEvent keyDown {KeyEvent::Type::Down, key, 0, {}, shift, control};
        controller->onKeyPressedByUser(keyDown);
        field().applyKeyDown(keyDown);
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, key, 0, {}, shift, control});
    }
    // The key that types an expected input in this course, with Shift where the code says so.
    struct Key {
        quint64 id = 0;
        bool shift = false;
    };
    Key keyFor(const QString& expectedInput)
    {
        const std::optional<QString> code = KeyCode::forExpectedInput(expectedInput, QStringLiteral("MR"));
        EXPECT_TRUE(code.has_value()) << expectedInput.toStdString();
        if (!code)
            return {};
        const bool shift = code->startsWith(u'S');
        return {(shift ? code->mid(1) : *code).toULongLong(), shift};
    }
    void press(Key key) { press(key.id, key.shift); }
    void rightKey(Key key)
    {
        press(key);
        fake().scheduler.advance(rightKeyRunMs);
    }
    void rightKey(quint64 key) { rightKey(Key {key, false}); }

    // A key that types its label: down (the field may act on it), then up.
    void type(QChar character)
    {
        const quint64 key = character.isLetter() ? quint64(character.toLower().unicode()) : quint64(character.unicode());
        const QString label(character);
        const KeyEvent down {KeyEvent::Type::Down, key, 0, label, character.isUpper(), false};
        controller->onKeyPressedByUser(down);
        field().applyKeyDown(down);
        controller->onKeyPressedByUser(KeyEvent {KeyEvent::Type::Up, key, 0, label, character.isUpper(), false});
    }
    // Each character typed 200 ms after the one before.
    void typeWord(const QString& word)
    {
        for (const QChar c : word) {
            type(c);
            fake().scheduler.advance(200);
        }
    }
    // Runs the lesson in another course language, its rows written in that language.
    void useCourse(const QString& code)
    {
        this->rowsCourseLanguage = code;
        this->local.setCourseLanguage(code);
    }

    // What was heard and shown, without stops.
    QStringList events()
    {
        QStringList kept;
        for (const QString& line : fake().transcript.take())
            if (line.startsWith(QLatin1String("say")) || line.contains(QLatin1String("asset"))
                || line.contains(QLatin1String("dialog")))
                kept << line;
        return kept;
    }
    static QString say(const QString& text)
    {
        return QStringLiteral("say hi-IN %1 \"%2\"").arg(text.size() >= 4 ? QStringLiteral("0.5") : QStringLiteral("0.3"), text);
    }

    // Runs the lesson over another sub-lesson from now on.
    void useSubLesson(const char* id)
    {
        subLessonId = QString::fromLatin1(id);
        Constants::subLessonList = {subLesson(id)};
        Constants::currentSubLessonIndex = 0;
    }

    int subTaskCount = 0;
    QString subLessonId = QStringLiteral("1199");
};
