/*
 * Draws a game whose course is run by a controller: the controller's viewStateChanged leads to
 * redraw(), which shows exactly one of a message, the instruction with its START button, or the
 * step view. Whether the controller has an animation decides how the step view is built: with one,
 * text, waves and answer box are placed by hand in fitToScreen(); without one, a layout holds the
 * text and the box. The falling text reads its position from the controller's animation, while the
 * wave band runs a clock of its own. The child views use objects the controller owns, so they have
 * to be deleted before it.
 */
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
#include "home/presentation/view/common/ui_constant.h"
#include "home/presentation/view/components/answer_field.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

QLabel* centredText(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The message, the instruction view and the step view are siblings with the same stretch, and
// redraw() keeps one of them visible, so the shown one gets the space under the title.
GameScreen::GameScreen(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber,
    const UseCases& useCases, AnimationFactory* animations, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<GameController>(
          useCases, type, gameId, gameName, gameNumber, animations ? *animations : qtAnimations()))
{
    refuseInputMethods(*this);
    setObjectName(RouteNames::gameScreenName(type));
    voiceAs(*this, ScreenPart::game);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new GeneralAppBar(controller_->title(), this));

    message_ = centredText(this);
    layout->addWidget(message_, 1);

    instructionView_ = new QWidget(this);
    auto* instructionLayout = new QVBoxLayout(instructionView_);
    instruction_ = centredText(instructionView_);
    instruction_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Stretches 16 and 4 share the height about four to one: of 500 pixels, some 400 go to the
    // instruction and 100 to START.
    instructionLayout->addWidget(instruction_, 16);
    start_ = new StartButtonForGames([this] { controller_->onStartButtonFocus(); }, [this] { controller_->startGame(); },
        instructionView_);
    instructionLayout->addWidget(start_, 4, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(instructionView_, 1);

    stepView_ = new QWidget(this);
    answerBox_ = new QWidget(stepView_);
    answerBox_->setObjectName(QStringLiteral("answerBox"));
    // A plain child widget does not paint its own background, so without this the grey palette
    // colour would not be seen.
    answerBox_->setAutoFillBackground(true);
    QPalette grey = answerBox_->palette();
    grey.setColor(QPalette::Window, QColor(Qt::lightGray));
    answerBox_->setPalette(grey);
    auto* boxLayout = new QVBoxLayout(answerBox_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    field_ = new AnswerField(controller_->answerField(), answerBox_);
    // Clicks pass through the field to the box and, unhandled there, climb to mousePressEvent(),
    // so a click on the field counts like one beside it.
    field_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box gives the field its width.
    field_->setMinimumWidth(0);
    field_->setMaximumWidth(QWIDGETSIZE_MAX);
    boxLayout->addWidget(field_);
    if (AnimationFactory& factory = animations ? *animations : qtAnimations(); controller_->animation()) {
        // Layers placed by hand over the whole page (fitToScreen): the falling text, the wave band
        // at the bottom, the box near the top right corner.
        falling_ = new FallingText(*controller_, stepView_);
        waveBand_ = new WaveBand(factory, stepView_);
        answerBox_->setFixedSize(fallingAnswerBoxSize);
        field_->setFixedHeight(fallingAnswerBoxSize.height());
        // Later siblings lie on top, and the text and the wave band were created after the box;
        // raising it keeps it in front of both.
        answerBox_->raise();
        // The layout may resize the step view after the screen's own resizeEvent() has run, so its
        // resizes are watched too.
        stepView_->installEventFilter(this);
        connect(controller_->animation(), &Animation::ticked, falling_, qOverload<>(&QWidget::update));
    } else {
        auto* stepLayout = new QVBoxLayout(stepView_);
        stepText_ = centredText(stepView_);
        stepLayout->addWidget(stepText_);
        // Equal stretches above and below keep the box in the middle of the space left under the
        // text.
        stepLayout->addStretch(1);
        stepLayout->addWidget(answerBox_, 0, Qt::AlignHCenter);
        stepLayout->addStretch(1);
    }
    layout->addWidget(stepView_, 1);

    connect(controller_.get(), &GameController::viewStateChanged, this, &GameScreen::redraw);
    connect(controller_.get(), &GameController::startButtonFocusRequested, this,
        [this] { start_->startButton().setFocus(Qt::OtherFocusReason); });
    // Takes the focus from START only if it is there, so a field that already has the focus keeps
    // it.
    connect(controller_.get(), &GameController::startButtonFocusCleared, this, [this] {
        if (start_->startButton().hasFocus())
            instruction_->setFocus(Qt::OtherFocusReason);
    });
    controller_->fetchGameDetails();
    // Drawn directly, so the first view is right whether or not the fetch emitted a change.
    redraw();
    // The engine starts after the first frame.
    Platform::current().scheduler->singleShot(0, this, [this] { controller_->init(); });
}

void GameScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToScreen();
}

bool GameScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == stepView_ && event->type() == QEvent::Resize)
        fitToScreen();
    return QWidget::eventFilter(watched, event);
}

// Called on each resize of the screen, and of the step view in the falling game. Without falling
// layers just the box's width is set: a screen 1000 wide gives 333.
void GameScreen::fitToScreen()
{
    const int screenWidth = UiConstant::getScreenWidth(this);
    const int screenHeight = UiConstant::getScreenHeight(this);
    if (!falling_) {
        answerBox_->setFixedWidth(int(screenWidth * inputBoxShareOfWidth));
        return;
    }
    // The text layer is measured by the screen, the band and the box by the page. On a page of
    // 1000 by 700 the band starts at y = 640 and the box stands at x = 1000 - 20 - 200 = 780, y =
    // 100.
    const QSize page = stepView_->size();
    falling_->setGeometry(0, 0, screenWidth, int(screenHeight * fallingAreaShareOfHeight));
    waveBand_->setGeometry(0, page.height() - WaveBand::bandHeight, page.width(), WaveBand::bandHeight);
    answerBox_->move(page.width() - fallingAnswerBoxRight - fallingAnswerBoxSize.width(), fallingAnswerBoxTop);
}

