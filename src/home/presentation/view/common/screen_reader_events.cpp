#include "home/presentation/view/common/screen_reader_events.h"

#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/dialog_frame.h"
#include "home/presentation/view/common/screen_reader_roles.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// The one installed, with what Qt had before it.
ScreenReaderEvents* current = nullptr;
QAccessible::UpdateHandler previousHandler = nullptr;

void handle(QAccessibleEvent* event)
{
    current->take(event);
}

void toPlatform(QAccessibleEvent* event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // The platform is reached through QAccessible itself, with the filter out of the way. Qt has
    // already brought a table's cache up to date for a model change; doing it again changes
    // nothing, as the cells follow their model indexes.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&handle);
}

const QLineEdit* hidingField(QObject* object)
{
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field && field->echoMode() != QLineEdit::Normal ? field : nullptr;
}

// The characters the field shows for that many typed ones.
QString shownFor(const QLineEdit& field, qsizetype length)
{
    if (field.echoMode() == QLineEdit::NoEcho)
        return {};
    const QChar mask(field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field));
    return QString(length, mask);
}

const QWidget* widgetOf(const QObject* object)
{
    return object && object->isWidgetType() ? static_cast<const QWidget*>(object) : nullptr;
}

// A window whose focus is in a view that speaks for itself (a lesson under a right/wrong picture, or
// the picture itself).
bool focusIsInSilentView(const QWidget* window)
{
    return window && (isKeptOutOfAccessibilityTree(window) || isKeptOutOfAccessibilityTree(window->focusWidget()));
}

bool isDialog(const QWidget* window)
{
    return qobject_cast<const DialogFrame*>(window) != nullptr;
}

// The widget window that an activation is for (Qt sends it to the platform window and the widget).
const QWidget* windowWidgetOf(const QObject* target)
{
    if (const QWidget* widget = widgetOf(target))
        return widget->isWindow() ? widget : nullptr;
    if (!qobject_cast<const QWindow*>(target))
        return nullptr;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() == target)
            return window;
    return nullptr;
}

// The stack of screens holds the focus only while its screens change: the screen on top takes it
// right after. Told, it would be announced as a pane of its own between two screens. No stack of
// pages is a place for the focus.
bool parksFocus(QAccessibleEvent* event)
{
    return event->type() == QAccessible::Focus && qobject_cast<const QStackedWidget*>(event->object());
}

// A container a screen reader says nothing of as the focus lands on it: in the accessibility tree,
// read as a plain container (a filler) without a name, and no stack of pages.
bool isSilentPlace(QWidget& widget)
{
    if (isKeptOutOfAccessibilityTree(&widget) || qobject_cast<const QStackedWidget*>(&widget))
        return false;
    QAccessibleInterface* place = QAccessible::queryAccessibleInterface(&widget);
    return place && place->role() == QAccessible::Client && place->text(QAccessible::Name).trimmed().isEmpty();
}

// The place the focus of a view that speaks for itself is told as: its nearest silent container in
// its window, if any.
QWidget* silentPlaceAround(QWidget& silent)
{
    for (QWidget* w = silent.parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (isSilentPlace(*w))
            return w;
    return nullptr;
}

// The list of a closed drop-down moves its current item with the drop-down's value as a letter
// chooses one. It is hidden: told, a screen reader would move onto it and read a list there.
bool movesInHiddenList(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::StateChanged:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::SelectionWithin:
        break;
    default:
        return false;
    }
    const auto* list = qobject_cast<const QAbstractItemView*>(event->object());
    return list && !list->isVisible();
}

} // namespace

class ScreenReaderEvents::Activations final : public QObject {
public:
    Activations() { qApp->installEventFilter(this); }

    // Whether a screen reader is not told that the window comes or goes: it would announce the
    // window, and then look for its focus.
    //  - a window whose focus is in a view that speaks for itself;
    //  - a dialog of the program: the text that has its focus says what it is;
    //  - the window under a dialog, from the dialog's closing until it is left: the focus it gets
    //    back is told, and the window's name would come between the dialog and that focus.
    bool untold(const QWidget* window) const
    {
        return window && (focusIsInSilentView(window) || isDialog(window) || window == returnedTo_);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const bool shownOrHidden = event->type() == QEvent::Show || event->type() == QEvent::Hide;
        if (shownOrHidden && target->isWidgetType() && static_cast<QWidget*>(target)->isWindow()) {
            // The platform installs its filter once a screen reader listens, after this one; the
            // filter installed last is asked first. Installed again as a window shows or hides,
            // before the window system activates it or the one under it, this one is asked first again.
            QTimer::singleShot(0, this, [this] { qApp->installEventFilter(this); });
            auto* window = static_cast<QWidget*>(target);
            // Any dialog (ours, or the system's file picker, which has no parent): the window it
            // closes over is the one that had the keyboard as it opened.
            if (window->windowType() == Qt::Dialog) {
                if (event->type() == QEvent::Show && !window->parentWidget())
                    shownOver_ = QApplication::activeWindow();
                else if (event->type() == QEvent::Hide)
                    returnedTo_ = window->parentWidget() ? window->parentWidget()->window() : shownOver_.data();
            }
        }
        const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
        if (!activation || !event->spontaneous())
            return false;
        const QWidget* window = windowWidgetOf(target);
        const bool hide = untold(window);
        // Left for another window (of the program or not): its next activation is the learner's.
        if (event->type() == QEvent::WindowDeactivate && window == returnedTo_ && target == window)
            returnedTo_ = nullptr;
        if (!hide)
            return false;
        QEvent sent(event->type());
        QCoreApplication::sendEvent(target, &sent);
        return true;
    }

private:
    QPointer<const QWidget> returnedTo_;
    QPointer<const QWidget> shownOver_;
};

