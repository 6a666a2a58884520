#include "home/presentation/view/common/screen_reader_events.h"

#include "home/presentation/view/common/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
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
// the picture itself): a screen reader told that it comes or goes would announce it, and then look
// for its focus.
bool focusIsInSilentView(const QWidget* window)
{
    return window && (isKeptOutOfAccessibilityTree(window) || isKeptOutOfAccessibilityTree(window->focusWidget()));
}

bool activatesSilentView(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::StateChanged
        || !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
        return false;
    const QWidget* window = widgetOf(event->object());
    return window && window->isWindow() && focusIsInSilentView(window);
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
// right after. Told, it would be announced as a pane of its own between two screens.
bool parksFocus(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Focus)
        return false;
    QAccessibleInterface* iface = event->accessibleInterface();
    return iface && iface->role() == QAccessible::LayeredPane;
}

} // namespace

class ScreenReaderEvents::Activations final : public QObject {
public:
    Activations() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // The platform installs its filter once a screen reader listens, after this one; the filter
        // installed last is asked first. Installed again as a window shows or hides, before the
        // window system activates it or the one under it, this one is asked first again.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && target->isWidgetType()
            && static_cast<QWidget*>(target)->isWindow())
            QTimer::singleShot(0, this, [this] { qApp->installEventFilter(this); });
        const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
        if (!activation || !event->spontaneous() || !focusIsInSilentView(windowWidgetOf(target)))
            return false;
        QEvent sent(event->type());
        QCoreApplication::sendEvent(target, &sent);
        return true;
    }
};

ScreenReaderEvents::ScreenReaderEvents()
    : activations_(std::make_unique<Activations>())
    , sink_(&toPlatform)
    , installed_(true)
{
    Q_ASSERT(!current);
    current = this;
    previousHandler = QAccessible::installUpdateHandler(&handle);
}

ScreenReaderEvents::ScreenReaderEvents(Sink sink)
    : activations_(std::make_unique<Activations>())
    , sink_(std::move(sink))
{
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
    if (isKeptOutOfAccessibilityTree(widgetOf(object)) || activatesSilentView(event) || parksFocus(event))
        return;
    switch (event->type()) {
    case QAccessible::Focus:
        focusTold_ = object;
        break;
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        if (object != focusTold_)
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
