/*
 * Shows the opening of a sub-lesson and hands the learner's keys to its controller. The controller
 * owns the state: each stateChanged goes to render, which copies it into the widgets, and two
 * callbacks let the controller attach and detach the keyboard handler. keyboardHandlerAttached_
 * keeps that handler single, as both the controller and a timer may ask for it. Keys arrive in
 * onKey, which deals with F5 itself and passes the others on, while the START button reports
 * keyboard focus and shows readiness by its frame.
 */
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/enter_presses_buttons.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ColorChangingButton::ColorChangingButton(QWidget* parent)
    : QPushButton(QStringLiteral("START"), parent)
{
    setObjectName(QStringLiteral("start"));
    setAccessibleName(QStringLiteral("START"));
    setFocusPolicy(Qt::StrongFocus);
    EnterPressesButtons::leaveEnterToScreen(*this);
    setMinimumWidth(160);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    setFont(f);
    // Sets the first frame here, so the button has its border before any focus change or setReady
    // call.
    frame();
}

void ColorChangingButton::setReady(bool ready)
{
    ready_ = ready;
    frame();
}

void ColorChangingButton::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    // Set before frame(), which reads it to choose the colour.
    isFocused_ = true;
    frame();
    // Only the learner's own move counts: a screen that is shown may hand its first widget the focus.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Once the button is ready, reaching it by Tab no longer emits the signal.
    if (byKeyboard && !ready_)
        emit focusedByKeyboard();
}

void ColorChangingButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    isFocused_ = false;
    frame();
}

// Grey needs both flags to be false: a ready button that loses the focus stays green, and one that
// is not ready turns grey again.
void ColorChangingButton::frame()
{
    const bool green = ready_ || isFocused_;
    setStyleSheet(green ? QStringLiteral("QPushButton { border: 3px solid #2E7D32; padding: 10px 24px; font-weight: bold; }")
                        : QStringLiteral("QPushButton { border: 2px solid grey; padding: 10px 24px; font-weight: bold; }"));
}

WelcomeToSubLEssonScreen::WelcomeToSubLEssonScreen(bool startsNewLesson, const UseCases& useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<WelcomeToSublessonScreenController>(startsNewLesson, useCases))
{
    refuseInputMethods(*this);
    setObjectName(QStringLiteral("WelcomeToSubLEssonScreen"));
    // Keyboard and ear only: the screen takes no pointer input and stays out of the accessibility tree.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    // %v stands for the value itself, so 40 is shown as "40 %".
    progress_->setFormat(QStringLiteral("%v %"));
    title_ = new QLabel(this);
    bar->addWidget(progress_);
    bar->addWidget(title_);
    layout->addLayout(bar);
    instruction_ = new QLabel(this);
    instruction_->setWordWrap(true);
    instruction_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont font = instruction_->font();
    font.setPointSize(font.pointSize() + 6);
    instruction_->setFont(font);
    layout->addWidget(instruction_, 1);
    start_ = new ColorChangingButton(this);
    layout->addWidget(start_, 0, Qt::AlignHCenter);
    // The screen speaks for itself: a screen reader would only read it a second time.
    voiceAs(*this, ScreenPart::welcome);
    // With the controller as the context object the connection ends when the controller is
    // destroyed, so the lambda cannot run on an empty controller_.
    connect(start_, &ColorChangingButton::focusedByKeyboard, controller_.get(),
        [this] { controller_->buttonGetFocused(true); });

    // The callbacks and the stateChanged connection are in place before init(), so whatever init()
    // starts can already reach the screen. The render call after it shows the resulting state even
    // if no signal was emitted.
    controller_->startKeyboardListener = [this] { attachKeyboard(); };
    controller_->stopKeyboardListener = [this] { detachKeyboard(); };
    connect(controller_.get(), &WelcomeToSublessonScreenController::stateChanged, this, &WelcomeToSubLEssonScreen::render);
    // A fallback: if no handler is attached when the 200 ms are over, the screen attaches it
    // itself.
    Platform::current().scheduler->singleShot(attachKeyboardDelayMs, this, [this] {
        if (!keyboardHandlerAttached_)
            attachKeyboard();
    });
    controller_->init();
    render(controller_->state());
}

WelcomeToSubLEssonScreen::~WelcomeToSubLEssonScreen()
{
    // The controller goes first, with its players; the handler goes with this screen.
    controller_->stopKeyboardListener = {};
    controller_->startKeyboardListener = {};
    controller_.reset();
    // The stop callback was emptied above, so the controller's end cannot detach the handler; it
    // is done here. The handler's lambda holds this and must not stay registered after the screen
    // is gone.
    detachKeyboard();
}

void WelcomeToSubLEssonScreen::render(const WelcomeViewState& state)
{
    // A title wider than 400 pixels is cut at its end and closed with an ellipsis.
    title_->setText(fontMetrics().elidedText(state.lessonTitle, Qt::ElideRight, 400));
    progress_->setVisible(state.completionPercentage > 0);
    // QProgressBar ignores a value outside its range, so 120 would leave the old value standing;
    // qMin makes it 100. The fraction is dropped: 99.9 shows 99, and 0.4 shows a visible bar at 0.
    progress_->setValue(int(qMin(100.0, state.completionPercentage)));
    instruction_->setText(state.instructionText);
    // When the lesson moves on by itself there is nothing to press, so the button is hidden; its
    // ready state is still kept up to date.
    start_->setVisible(!state.autoAdvance);
    start_->setReady(state.showStartButton);
}

void WelcomeToSubLEssonScreen::attachKeyboard()
{
    // The controller's callback and the timer may both come here; the second call must not
    // register another handler.
    if (keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) { return onKey(event); });
    keyboardHandlerAttached_ = true;
}

void WelcomeToSubLEssonScreen::detachKeyboard()
{
    // Makes a repeated call harmless, as when the controller has already stopped the listener
    // before the destructor runs.
    if (!keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->removeHandler(this);
    Log::write(QStringLiteral("keyboard listener of welcome to sub lesson screen removed"));
    keyboardHandlerAttached_ = false;
}

bool WelcomeToSubLEssonScreen::onKey(const KeyEvent& event)
{
    // suspendUnderAnotherScreen comes last because it acts as well as answers: it is called just
    // for F5, and not again once the form has been opened. If it refuses, or on a later F5, the
    // key goes to the controller like any other.
    if (event.logicalKey == 4294969349ULL && !contactScreenOpened_ && controller_->suspendUnderAnotherScreen()) {
        // F5, once: a new contact request. The welcome waits silently under the form and speaks
        // its instruction again when the form closes, whatever its result.
        contactScreenOpened_ = true;
        Platform::current().navigator->push(Route(WelcomeToSublessonScreenController::contactScreenName), this,
            [this](const QVariant&) { controller_->resumeAfterAnotherScreen(); });
        return true;
    }
    return controller_->onKeyPressedByUser(event);
}
