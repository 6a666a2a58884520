#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/field_practice_screen.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "home/presentation/view/components/answer_field.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QLabel* text(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

} // namespace

FieldPracticeScreen::FieldPracticeScreen(
    std::unique_ptr<FieldPracticeController> controller, bool showFieldOnlyWithText, QWidget* parent)
    : QWidget(parent)
    , showFieldOnlyWithText_(showFieldOnlyWithText)
    , controller_(std::move(controller))
{
    setAccessibleName(QString());
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Constants::currentLessonTitle, this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(title);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    layout->addWidget(progress_);
    failure_ = text(this);
    failure_->setText(QStringLiteral("Something went wrong"));
    layout->addWidget(failure_);
    taskInstruction_ = text(this);
    layout->addWidget(taskInstruction_);
    subTaskInstruction_ = text(this);
    layout->addWidget(subTaskInstruction_);
    layout->addSpacing(40);
    field_ = new AnswerField(controller_->textEditingController(), this);
    // The mouse moves no cursor: a press reaches the screen, which gives the field its focus.
    field_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(field_, 0, Qt::AlignHCenter);
    layout->addSpacing(100);
    subTaskInfoSuccess_ = text(this);
    layout->addWidget(subTaskInfoSuccess_);
    subLessonInfoSuccess_ = text(this);
    layout->addWidget(subLessonInfoSuccess_);
    layout->addStretch(1);

    controller_->startKeyboardListener = [this] { startKeyboardListener(); };
    controller_->stopKeyboardListener = [this] { stopKeyboardListener(); };
    connect(controller_.get(), &LessonRunner::viewStateChanged, this, &FieldPracticeScreen::redraw);
    startKeyboardListener();
    redraw();
}

FieldPracticeScreen::~FieldPracticeScreen()
{
    stopKeyboardListener();
    // The field goes before its model, the controller after it: it ends every timer and sound.
    delete field_;
    field_ = nullptr;
    controller_.reset();
}

void FieldPracticeScreen::mousePressEvent(QMouseEvent*)
{
    // A tap anywhere gives the field its focus back.
    controller_->handleTapOutside();
}

void FieldPracticeScreen::startKeyboardListener()
{
    if (keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) {
        controller_->onKeyPressedByUser(event);
        return true;
    });
    keyboardHandlerAttached_ = true;
}

void FieldPracticeScreen::stopKeyboardListener()
{
    if (!keyboardHandlerAttached_)
        return;
    Log::write(QStringLiteral("Char acquaintance keyboard is disposed"));
    Platform::current().keyboard->removeHandler(this);
    keyboardHandlerAttached_ = false;
}

QStringList FieldPracticeScreen::bodyTexts() const
{
    QStringList texts;
    for (const QLabel* label : {failure_, taskInstruction_, subTaskInstruction_, subTaskInfoSuccess_, subLessonInfoSuccess_})
        if (!label->isHidden() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

void FieldPracticeScreen::redraw()
{
    if (!controller_ || !field_)
        return;
    const LessonViewState& state = controller_->viewState();
    const bool body = state.isInitialised && !state.isLoading && state.isSuccess;
    progress_->setVisible(state.isInitialised && state.isLoading);
    failure_->setVisible(state.isInitialised && !state.isLoading && !state.isSuccess);
    taskInstruction_->setVisible(body && state.task);
    taskInstruction_->setText(state.task ? state.task->instruction : QString());
    subTaskInstruction_->setVisible(body && state.subTask);
    subTaskInstruction_->setText(state.subTask ? state.subTask->instruction : QString());
    field_->setVisible(body && (!showFieldOnlyWithText_ || !controller_->textEditingController().text().isEmpty()));
    subTaskInfoSuccess_->setVisible(body && state.showSubTaskInfoSuccess && state.subTask);
    subTaskInfoSuccess_->setText(state.subTask ? state.subTask->infoSuccess : QString());
    subLessonInfoSuccess_->setVisible(body && state.showSubLessonInfoSuccess);
    subLessonInfoSuccess_->setText(state.subLessonInfoSuccessText);
}