GameScreen::~GameScreen()
{
    // The controller is shut down and its signals cut before any view goes, so nothing it emits
    // can make redraw() touch a deleted widget.
    controller_->disposeVariables();
    disconnect(controller_.get(), nullptr, this, nullptr);
    // The views (the field, the START button, the falling text) go before the engine they use.
    delete instructionView_;
    delete stepView_;
    // Deleting the two views also deleted their children, so the pointers into them are cleared
    // with them.
    instructionView_ = nullptr;
    stepView_ = nullptr;
    answerBox_ = nullptr;
    field_ = nullptr;
    falling_ = nullptr;
    waveBand_ = nullptr;
    start_ = nullptr;
}

void GameScreen::redraw()
{
    const GameViewState& state = controller_->viewState();
    // Loaded data without instructions counts as not loaded here: the message view stays and says
    // that there is no data. While neither loaded nor failed, the message keeps the text it had.
    const bool loaded = state.data == GameViewState::Data::loaded && state.hasInstructions;
    message_->setVisible(!loaded);
    if (state.data == GameViewState::Data::failed)
        message_->setText(QStringLiteral("Error occurred while fetching the data! "));
    else if (state.data == GameViewState::Data::loaded)
        message_->setText(QStringLiteral("No data available for this lesson in the database!"));
    instructionView_->setVisible(loaded && state.instructionPhase);
    // The instruction is the view's first focus: the field's focus, as its view hides, would
    // otherwise pass on to START.
    if (loaded && state.instructionPhase && stepView_->isVisible() && field_->hasFocus())
        instruction_->setFocus(Qt::OtherFocusReason);
    stepView_->setVisible(loaded && !state.instructionPhase);
    instruction_->setText(state.instructionText);
    if (stepText_)
        stepText_->setText(state.stepText);
    // Done after the step view is made visible, and again at each redraw of the step phase, so
    // typing keeps going to the field.
    if (loaded && !state.instructionPhase)
        field_->setFocus(Qt::OtherFocusReason);
    update();
}

// isVisibleTo() ignores whether the screen itself is shown, so the answer is the same before it
// opens. The falling text is painted and has no label, so it is taken from the view state.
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

// Holds a plain reference to the controller and must not outlive it; GameScreen's destructor sees
// to that by deleting the step view first.
FallingText::FallingText(GameController& controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
{
}

// Worked out at each call, so a resize in mid-fall keeps the text at the same share of the height:
// value 0.5 on a screen 1000 high gives 0.5 * 0.8 * 1000 = 400.
int FallingText::textTop() const
{
    const Animation* animation = controller_.animation();
    const double value = animation ? animation->value() : 0.0;
    return int(value * GameScreen::fallShareOfHeight * UiConstant::getScreenHeight(this));
}

void FallingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(30);
    font.setBold(true);
    painter.setFont(font);
    // Two line heights leave room for a text with one line break. No wrap flag is passed, so a
    // long line is not broken.
    const QRect box(0, textTop(), width(), painter.fontMetrics().height() * 2);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, controller_.viewState().stepText);
}

WaveBand::WaveBand(AnimationFactory& animations, QWidget* parent)
    : QWidget(parent)
    , motion_(animations.create(cycleMs))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(motion_.get(), &Animation::ticked, this, qOverload<>(&QWidget::update));
    // One cycle after another while the band is shown.
    connect(motion_.get(), &Animation::completed, this, [this] { motion_->forward(); });
}

WaveBand::~WaveBand()
{
    // Cut before stopping, so nothing the animation emits on its way out reaches a band being
    // destroyed.
    disconnect(motion_.get(), nullptr, this, nullptr);
    motion_->stop();
}

double WaveBand::phase() const
{
    return motion_->value();
}

void WaveBand::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Goes on from where the cycle stands: 0.4 continues at 0.4, while a finished 1.0 starts again
    // at 0.0. A running cycle is left alone.
    if (!motion_->isAnimating())
        motion_->forward(motion_->value() >= 1.0 ? 0.0 : motion_->value());
}

// Hiding the step view hides the band too, so the clock does not run behind the instruction.
void WaveBand::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    motion_->stop();
}

void WaveBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two waves, the one behind lighter and moving against the other.
    const struct {
        QColor colour;
        double crestShare;
        // The first entry is painted first and so lies behind. In a band 60 high its line swings
        // around y = 15 and the front one around y = 27, each by 9 pixels up and down.
        double direction;
    } waves[] = {{QColor(0x90, 0xCA, 0xF9), 0.25, -1.0}, {QColor(0x19, 0x76, 0xD2), 0.45, 1.0}};
    const double w = width();
    const double h = height();
    for (const auto& wave : waves) {
        QPainterPath path(QPointF(0, h));
        for (int x = 0; x <= width(); x += 4) {
            // Two full waves span the width, and a phase going from 0 to 1 adds exactly one turn,
            // so the end of a cycle looks like its start and the repeat shows no jump. The lower
            // limit of 1.0 avoids dividing by zero at width 0.
            const double angle = 2.0 * std::numbers::pi * (x / std::max(1.0, w) * 2.0 + wave.direction * phase());
            path.lineTo(x, h * wave.crestShare + std::sin(angle) * h * 0.15);
        }
        // Down to the bottom right corner and back to the start at the bottom left, so that the
        // fill covers the area under the wave line.
        path.lineTo(w, h);
        path.closeSubpath();
        painter.fillPath(path, wave.colour);
    }
}
