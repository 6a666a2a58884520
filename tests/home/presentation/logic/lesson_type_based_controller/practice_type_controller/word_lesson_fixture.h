#pragma once

// A lesson of the word family over its own sub-lesson 1199: keys typed with their labels as the
// keyboard gives them, steps of any kind, and the judgement of Enter read from the dialogs.

#include "core/util/input_flags.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_fixture.h"

template <typename Controller>
class WordLessonTest : public FieldPracticeTest<Controller> {
protected:
    using Base = FieldPracticeTest<Controller>;
    using Base::controller;
    using Base::fake;
    using Base::field;
    using Base::events;
    using Base::press;
    using Base::type;
    using Base::typeWord;

    void advance(qint64 ms) { fake().scheduler.advance(ms); }

    // Control held with a key, released before Control.
    void pressWithControl(quint64 key, bool shift = false) { press(key, shift, true); }

    static QString sayCharacter(const QString& text) { return QStringLiteral("say en-US 0.3 \"%1\"").arg(text); }

    // What a judged key was, read from the dialog that follows it (judgedAfterMs after the release).
    QString judgementAfter(qint64 judgedAfterMs)
    {
        advance(judgedAfterMs);
        const QStringList seen = events();
        if (seen.contains(QStringLiteral("dialog right")))
            return QStringLiteral("right");
        if (seen.contains(QStringLiteral("dialog wrong")))
            return QStringLiteral("wrong");
        return QStringLiteral("none");
    }
    // Judged 100 ms after Enter, the dialog a second later.
    QString judgement()
    {
        press(LogicalKeys::enter);
        return judgementAfter(100 + 1000 + 10);
    }

    // The texts spoken, in order.
    QStringList said()
    {
        QStringList texts;
        for (const QString& line : events())
            if (line.startsWith(QLatin1String("say")))
                texts << line.section(u'"', 1, -2);
        return texts;
    }

    // A sub-task of any kind; sub-tasks are numbered 4991, 4992, ... in the order they are added.
    struct Step {
        QString expected;
        QString keystrokes = QStringLiteral("1");
        std::optional<QString> instruction = {};
        QString typeId = QStringLiteral("501");
        int start = 0;
        int expectedCursor = 0;
    };
    void addStep(const char* taskId, const Step& step)
    {
        ++this->subTaskCount;
        this->insertSubTask({.id = QString::number(4990 + this->subTaskCount), .taskId = QString::fromLatin1(taskId),
            .expected = step.expected, .number = this->subTaskCount, .startingCursorPos = step.start,
            .expectedCursorPos = step.expectedCursor, .keystrokesCount = step.keystrokes,
            .instruction = step.instruction.value_or(QStringLiteral("Press ") + step.expected), .expectedInputTypeId = step.typeId});
    }
};
