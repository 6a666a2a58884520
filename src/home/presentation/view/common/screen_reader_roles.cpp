#include "home/presentation/view/common/screen_reader_roles.h"

#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QStackedWidget>
#include <QValidator>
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

// A one-line text field read whole. Qt 6.4 gives a line field's text no run of attributes (each
// offset's run ends where it begins), and a screen reader that splits the line it reads by the
// runs' language leaves the last character out ("Asha Pati" for "Asha Patil"; a lone character not
// at all). Here the whole text is one run; the rest is what Qt's own field tells, a field that
// hides its characters (a PIN) telling none of them.
class FieldText final : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit FieldText(QLineEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        QString text;
        if (t == QAccessible::Value)
            text = hides() ? QString(field().echoMode() == QLineEdit::NoEcho ? 0 : field().text().size(), u'*') : field().text();
        if (text.isEmpty())
            text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Description)
            text = field().placeholderText();
        return text;
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString value = text;
        int position = 0;
        if (const QValidator* validator = field().validator();
            validator && validator->validate(value, position) != QValidator::Acceptable)
            return;
        field().setText(value);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !field().isReadOnly();
        state.readOnly = field().isReadOnly();
        state.passwordEdit = hides();
        state.selectableText = true;
        return state;
    }

    // ---- the text ----
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || hides())
            return {};
        return field().text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field().text().size()); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // No attributes: one run, the same over the whole text.
        Q_UNUSED(offset)
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override
    {
        return hiddenOr(offset, startOffset, endOffset, [&](int at) {
            return QAccessibleTextInterface::textBeforeOffset(at, boundaryType, startOffset, endOffset);
        });
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override
    {
        return hiddenOr(offset, startOffset, endOffset, [&](int at) {
            return QAccessibleTextInterface::textAfterOffset(at, boundaryType, startOffset, endOffset);
        });
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override
    {
        return hiddenOr(offset, startOffset, endOffset, [&](int at) {
            return QAccessibleTextInterface::textAtOffset(at, boundaryType, startOffset, endOffset);
        });
    }
    int cursorPosition() const override { return field().cursorPosition(); }
    void setCursorPosition(int position) override { field().setCursorPosition(position); }
    int selectionCount() const override { return field().hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !field().hasSelectedText())
            return;
        *startOffset = field().selectionStart();
        *endOffset = field().selectionEnd();
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field().deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            field().setSelection(startOffset, endOffset - startOffset);
    }
    QRect characterRect(int offset) const override
    {
        const QString shown = field().displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        // From the caret's place, by the widths of the characters shown between it and the offset.
        const QFontMetrics metrics(field().font());
        const QRect caret = field().inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = caret.x() + metrics.horizontalAdvance(shown.left(offset))
            - metrics.horizontalAdvance(shown.left(field().cursorPosition()));
        QRect rect(x, caret.y(), metrics.horizontalAdvance(shown.mid(offset, 1)), metrics.height());
        rect.moveTo(field().mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint& point) const override { return field().cursorPositionAt(field().mapFromGlobal(point)); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        field().setCursorPosition(endIndex);
        field().setCursorPosition(startIndex);
    }

    // ---- editing ----
    void deleteText(int startOffset, int endOffset) override { edit(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { edit(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override { edit(startOffset, endOffset, text); }

private:
    QLineEdit& field() const { return *static_cast<QLineEdit*>(widget()); }
    bool hides() const { return field().echoMode() != QLineEdit::Normal; }
    template <typename Read>
    QString hiddenOr(int offset, int* startOffset, int* endOffset, Read read) const
    {
        if (hides()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        // -2: at the caret.
        return read(offset == -2 ? cursorPosition() : offset);
    }
    void edit(int startOffset, int endOffset, const QString& text)
    {
        if (field().isReadOnly() || startOffset > endOffset)
            return;
        field().setText(field().text().replace(startOffset, endOffset - startOffset, text));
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
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        return new FieldText(field);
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

void readTextFieldsWhole()
{
    installRoles();
}
