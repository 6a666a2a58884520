/*
 * Shows the result of a test and lets the keyboard drive what comes next. The controller receives
 * the accuracy, the speed and the two callbacks, and its states pass through render to the stars,
 * the score line and the message. Keys travel the other way, from the platform's keyboard to the
 * controller, through one handler registered under this screen. The controller can switch that
 * handler on and off through two hooks, so they are set before init and cleared before the
 * controller is destroyed.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/test_summary_screen.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/rating_bar.h"
#include "home/presentation/view/common/ui_constant.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

TestScoreStars::TestScoreStars(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stars"));
    // Fixed both ways, the row keeps the size from sizeHint, which the star positions in
    // paintEvent count on.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TestScoreStars::setStars(const std::array<StarFill, 5>& stars)
{
    stars_ = stars;
    update();
}

QSize TestScoreStars::sizeHint() const
{
    // Each star has a slot of 40 + 4, so five stars make 220 by 40.
    return {int(stars_.size()) * (starSize + starGap), starSize};
}

void TestScoreStars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < stars_.size(); ++i) {
        // Half a gap leads the row: the boxes start at 2, 46, 90, 134 and 178, and the last ends
        // at 218, 2 short of the width.
        const QRectF box(starGap / 2.0 + double(i) * (starSize + starGap), 0, starSize, starSize);
        const QPainterPath star = RatingStar::starPath(box);
        const StarFill fill = stars_.at(i);
        if (fill == StarFill::empty) {
            painter.setPen(QPen(QColor::fromRgba(outline), 2));
            painter.drawPath(star);
            continue;
        }
        const QColor colour = QColor::fromRgba(green);
        // The clip of a half star, its left 20 of 40, must not outlast the fill. After restore the
        // outline goes round the whole star, and the next star is not cut.
        painter.save();
        if (fill == StarFill::half)
            painter.setClipRect(QRectF(box.left(), box.top(), box.width() / 2.0, box.height()));
        painter.fillPath(star, colour);
        painter.restore();
        painter.setPen(QPen(colour, 2));
        painter.drawPath(star);
    }
}

TestSummaryScreen::TestSummaryScreen(std::function<void()> onNext, std::function<void()> onRetry, double accuracy,
    double wpm, const UseCases& useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<TestSummaryController>(useCases, std::move(onNext), std::move(onRetry), accuracy, wpm))
{
    refuseInputMethods(*this);
    setObjectName(QStringLiteral("TestSummaryScreen"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The focus belongs to the screen itself, so the scroll area must not take it.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    column_ = new QVBoxLayout(content);
    stars_ = new TestScoreStars(content);
    scoreLine_ = new QLabel(content);
    scoreLine_->setObjectName(QStringLiteral("scoreLine"));
    scoreLine_->setAlignment(Qt::AlignCenter);
    QFont scoreFont = scoreLine_->font();
    scoreFont.setPointSize(30);
    scoreFont.setBold(true);
    scoreLine_->setFont(scoreFont);
    message_ = new QLabel(content);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setFont(UiConstant::getTextStyleForText().applyTo(message_->font()));
    // Equal stretches above and below centre the rows while there is room; taller content scrolls
    // instead.
    column_->addStretch(1);
    column_->addWidget(stars_, 0, Qt::AlignHCenter);
    column_->addWidget(scoreLine_);
    column_->addWidget(message_);
    column_->addStretch(1);
    scroll->setWidget(content);
    // The screen speaks for itself: a screen reader would only read it a second time.
    voiceAs(*this, ScreenPart::testSummary);

    controller_->startKeyboardListener = [this] { attachKeyboard(); };
    controller_->stopKeyboardListener = [this] { detachKeyboard(); };
    connect(controller_.get(), &TestSummaryController::stateChanged, this, &TestSummaryScreen::render);
    attachKeyboard();
    controller_->init();
    // Draws the current state directly, so the labels are filled even if init emitted no change.
    render(controller_->state());
}

TestSummaryScreen::~TestSummaryScreen()
{
    // The controller goes first, with its sounds; the handler goes with this screen.
    controller_->stopKeyboardListener = {};
    controller_->startKeyboardListener = {};
    controller_.reset();
    detachKeyboard();
}

QString TestSummaryScreen::scoreLine() const
{
    return scoreLine_->text();
}

QString TestSummaryScreen::message() const
{
    return message_->text();
}

void TestSummaryScreen::render(const TestSummaryViewState& state)
{
    stars_->setStars(TestSummaryController::starsOf(state.score));
    scoreLine_->setText(QStringLiteral("Test Score : ") + state.grade);
    message_->setText(state.encouragementMessage);
}

void TestSummaryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The message keeps a fifth of the width free on each side; the rows are a twentieth apart.
    const int side = event->size().width() / 5;
    // At 1000 by 600 the side margins are 200 each, which leaves 600 for the message, and the rows
    // are 30 apart.
    column_->setContentsMargins(side, 0, side, 0);
    column_->setSpacing(event->size().height() / 20);
}

void TestSummaryScreen::attachKeyboard()
{
    // The constructor and the controller's hook both come here, so a repeated call must not
    // register twice.
    if (keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) { return controller_->onKeyPressedByUser(event); });
    keyboardHandlerAttached_ = true;
}

void TestSummaryScreen::detachKeyboard()
{
    // The destructor calls this even when the controller has already detached the keys; then there
    // is nothing to do.
    if (!keyboardHandlerAttached_)
        return;
    Log::write(QStringLiteral("Char acquaintance keyboard is disposed"));
    Platform::current().keyboard->removeHandler(this);
    keyboardHandlerAttached_ = false;
}