ScreenReaderEvents::ScreenReaderEvents()
    : activations_(std::make_unique<Activations>())
    , sink_(&toPlatform)
    , installed_(true)
    , sinksInsteadOfPlatform_(false)
{
    readPageStacksAsContainers();
    readTextFieldsWhole();
    Q_ASSERT(!current);
    current = this;
    previousHandler = QAccessible::installUpdateHandler(&handle);
}

ScreenReaderEvents::ScreenReaderEvents(Sink sink, Installation installation)
    : activations_(std::make_unique<Activations>())
    , sink_(std::move(sink))
    , installed_(installation == Installation::asQtsHandler)
{
    readPageStacksAsContainers();
    readTextFieldsWhole();
    if (!installed_)
        return;
    Q_ASSERT(!current);
    current = this;
    previousHandler = QAccessible::installUpdateHandler(&handle);
}

bool ScreenReaderEvents::listened()
{
    // A sink of the program's own stands where no platform does.
    return QAccessible::isActive() || (current && current->sinksInsteadOfPlatform_);
}

void ScreenReaderEvents::tell(QAccessibleEvent* event)
{
    if (!listened())
        return;
    // Qt hands nothing on while its accessibility is off (a sink in the platform's place).
    if (current && current->sinksInsteadOfPlatform_)
        current->take(event);
    else
        QAccessible::updateAccessibility(event);
}

ScreenReaderEvents::~ScreenReaderEvents()
{
    if (!installed_)
        return;
    QAccessible::installUpdateHandler(previousHandler);
    previousHandler = nullptr;
    current = nullptr;
}

void ScreenReaderEvents::take(QAccessibleEvent* event)
{
    QObject* object = event->object();
    // A view that speaks for itself tells a screen reader nothing: not its focus, not its changes.
    if (auto* widget = qobject_cast<QWidget*>(object); isKeptOutOfAccessibilityTree(widget)) {
        if (event->type() == QAccessible::Focus)
            focusLeavesForSilentView(*widget);
        return;
    }
    if (activatesUntold(event) || parksFocus(event) || movesInHiddenList(event))
        return;
    switch (event->type()) {
    case QAccessible::Focus:
        focusTold_ = object;
        // What the field does as it takes the focus (a Tab selects its text) comes in this turn.
        arriving_ = object;
        QTimer::singleShot(0, activations_.get(), [this] { arriving_ = nullptr; });
        break;
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        if (!movedByTheLearner(object))
            return;
        break;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        if (hidingField(object)) {
            tellHidden(event);
            return;
        }
        break;
    default:
        break;
    }
    sink_(event);
}

void ScreenReaderEvents::focusLeavesForSilentView(QWidget& silent)
{
    // A screen reader takes a focus told on the control it last presented for no move, and says
    // nothing: told nothing as the focus went into the view (the course language beside the search
    // field), it would hear nothing as the focus comes back (Shift+Tab to the search field). So the
    // focus it was told leaves as the focus goes: for the silent place around the view, which it
    // says nothing of.
    // Only within one window: a place in another would have the screen reader name the window
    // around it, and a control of a window left (a dialog that closed) is gone or comes back as a
    // move anyway.
    const QWidget* told = widgetOf(focusTold_);
    if (!told || focusTold_ == silentPlace_ || told->window() != silent.window())
        return;
    QWidget* place = silentPlaceAround(silent);
    if (!place)
        return;
    silentPlace_ = place;
    focusTold_ = place;
    arriving_ = nullptr;
    QAccessibleEvent moved(place, QAccessible::Focus);
    sink_(&moved);
}

bool ScreenReaderEvents::movedByTheLearner(const QObject* field) const
{
    // The field whose focus was told, after its arrival, and still focused: a field selects its
    // text as Tab brings the focus to it and unselects it as the focus leaves, and a screen reader
    // would say "selected" and "unselected" (with the text it had a moment before) over the focus.
    const QWidget* widget = widgetOf(field);
    return field == focusTold_ && field != arriving_ && (!widget || widget == QApplication::focusWidget());
}

bool ScreenReaderEvents::activatesUntold(QAccessibleEvent* event) const
{
    if (event->type() != QAccessible::StateChanged
        || !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
        return false;
    const QWidget* window = widgetOf(event->object());
    return window && window->isWindow() && activations_->untold(window);
}

void ScreenReaderEvents::tellHidden(QAccessibleEvent* event)
{
    QObject* object = event->object();
    const QLineEdit& field = *hidingField(object);
    const auto shown = [&field](const QString& typed) { return shownFor(field, typed.size()); };
    if (event->type() == QAccessible::TextInserted) {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent told(object, inserted->changePosition(), shown(inserted->textInserted()));
        sink_(&told);
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent told(object, removed->changePosition(), shown(removed->textRemoved()));
        sink_(&told);
    } else {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent told(
            object, updated->changePosition(), shown(updated->textRemoved()), shown(updated->textInserted()));
        sink_(&told);
    }
}
