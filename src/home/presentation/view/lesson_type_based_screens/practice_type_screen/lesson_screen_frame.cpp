/*
 * Hosts a lesson: it forwards key events to the attached runner and rebuilds the scrolling body
 * whenever the runner reports a view state change. attach() wires both directions and draws the
 * first state; detach() undoes the wiring and can be repeated. Subclasses supply only the body of
 * a loaded lesson, built from the label and column helpers here. Widgets in the body last until
 * the next redraw unless registered with keepAcrossRedraws().
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "core/util/constant.h"
#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

LessonScreenFrame::LessonScreenFrame(const QString& screenName, QWidget* parent)
    : QWidget(parent)
{
    refuseInputMethods(*this);
    setObjectName(screenName);
    // Keyboard and ear only: the lesson speaks for itself, so it takes no pointer input and stays
    // out of the accessibility tree.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Constants::currentLessonTitle, this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    // The layout is in place before setWidget(), as QScrollArea needs for the content to show.
    body_ = new QVBoxLayout(content);
    body_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    voiceAs(*this, ScreenPart::lesson);
}

LessonScreenFrame::~LessonScreenFrame()
{
    // A LessonScreen has already detached and freed its runner by now, so this call finds runner_
    // null and does nothing.
    detach();
}

void LessonScreenFrame::attach(LessonRunner& runner)
{
    // Set first, because startKeyboardListener() returns early and redrawBody() draws nothing
    // while runner_ is null.
    runner_ = &runner;
    // The runner can pause and resume its own key input through these. They capture this screen,
    // so the runner must not outlive it; after detach() both do nothing.
    runner.startKeyboardListener = [this] { startKeyboardListener(); };
    runner.stopKeyboardListener = [this] { stopKeyboardListener(); };
    connect(&runner, &LessonRunner::viewStateChanged, this, &LessonScreenFrame::redraw);
    startKeyboardListener();
    redraw();
}

void LessonScreenFrame::detach()
{
    stopKeyboardListener();
    if (runner_)
        disconnect(runner_, nullptr, this, nullptr);
    runner_ = nullptr;
}

void LessonScreenFrame::startKeyboardListener()
{
    // The flag pairs each addHandler() with one removeHandler(), so repeated starts or stops are
    // harmless.
    if (keyboardHandlerAttached_ || !runner_)
        return;
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) {
        return !runner_ || runner_->onKeyPressedByUser(event);
    });
    keyboardHandlerAttached_ = true;
}

void LessonScreenFrame::stopKeyboardListener()
{
    if (!keyboardHandlerAttached_)
        return;
    Log::write(QStringLiteral("Char acquaintance keyboard is disposed"));
    Platform::current().keyboard->removeHandler(this);
    keyboardHandlerAttached_ = false;
}

void LessonScreenFrame::keepAcrossRedraws(QWidget* widget)
{
    // The content widget becomes the parent, so the widget stays alive while it is out of the
    // layout. QPointer turns null if it is deleted elsewhere.
    widget->setParent(body_->parentWidget());
    widget->hide();
    kept_ << QPointer<QWidget>(widget);
}

QString LessonScreenFrame::shownExpectedInput(const QString& expectedInput)
{
    static const QString anyHomeRowKey = QStringLiteral("Any(list_of_home_row_key)");
    // Trimming serves the comparison only: "a " comes back as "a ", blank included.
    return expectedInput.trimmed() == anyHomeRowKey ? QString() : expectedInput;
}

LessonScreenFrame::Columns LessonScreenFrame::addColumns(QVBoxLayout& body)
{
    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    // The row's layout owns both columns, so these pointers are valid only until the next redraw
    // deletes the row.
    Columns made {new QVBoxLayout, new QVBoxLayout};
    columns->addLayout(made.instructions, 7);
    columns->addLayout(made.picture, 3);
    body.addWidget(row);
    return made;
}

QLabel* LessonScreenFrame::text(const QString& value, int pointSize, int weight)
{
    // The label has no parent until the caller adds it to a layout.
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    // A pointSize of 0 keeps the default font size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

QStringList LessonScreenFrame::bodyTexts() const
{
    QStringList texts;
    const auto add = [&texts](const QLabel* label) {
        if (!label->text().isEmpty())
            texts << label->text();
    };
    for (int i = 0; i < body_->count(); ++i) {
        QWidget* widget = body_->itemAt(i)->widget();
        // Spacing items carry no widget.
        if (!widget)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label);
        else
            for (const QLabel* label : widget->findChildren<QLabel*>())
                add(label);
    }
    return texts;
}

void LessonScreenFrame::redraw()
{
    redrawBody();
    // Texts made while the body was drawn may have spoken to a screen reader already.
    keepOutOfAccessibilityTree(this);
}

void LessonScreenFrame::redrawBody()
{
    while (QLayoutItem* item = body_->takeAt(0)) {
        // Only direct items of the body are checked, so a kept widget must be added straight to
        // the body; inside a row it would be deleted with the row.
        if (QWidget* widget = item->widget(); widget && kept_.contains(QPointer<QWidget>(widget)))
            widget->hide();
        else
            delete widget;
        // Deleting a layout item does not delete its widget, hence the two separate steps.
        delete item;
    }
    if (!runner_)
        return;
    const LessonViewState& state = runner_->viewState();
    if (!state.isInitialised)
        return;
    // Tested before isSuccess, so a lesson still loading shows progress and not the error text.
    if (state.isLoading) {
        auto* progress = new QProgressBar;
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage.
        progress->setRange(0, 0);
        body_->addWidget(progress);
        return;
    }
    if (!state.isSuccess) {
        body_->addWidget(text(QStringLiteral("Something went wrong")));
        return;
    }
    drawBody(*body_);
}
