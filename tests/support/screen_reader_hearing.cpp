#include "support/screen_reader_hearing.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace {

QString describe(QObject* object)
{
    if (!object)
        return QStringLiteral("(none)");
    return QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName();
}

// A container a screen reader passes over without a word: nothing in it names a place.
bool isLayoutOnly(QAccessibleInterface& container)
{
    switch (container.role()) {
    case QAccessible::Client: // filler
    case QAccessible::NoRole:
    case QAccessible::ScrollBar:
    case QAccessible::Application:
        return true;
    case QAccessible::Grouping:
    case QAccessible::Pane:
        return container.text(QAccessible::Name).trimmed().isEmpty();
    default:
        return false;
    }
}

// The list of an open drop-down: a screen reader reads its items as part of the drop-down, not as
// a place of its own.
bool isDropDownList(const QObject* object)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(object);
    for (const QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w))
            return true;
    return false;
}

// The labels that label the object (a label whose buddy it is), said in the place of its name.
QString labelOf(QAccessibleInterface& object)
{
    QStringList labels;
    for (const auto& [label, relation] : object.relations(QAccessible::Label))
        if (label)
            labels << label->text(QAccessible::Name);
    return labels.join(u' ').trimmed();
}

// The ancestors of the object up to its window (not the window), nearest first.
QList<QAccessibleInterface*> ancestorsOf(QAccessibleInterface& object)
{
    QList<QAccessibleInterface*> chain;
    for (QAccessibleInterface* parent = object.parent(); parent; parent = parent->parent()) {
        QObject* o = parent->object();
        if (!o || (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) || parent->role() == QAccessible::Application)
            break;
        chain << parent;
    }
    return chain;
}

bool holdsWords(const QStringList& longer, const QStringList& shorter)
{
    const qsizetype n = shorter.size();
    if (n == 0)
        return false;
    for (qsizetype i = 0; i + n <= longer.size(); ++i)
        if (longer.mid(i, n) == shorter)
            return true;
    return false;
}

} // namespace

QStringList wordsOf(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text.toLower())
        kept += (c.isPunct() || c.isSymbol() || c.isSpace()) ? QChar(u' ') : c;
    return kept.split(u' ', Qt::SkipEmptyParts);
}

bool sameLine(const QString& a, const QString& b)
{
    const QStringList wa = wordsOf(a);
    const QStringList wb = wordsOf(b);
    if (wa.isEmpty() || wb.isEmpty())
        return false;
    if (wa == wb)
        return true;
    const bool aShorter = wa.join(u' ').size() <= wb.join(u' ').size();
    const QStringList& shorter = aShorter ? wa : wb;
    const QStringList& longer = aShorter ? wb : wa;
    const bool enough = shorter.size() >= 2 || shorter.first().size() >= 4;
    return enough && holdsWords(longer, shorter);
}

QString ScreenReaderHearing::roleWord(int role)
{
    switch (QAccessible::Role(role)) {
    case QAccessible::PushButton: return QStringLiteral("push button");
    case QAccessible::ComboBox: return QStringLiteral("combo box");
    case QAccessible::EditableText: return QStringLiteral("text");
    case QAccessible::List: return QStringLiteral("list");
    case QAccessible::Table: return QStringLiteral("table");
    case QAccessible::CheckBox: return QStringLiteral("check box");
    case QAccessible::RadioButton: return QStringLiteral("radio button");
    case QAccessible::Form: return QStringLiteral("form");
    case QAccessible::Grouping:
    case QAccessible::Pane: return QStringLiteral("panel");
    case QAccessible::LayeredPane: return QStringLiteral("layered pane");
    case QAccessible::Window: return QStringLiteral("frame");
    case QAccessible::Dialog: return QStringLiteral("dialog");
    case QAccessible::PopupMenu: return QStringLiteral("menu");
    case QAccessible::MenuItem: return QStringLiteral("menu item");
    case QAccessible::ProgressBar: return QStringLiteral("progress bar");
    case QAccessible::ToolBar: return QStringLiteral("tool bar");
    case QAccessible::ButtonMenu: return QStringLiteral("menu button");
    case QAccessible::StaticText: return QStringLiteral("label");
    default: return {};
    }
}

ScreenReaderHearing::ScreenReaderHearing()
    : events_(std::make_unique<ScreenReaderEvents>(
          [this](QAccessibleEvent* event) { told(event); }, ScreenReaderEvents::Installation::asQtsHandler))
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

ScreenReaderHearing::~ScreenReaderHearing() = default;

QList<ScreenReaderHearing::Told> ScreenReaderHearing::take()
{
    return std::exchange(said_, {});
}

void ScreenReaderHearing::focusChanged(QWidget* now)
{
    if (!now)
        return;
    // As Qt tells a screen reader the focus of a widget; a drop-down's list as it opens, on its
    // current item (a screen reader says the item).
    QAccessibleEvent focus(now, QAccessible::Focus);
    if (auto* list = qobject_cast<QAbstractItemView*>(now); list && isDropDownList(list) && list->currentIndex().isValid())
        focus.setChild(list->currentIndex().row());
    events_->take(&focus);
    if (auto* view = qobject_cast<QAbstractItemView*>(now))
        watchCurrentItem(*view);
}

