/*
 * Builds a walker page once, then rebuilds its scrollable body from the controller's view state.
 * The constructor lays out the title bar, scroll area and "next" button, wires the signals, and
 * only then starts the controller. A click on "next" goes to the controller, whose
 * viewStateChanged signal leads back to redraw(). That method empties the body layout and fills it
 * again with a busy bar, an error text, or the task and sub-task above the button.
 */
#include "home/presentation/view/game_type_based_screens/game_type_walker_screen.h"

#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

GameTypeWalkerScreen::GameTypeWalkerScreen(GameTypeWalkerController::Kind kind, const UseCases& useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<GameTypeWalkerController>(kind, useCases))
{
    refuseInputMethods(*this);
    setObjectName(GameTypeWalkerController::titleOf(kind));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("\u2190"), this);
    back_->setObjectName(QStringLiteral("back"));
    back_->setAccessibleName(QStringLiteral("Back"));
    // The audio object is disposed of before the navigator is asked to pop; the empty QVariant
    // means that no result is handed back.
    connect(back_, &QPushButton::clicked, this, [this] {
        controller_->disposeAudioObject();
        Platform::current().navigator->pop(QVariant());
    });
    bar->addWidget(back_);
    auto* title = new QLabel(GameTypeWalkerController::titleOf(kind), this);
    title->setObjectName(QStringLiteral("title"));
    bar->addWidget(title, 1);
    layout->addLayout(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    body_->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // Made once as a child of the scrolled content but not laid out here: redraw() places it below
    // the step's texts.
    next_ = new QPushButton(QStringLiteral("next"), content);
    next_->setObjectName(QStringLiteral("next"));
    // The walker is worked with "next": the learner starts on it.
    setFocusProxy(next_);
    // The walker speaks its tasks and "next" itself.
    voiceAs(*this, ScreenPart::gameWalker);
    connect(next_, &QPushButton::clicked, this, [this] { controller_->onClickOfNext(); });
    // Connected before init(), so that a state change during init() is already drawn; the redraw()
    // after it covers an init() that signals nothing.
    connect(controller_.get(), &GameTypeWalkerController::viewStateChanged, this, &GameTypeWalkerScreen::redraw);
    controller_->init();
    redraw();
}

GameTypeWalkerScreen::~GameTypeWalkerScreen() = default;

void GameTypeWalkerScreen::redraw()
{
    // "next" stays shown (and keeps the focus) from one step to the next; it is hidden only while
    // there is no step.
    while (QLayoutItem* item = body_->takeAt(0)) {
        // Spacers have no widget, and "next" is reused, so neither is deleted here. Deleting the
        // layout item leaves its widget alive.
        if (QWidget* widget = item->widget(); widget && widget != next_)
            widget->deleteLater();
        delete item;
    }
    const WalkerViewState& state = controller_->viewState();
    if (!state.isInitialised || state.isLoading || !state.isSuccess)
        next_->hide();
    if (!state.isInitialised)
        return;
    if (state.isLoading) {
        auto* progress = new QProgressBar;
        // An equal minimum and maximum of 0 turns the bar into a busy indicator without a
        // percentage.
        progress->setRange(0, 0);
        body_->addWidget(progress);
        return;
    }
    if (!state.isSuccess) {
        body_->addWidget(new QLabel(QStringLiteral("Something went wrong")));
        return;
    }
    if (state.task)
        body_->addWidget(new QLabel(QStringLiteral("Task is :-  ") + state.task->instruction));
    // Both gaps are added even when a text is missing: a step without a sub-task has 50 + 50 = 100
    // pixels, plus the layout's own spacing, between the task and the button.
    body_->addSpacing(50);
    if (state.subTask)
        body_->addWidget(new QLabel(QStringLiteral("Sub Task is :-  ") + state.subTask->instruction));
    body_->addSpacing(50);
    body_->addWidget(next_, 0, Qt::AlignLeft);
    next_->show();
}

QStringList GameTypeWalkerScreen::bodyTexts() const
{
    QStringList texts;
    // A full step holds five items (label, gap, label, gap, button) and yields two texts; gaps and
    // the button fail the cast, and so does the busy bar.
    for (int i = 0; i < body_->count(); ++i)
        if (const auto* label = qobject_cast<const QLabel*>(body_->itemAt(i)->widget()))
            texts << label->text();
    return texts;
}
