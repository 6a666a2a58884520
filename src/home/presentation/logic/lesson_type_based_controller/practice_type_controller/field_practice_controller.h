#pragma once

#include "home/presentation/logic/lesson_type_based_controller/field_lesson_controller.h"

// What the editing and navigation practices share on top of a field lesson: the field put back
// after a wrong key and on every key released while the keyboard is blocked, "C" for Control in
// key codes, Tab beeping and taking the focus back, the right dialog 2 s after the judging, no
// reinforcement rounds and no guidance to the key's position. A lesson type gives what a right key
// does to its field (onRight) and, where it needs it, what showing a sub-task does (onSubTaskShown).
class FieldPracticeController : public FieldLessonController {
    Q_OBJECT
public:
    AnswerFieldModel::Selection currentSelection() const { return currentSelection_; }

protected:
    FieldPracticeController(LessonCounters& counters, const UseCases& useCases, FeedbackFailure feedbackFailure, QObject* parent);

    // The text and cursor that a wrong key, or a key released while blocked, puts back.
    void rememberField(const QString& text, AnswerFieldModel::Selection selection);
    void rememberSelection(AnswerFieldModel::Selection selection) { currentSelection_ = selection; }
    const QString& savedText() const { return savedText_; }
    void putFieldBack();

    bool onReleasedWhileBlocked() override
    {
        putFieldBack();
        return true;
    }
    bool onKeyCode(const QString& code) override;
    void onWrong() override { putFieldBack(); }

private:
    AnswerFieldModel::Selection currentSelection_;
    QString savedText_;
};