void ScreenReaderHearing::watchCurrentItem(QAbstractItemView& view)
{
    if (watched_.contains(&view) || !view.selectionModel())
        return;
    watched_ << &view;
    // As Qt tells the current item of a list or table that has the focus when it moves.
    connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this, [this, list = QPointer(&view)](const QModelIndex& current) {
        if (!list || !list->hasFocus() || !current.isValid())
            return;
        int child = current.row();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list.data());
        if (qobject_cast<QTableView*>(list.data()) && iface && iface->tableInterface())
            if (QAccessibleInterface* cell = iface->tableInterface()->cellAt(current.row(), current.column()))
                child = iface->indexOfChild(cell);
        QAccessibleEvent focus(list.data(), QAccessible::Focus);
        focus.setChild(child);
        events_->take(&focus);
    });
}

void ScreenReaderHearing::told(QAccessibleEvent* event)
{
    QObject* object = event->object();
    QAccessibleInterface* iface = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    if (!iface)
        return;
    switch (event->type()) {
    case QAccessible::Focus: {
        QAccessibleInterface* focused = event->child() >= 0 ? iface->child(event->child()) : iface;
        if (!focused)
            return;
        // Qt itself tells some focus moves, and the same focus is never said twice in a row.
        if (object == focusObject_ && event->child() == focusChild_)
            return;
        focusObject_ = object;
        focusChild_ = event->child();
        said_ << presentFocus(*focused);
        return;
    }
    default:
        return;
    }
}

ScreenReaderHearing::Told ScreenReaderHearing::presentFocus(QAccessibleInterface& focused)
{
    Told told;
    told.focus = true;
    // An item of a list or table has no object of its own: it is told as its view's.
    QAccessibleInterface* holder = focused.object() ? &focused : focused.parent();
    told.object = describe(holder ? holder->object() : nullptr) + (focused.object() ? QString() : QStringLiteral(" item"));
    const QList<QAccessibleInterface*> context = ancestorsOf(focused);
    QList<QObject*> contextObjects;
    for (QAccessibleInterface* place : context)
        contextObjects << place->object();
    const auto wasInLastContext = [this](QObject* object) {
        return std::any_of(lastContext_.cbegin(), lastContext_.cend(), [object](const QPointer<QObject>& o) { return o == object; });
    };
    // The places left: a form is left aloud (one gone with its window is left without a word).
    for (const QPointer<QObject>& left : std::as_const(lastContext_)) {
        if (!left || contextObjects.contains(left.data()))
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(left.data());
        if (iface && iface->isValid() && iface->role() == QAccessible::Form)
            told.noise << QStringLiteral("leaving form");
    }
    // The places entered, outermost first: each names itself unless it is only a container.
    QStringList parts;
    for (qsizetype i = context.size() - 1; i >= 0; --i) {
        QAccessibleInterface& place = *context.at(i);
        if (wasInLastContext(place.object()) || isLayoutOnly(place) || isDropDownList(place.object()))
            continue;
        const QString name = labelOf(place).isEmpty() ? place.text(QAccessible::Name).trimmed() : labelOf(place);
        const QString word = roleWord(place.role());
        const bool holdsTheItem = i == 0 && (place.role() == QAccessible::List || place.role() == QAccessible::Table)
            && &focused != &place;
        if (holdsTheItem) {
            // A list or table is named as the learner enters it; without a name it is said by its role.
            if (name.isEmpty())
                told.nameless = true;
            else
                parts << name;
            continue;
        }
        told.noise << (name.isEmpty() ? word : name + u' ' + word).trimmed();
        if (!name.isEmpty())
            parts << name;
    }
    // The object itself is a place for what gets the focus next inside it (a list's rows).
    lastContext_.clear();
    if (focused.object())
        lastContext_ << focused.object();
    for (QObject* place : std::as_const(contextObjects))
        lastContext_ << place;

    const QAccessible::Role role = focused.role();
    const QString label = labelOf(focused);
    const QString name = focused.text(QAccessible::Name).trimmed();
    const QString labelOrName = label.isEmpty() ? name : label;
    const QString word = roleWord(role);
    // A plain container without a name, told as the focus: a screen reader takes it as where the
    // focus is and says nothing of it.
    if (role == QAccessible::Client && labelOrName.isEmpty()) {
        told.line = parts.join(u' ');
        told.parts = parts;
        return told;
    }
    QStringList line = parts;
    if (!labelOrName.isEmpty()) {
        parts << labelOrName;
        line << labelOrName;
    }
    if (!word.isEmpty())
        line << word;
    if (role == QAccessible::ComboBox) {
        const QString value = focused.text(QAccessible::Value).trimmed();
        if (!value.isEmpty() && value != labelOrName) {
            parts << value;
            line << value;
        }
    }
    const QString description = focused.text(QAccessible::Description).trimmed();
    if (!description.isEmpty() && description != name && description != label) {
        parts << description;
        line << description;
    }
    told.nameless = told.nameless || (labelOrName.isEmpty() && role != QAccessible::ComboBox);
    told.parts = parts;
    told.line = line.join(u' ');
    return told;
}
