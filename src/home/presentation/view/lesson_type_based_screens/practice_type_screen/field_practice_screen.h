#pragma once

#include "home/presentation/logic/lesson_type_based_controller/field_lesson_controller.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

#include <memory>

class AnswerField;

// The screen of a lesson with an answer field: the instructions above the field, the success
// texts below. Unlike the other lesson screens it takes the mouse, only to give the field its
// focus back.
class FieldPracticeScreen : public LessonScreen<FieldLessonController> {
    Q_OBJECT
public:
    ~FieldPracticeScreen() override;

    AnswerField* answerField() const { return field_; }

protected:
    // showFieldOnlyWithText: the field is shown only while the first task has a preloaded text.
    FieldPracticeScreen(const QString& screenName, std::unique_ptr<FieldLessonController> runner,
        bool showFieldOnlyWithText, QWidget* parent);
    void mousePressEvent(QMouseEvent* event) override;
    void drawBody(QVBoxLayout& body) override;

private:
    bool showFieldOnlyWithText_ = false;
    AnswerField* field_ = nullptr;
};
