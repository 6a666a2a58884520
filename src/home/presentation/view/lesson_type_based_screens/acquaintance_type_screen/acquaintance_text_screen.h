#pragma once

#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

#include <QLabel>
#include <QVBoxLayout>

// The screen of an acquaintance lesson that shows texts only: the task and sub-task instructions,
// a gap, and the success texts. The expected key is heard, not shown.
template <class Controller>
class AcquaintanceTextScreen : public LessonScreen<Controller> {
protected:
    AcquaintanceTextScreen(const QString& screenName, const UseCases& useCases, QWidget* parent)
        : LessonScreen<Controller>(screenName, std::make_unique<Controller>(useCases), parent)
    {
    }

    void drawBody(QVBoxLayout& body) override
    {
        const LessonViewState& state = this->controller().viewState();
        if (state.task)
            body.addWidget(LessonScreenFrame::text(state.task->instruction));
        if (state.subTask)
            body.addWidget(LessonScreenFrame::text(state.subTask->instruction));
        body.addSpacing(80);
        if (state.subTask && state.showSubTaskInfoSuccess)
            body.addWidget(LessonScreenFrame::text(state.subTask->infoSuccess));
        if (state.showSubLessonInfoSuccess)
            body.addWidget(LessonScreenFrame::text(state.subLessonInfoSuccessText));
    }
};
