#include "home/presentation/view/game_type_based_screens/game_screen.h"

#include "core/platform/animation.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/qt_animation.h"
#include "core/platform/scheduler.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/game_controller/game_controller.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/common_app_bar.h"
#include "home/presentation/view/common/start_btn_for_games.h"
#include "home/presentation/view/components/answer_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* centredText(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

GameScreen::GameScreen(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber,
    const UseCases& useCases, AnimationFactory* animations, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<GameController>(
          useCases, type, gameId, gameName, gameNumber, animations ? *animations : qtAnimations()))
{
    setObjectName(RouteNames::gameScreenName(type));
    keepOutOfAccessibilityTree(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new GeneralAppBar(controller_->title(), this));

    message_ = centredText(this);
    layout->addWidget(message_, 1);

    instructionView_ = new QWidget(this);
    auto* instructionLayout = new QVBoxLayout(instructionView_);
    instruction_ = centredText(instructionView_);
    instruction_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    instructionLayout->addWidget(instruction_, 16);
    start_ = new StartButtonForGames([this] { controller_->onStartButtonFocus(); }, [this] { controller_->startGame(); },
        instructionView_);
    instructionLayout->addWidget(start_, 4, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(instructionView_, 1);

    stepView_ = new QWidget(this);
    field_ = new AnswerField(controller_->answerField(), stepView_);
    field_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (controller_->animation()) {
        // The text falls over the page; the field is 200 by 50 near the top right corner.
        auto* stepLayout = new QVBoxLayout(stepView_);
        auto* falling = new FallingText(*controller_, stepView_);
        field_->setFixedSize(200, 50);
        auto* corner = new QHBoxLayout;
        corner->addStretch(1);
        corner->addWidget(field_);
        corner->addSpacing(20);
        stepLayout->addSpacing(100);
        stepLayout->addLayout(corner);
        stepLayout->addWidget(falling, 1);
        connect(controller_->animation(), &Animation::ticked, falling, qOverload<>(&QWidget::update));
    } else {
        auto* stepLayout = new QVBoxLayout(stepView_);
        stepText_ = centredText(stepView_);
        stepLayout->addWidget(stepText_);
        stepLayout->addStretch(1);
        stepLayout->addWidget(field_, 0, Qt::AlignHCenter);
        stepLayout->addStretch(1);
    }
    layout->addWidget(stepView_, 1);

    connect(controller_.get(), &GameController::viewStateChanged, this, &GameScreen::redraw);
    connect(controller_.get(), &GameController::startButtonFocusRequested, this,
        [this] { start_->startButton().setFocus(Qt::OtherFocusReason); });
    connect(controller_.get(), &GameController::startButtonFocusCleared, this, [this] {
        if (start_->startButton().hasFocus())
            instruction_->setFocus(Qt::OtherFocusReason);
    });
    controller_->fetchGameDetails();
    redraw();
    // The engine starts after the first frame.
    Platform::current().scheduler->singleShot(0, this, [this] { controller_->init(); });
}

GameScreen::~GameScreen()
{
    controller_->disposeVariables();
    disconnect(controller_.get(), nullptr, this, nullptr);
    // The views (the field, the START button, the falling text) go before the engine they use.
    delete instructionView_;
    delete stepView_;
    instructionView_ = nullptr;
    stepView_ = nullptr;
    field_ = nullptr;
    start_ = nullptr;
}

void GameScreen::redraw()
{
    const GameViewState& state = controller_->viewState();
    const bool loaded = state.data == GameViewState::Data::loaded && state.hasInstructions;
    message_->setVisible(!loaded);
    if (state.data == GameViewState::Data::failed)
        message_->setText(QStringLiteral("Error occurred while fetching the data! "));
    else if (state.data == GameViewState::Data::loaded)
        message_->setText(QStringLiteral("No data available for this lesson in the database!"));
    instructionView_->setVisible(loaded && state.instructionPhase);
    stepView_->setVisible(loaded && !state.instructionPhase);
    instruction_->setText(state.instructionText);
    if (stepText_)
        stepText_->setText(state.stepText);
    if (loaded && !state.instructionPhase)
        field_->setFocus(Qt::OtherFocusReason);
    update();
}

QStringList GameScreen::shownTexts() const
{
    QStringList texts;
    for (const QLabel* label : {message_, instruction_, stepText_})
        if (label && label->isVisibleTo(this) && !label->text().trimmed().isEmpty())
            texts << label->text().trimmed();
    if (stepView_->isVisibleTo(this) && controller_->animation())
        texts << controller_->viewState().stepText;
    return texts;
}

void GameScreen::mousePressEvent(QMouseEvent*)
{
    if (stepView_->isVisible())
        controller_->onTapOutside();
}

FallingText::FallingText(GameController& controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
{
}

int FallingText::textTop() const
{
    const Animation* animation = controller_.animation();
    const double value = animation ? animation->value() : 0.0;
    return int(value * GameScreen::fallShareOfHeight * height());
}

void FallingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(30);
    font.setBold(true);
    painter.setFont(font);
    const QRect box(0, textTop(), width(), painter.fontMetrics().height() * 2);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, controller_.viewState().stepText);
}
