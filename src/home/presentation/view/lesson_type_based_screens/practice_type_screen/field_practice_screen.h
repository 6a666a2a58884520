#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_controller.h"

#include <QWidget>

#include <memory>

class AnswerField;
class QLabel;
class QProgressBar;

// The screen of a practice with an answer field: the instructions above the field, the success
// texts below. Like every lesson screen it speaks for itself and is driven by the keyboard alone,
// so it is kept out of the accessibility tree and ignores the mouse (which gives the field its
// focus back).
class FieldPracticeScreen : public QWidget {
    Q_OBJECT
public:
    ~FieldPracticeScreen() override;

    FieldPracticeController& controller() { return *controller_; }
    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }
    AnswerField* answerField() const { return field_; }
    // The texts the body shows now, top to bottom (empty and hidden ones left out).
    QStringList bodyTexts() const;

protected:
    // showFieldOnlyWithText: the field is shown only while the first task has a preloaded text.
    FieldPracticeScreen(std::unique_ptr<FieldPracticeController> controller, bool showFieldOnlyWithText, QWidget* parent);
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startKeyboardListener();
    void stopKeyboardListener();
    void redraw();

    bool keyboardHandlerAttached_ = false;
    bool showFieldOnlyWithText_ = false;
    QProgressBar* progress_ = nullptr;
    QLabel* failure_ = nullptr;
    QLabel* taskInstruction_ = nullptr;
    QLabel* subTaskInstruction_ = nullptr;
    AnswerField* field_ = nullptr;
    QLabel* subTaskInfoSuccess_ = nullptr;
    QLabel* subLessonInfoSuccess_ = nullptr;
    std::unique_ptr<FieldPracticeController> controller_;
};
