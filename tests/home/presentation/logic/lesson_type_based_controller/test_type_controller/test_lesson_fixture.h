#pragma once

// A test lesson over its own rows: answers given through the field and Enter, the marks of the
// whole test, the progress rows the sub-lessons leave.

#include "core/util/constant.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_fixture.h"

// A test over its own rows in the English course taught in Marathi.
template <typename Controller>
class TestLessonTest : public FieldPracticeTest<Controller> {
protected:
    using Base = FieldPracticeTest<Controller>;
    using Base::controller;
    using Base::fake;
    using Base::field;
    using Base::log;

    TestLessonTest()
    {
        this->useCourse(QStringLiteral("EN_MR"));
        Constants::testMarksObtained = 0;
        Constants::testTotalMarks = 0;
        Constants::currentSubLessonIndex = 0;
    }
    void advance(qint64 ms) { fake().scheduler.advance(ms); }
    // A sub-lesson of one task whose sub-tasks ask for these words.
    void addSubLesson(const char* subLessonId, const QStringList& words)
    {
        this->subLessonId = QString::fromLatin1(subLessonId);
        const QByteArray task = QByteArray(subLessonId) + "0";
        this->addTask(task.constData(), 1, QString());
        for (const QString& word : words)
            this->addSubTask(task.constData(), word);
    }
    // The field holds text; Enter; the judgement and the success message run out.
    void answer(const QString& text)
    {
        field().setTyped(text.isEmpty() ? QStringList() : QStringList {text}, int(text.size()));
        this->press(LogicalKeys::enter);
        advance(100 + 50 + 1000 + 400 + 50 + 1000 + 100);
    }
    QStringList progressRows()
    {
        QStringList rows;
        for (const auto& row : this->db().getProgressOfCurrentUser())
            rows << row.sublesson_id + u' ' + QString::number(row.accuracy) + u' ' + QString::number(row.speed);
        rows.sort();
        return rows;
    }
};
