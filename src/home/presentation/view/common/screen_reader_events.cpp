#include "home/presentation/view/common/screen_reader_events.h"

#include "home/presentation/view/common/accessibility.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>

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

// A window that comes or goes while its focus is in a view that speaks for itself (the window under
// a right/wrong picture): a screen reader would announce the window, and then look for its focus.
bool activatesSilentView(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::StateChanged
        || !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
        return false;
    const QWidget* window = widgetOf(event->object());
    return window && window->isWindow() && isKeptOutOfAccessibilityTree(window->focusWidget());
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

ScreenReaderEvents::ScreenReaderEvents()
    : sink_(&toPlatform)
    , installed_(true)
{
    Q_ASSERT(!current);
    current = this;
    previousHandler = QAccessible::installUpdateHandler(&handle);
}

ScreenReaderEvents::ScreenReaderEvents(Sink sink)
    : sink_(std::move(sink))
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
