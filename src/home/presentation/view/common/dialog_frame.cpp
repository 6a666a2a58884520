#include "home/presentation/view/common/dialog_frame.h"

#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"

#include <QCloseEvent>
#include <QKeyEvent>

DialogFrame::DialogFrame(QWidget* parent)
    : QFrame(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // As a window of its own it still takes the theme's colours and font from the main window.
    setAttribute(Qt::WA_WindowPropagation);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setWindowModality(Qt::ApplicationModal);
    // Read by a screen reader, unless the dialog is voiced otherwise.
    voiceAs(*this, ScreenPart::dialogs);
}

// The keyboard hub drops the Escape handler by itself when the frame goes.
DialogFrame::~DialogFrame() = default;

QSize DialogFrame::screenSize()
{
    const auto& window = Platform::current().window;
    return window ? window->bounds().size() : QSize();
}

void DialogFrame::setSizeFraction(double widthFraction, double heightFraction)
{
    const QSize screen = screenSize();
    setFixedSize(int(screen.width() * widthFraction), int(screen.height() * heightFraction));
}

void DialogFrame::setFocusOnOpen(QWidget* field)
{
    // The navigator focuses the dialog when it opens; the dialog hands that focus to the field.
    setFocusProxy(field);
}

void DialogFrame::setEscapeAction(std::function<void()> action)
{
    KeyboardHub& keyboard = *Platform::current().keyboard;
    if (escapeAction_)
        keyboard.removeHandler(this);
    escapeAction_ = std::move(action);
    if (!escapeAction_)
        return;
    keyboard.addHandler(this, [this](const KeyEvent& event) {
        if (!open_ || event.logicalKey != LogicalKeys::escape || !event.isUp())
            return false;
        escapeAction_();
        return true;
    });
}

void DialogFrame::setCancelButton(QAbstractButton* button)
{
    cancelButton_ = button;
    setEscapeAction([this] {
        if (cancelButton_ && cancelButton_->isEnabled())
            cancelButton_->click();
    });
}

void DialogFrame::tellValidation(AnnouncedField& line)
{
    const bool says = !line.announcedText().isEmpty() && line.isVisibleTo(this);
    line.setFocusPolicy(says ? Qt::StrongFocus : Qt::NoFocus);
    if (says)
        line.setFocus(Qt::OtherFocusReason);
}

void DialogFrame::closeSelf(const QVariant& result)
{
    if (!open_)
        return;
    open_ = false;
    if (escapeAction_)
        Platform::current().keyboard->removeHandler(this);
    Navigator* navigator = navigator_ ? navigator_.data() : Platform::current().navigator.get();
    if (navigator)
        navigator->closeThisDialog(this, result);
}

void DialogFrame::closeEvent(QCloseEvent* event)
{
    // Only the dialog's own controls (and its Escape action) close it. The program closes its
    // dialogs by hiding them: a close asked of the window comes from outside (Alt+F4, the desktop's
    // close), and is the learner's close of the program, which the window under the dialog, held
    // by it, would not get.
    event->ignore();
    if (Platform::current().window)
        Platform::current().window->close(QStringLiteral("Asked to close the window while a dialog is open"));
}

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // The dialog's texts pass Enter on to here; a focused button handles its own.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() && open_ && defaultButton_ && defaultButton_->isEnabled()
        && defaultButton_->isVisibleTo(this)) {
        event->accept();
        defaultButton_->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DialogFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!isWindow() || !over)
        return;
    const QRect area = over->geometry();
    if (anchor_ == Anchor::TopRight)
        move(area.right() - width() + 1, area.top());
    else
        move(area.center() - rect().center());
}
