#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/field_practice_screen.h"

#include "home/presentation/view/components/answer_field.h"

#include <QLabel>
#include <QVBoxLayout>

FieldPracticeScreen::FieldPracticeScreen(const QString& screenName, std::unique_ptr<FieldLessonController> runner,
    bool showFieldOnlyWithText, QWidget* parent)
    : LessonScreen(screenName, std::move(runner), parent)
    , showFieldOnlyWithText_(showFieldOnlyWithText)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    field_ = new AnswerField(controller().textEditingController(), this);
    // The mouse moves no cursor: a press reaches the screen, which gives the field its focus.
    field_->setAttribute(Qt::WA_TransparentForMouseEvents);
    keepAcrossRedraws(field_);
    attachRunner();
}

FieldPracticeScreen::~FieldPracticeScreen()
{
    detach();
    // The field goes before its model; the controller goes after it, with the screen.
    delete field_;
    field_ = nullptr;
}

void FieldPracticeScreen::mousePressEvent(QMouseEvent*)
{
    // A tap anywhere gives the field its focus back.
    controller().handleTapOutside();
}

void FieldPracticeScreen::drawBody(QVBoxLayout& body)
{
    const LessonViewState& state = controller().viewState();
    if (state.task)
        body.addWidget(text(state.task->instruction));
    if (state.subTask)
        body.addWidget(text(state.subTask->instruction));
    body.addSpacing(40);
    if (!showFieldOnlyWithText_ || !controller().textEditingController().text().isEmpty()) {
        body.addWidget(field_, 0, Qt::AlignHCenter);
        field_->show();
    }
    body.addSpacing(100);
    if (state.subTask && state.showSubTaskInfoSuccess)
        body.addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        body.addWidget(text(state.subLessonInfoSuccessText));
}
