#include "home/presentation/view/common/screen_reader_roles.h"

#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char roleProperty[] = "screenReaderRole";

constexpr char descriptionProperty[] = "screenReaderDescription";

// A widget with a role of its own, and a description where one was given.
class WithOwnRole final : public QAccessibleWidget {
public:
    WithOwnRole(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description) {
            const QVariant description = widget()->property(descriptionProperty);
            if (description.isValid())
                return description.toString();
        }
        return QAccessibleWidget::text(t);
    }
};

class QtDialog final : public QAccessibleWidget {
public:
    explicit QtDialog(QDialog* dialog)
        : QAccessibleWidget(dialog, QAccessible::Dialog)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }
};

QAccessibleInterface* withOwnRole(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // A view that speaks for itself tells nothing, whatever role its parts would have.
    if (!widget || isKeptOutOfAccessibilityTree(widget))
        return nullptr;
    const QVariant role = widget->property(roleProperty);
    if (role.isValid())
        return new WithOwnRole(widget, static_cast<QAccessible::Role>(role.toInt()));
    // A stack of pages is a plain container: as a layered pane a screen reader would name it each
    // time the focus enters one of its pages from outside. So is a frame drawn around controls (a
    // field's box, or a dialog's frame placed in a screen, as a download's progress box is): a
    // screen reader takes a frame for a window, and ignores the focus of a control inside one that
    // is not the active window.
    const bool drawnFrame = !widget->isWindow()
        && (widget->metaObject() == &QFrame::staticMetaObject || qobject_cast<DialogFrame*>(widget));
    // So is the window of one of the program's dialogs: a window without a name is heard as "frame"
    // when it opens, before the dialog's own title; the title and the message are what the learner
    // hears. (A menu or a drop-down's list, a popup, keeps Qt's own role, which lists its entries.)
    auto* dialog = qobject_cast<QDialog*>(widget);
    const bool dialogWindow = widget->windowType() == Qt::Dialog && !dialog;
    if (qobject_cast<QStackedWidget*>(widget) || drawnFrame || dialogWindow)
        return new QAccessibleWidget(widget, QAccessible::Client);
    // A dialog of Qt's own (the file picker) has a title and controls of its own to be read by: a
    // dialog, modal while it is, so a screen reader says where the learner is and that nothing
    // else answers meanwhile.
    if (dialog && dialog->isWindow())
        return new QtDialog(dialog);
    return nullptr;
}

void installRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(&withOwnRole);
        return true;
    }();
    Q_UNUSED(installed)
}

void setRole(QWidget& widget, QAccessible::Role role)
{
    installRoles();
    widget.setProperty(roleProperty, int(role));
    // An interface made before (a name set while the widget was made) is dropped, so the next one
    // asked for has this role.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Takes the control's description back as the focus leaves it; a screen reader says nothing of a
// description gone from a control it has left.
class DescriptionUntilFocusLeaves final : public QObject {
public:
    static inline const QString name = QStringLiteral("descriptionUntilFocusLeaves");

    explicit DescriptionUntilFocusLeaves(QWidget& control)
        : QObject(&control)
    {
        setObjectName(name);
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusOut && !control->accessibleDescription().isEmpty())
            control->setAccessibleDescription(QString());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void sayWhereWithNextFocus(QWidget& control, const QString& where)
{
    // Found by its name: without a meta-object of its own, a search by its class finds any child.
    if (!control.findChild<QObject*>(DescriptionUntilFocusLeaves::name, Qt::FindDirectChildrenOnly))
        new DescriptionUntilFocusLeaves(control); // owned by the control
    control.setAccessibleDescription(where);
}

void readAsLabel(QWidget& line)
{
    setRole(line, QAccessible::StaticText);
}

void readWithDescription(QWidget& line, const QString& description)
{
    line.setProperty(descriptionProperty, description);
    // Without a role name: as a label its description would go unsaid.
    setRole(line, QAccessible::Client);
}

void readPageStacksAsContainers()
{
    installRoles();
}
