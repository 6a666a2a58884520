#include "home/presentation/view/common/dialog_frame.h"

#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"

#include <QAbstractButton>
#include <QAccessible>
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
    // The dialog has the keys while it is open (the hub's route): its handler sees them first.
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) { return onKey(event); });
}

// The keyboard hub drops the handler by itself when the frame goes.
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
    escapeAction_ = std::move(action);
}

bool DialogFrame::onKey(const KeyEvent& event)
{
    if (!open_)
        return false;
    if (event.logicalKey == LogicalKeys::escape) {
        if (!escapeAction_ || !event.isUp())
            return false;
        escapeAction_();
        return true;
    }
    // Keys that answer the dialog or move its focus; a modifier alone changes only other keys.
    static const QList<quint64> answersOrMoves {LogicalKeys::enter, LogicalKeys::tab, LogicalKeys::space,
        LogicalKeys::arrowDown, LogicalKeys::arrowLeft, LogicalKeys::arrowRight, LogicalKeys::arrowUp, LogicalKeys::home,
        LogicalKeys::end, LogicalKeys::pageDown, LogicalKeys::pageUp, LogicalKeys::capsLock};
    if (event.isDown() && isWindow() && isVisible() && !LogicalKeys::isModifier(event.logicalKey)
        && !answersOrMoves.contains(event.logicalKey) && focusIsOnItsTexts())
        sayItself();
    // Qt's own handling of the key (a button's Space, a list's letters) goes on as before.
    return false;
}

bool DialogFrame::focusIsOnItsTexts() const
{
    const QWidget* focus = focusWidget();
    return !focus || focus == this || qobject_cast<const AnnouncedField*>(focus)
        || qobject_cast<const QAbstractButton*>(focus);
}

QString DialogFrame::spokenText() const
{
    const QWidget* first = focusProxy() ? focusProxy() : this;
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(first));
    if (!read)
        return {};
    QString text = read->text(QAccessible::Name).trimmed();
    const QString description = read->text(QAccessible::Description).trimmed();
    if (!description.isEmpty() && description != text)
        text += (text.isEmpty() ? QString() : QStringLiteral(". ")) + description;
    return text;
}

void DialogFrame::sayItself()
{
    // Dialogs of a part that speaks for itself (the accessibility options, the lesson picker) have
    // voices of their own.
    if (voicedPartOf(this) != ScreenPart::dialogs)
        return;
    const QString text = spokenText();
    if (!text.isEmpty())
        voice_.say(text);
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
    voice_.stop();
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

void DialogFrame::hideEvent(QHideEvent* event)
{
    // Hidden as it closes, however it closes (its own button, or the navigator closing every dialog).
    voice_.stop();
    QFrame::hideEvent(event);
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
    // A frame set inside a screen (a download's progress) is that screen's to voice.
    if (!isWindow())
        return;
    if (!openingSaid_) {
        openingSaid_ = true;
        if (saysItsOpening_)
            sayItself();
    }
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!over)
        return;
    const QRect area = over->geometry();
    if (anchor_ == Anchor::TopRight)
        move(area.right() - width() + 1, area.top());
    else
        move(area.center() - rect().center());
}
