#include "home/presentation/view/common/current_row_on_focus.h"

#include "home/presentation/view/common/screen_reader_events.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace {

class CurrentRowOnFocus final : public QObject {
public:
    explicit CurrentRowOnFocus(QAbstractItemView& list)
        : QObject(&list)
        , list_(&list)
    {
        list.installEventFilter(this);
    }

protected:
    // Only the list is watched. It is not compared with list_: a list being destroyed loses its
    // focus in its QWidget destructor, where list_ would be cast to a view that no longer is one.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            // The widget's own focus is told after its focus-in event: the row follows it.
            QTimer::singleShot(0, this, [this] { tellCurrentRow(); });
        return false;
    }

private:
    // The item's place among the view's accessible children: its row in a list; in a table, its
    // cell, counted with the header cells the table reports.
    int childOf(const QModelIndex& index) const
    {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list_.data());
        QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
        if (!qobject_cast<const QTableView*>(list_.data()) || !table)
            return index.row();
        QAccessibleInterface* cell = table->cellAt(index.row(), index.column());
        return cell ? view->indexOfChild(cell) : index.row();
    }

    void tellCurrentRow()
    {
        if (!list_ || !list_->hasFocus() || !ScreenReaderEvents::listened())
            return;
        const QModelIndex current = list_->currentIndex();
        if (!current.isValid())
            return;
        QAccessibleEvent focus(list_.data(), QAccessible::Focus);
        focus.setChild(childOf(current));
        ScreenReaderEvents::tell(&focus);
    }

    QPointer<QAbstractItemView> list_;
};

} // namespace

void tellCurrentRowOnFocus(QAbstractItemView& list)
{
    new CurrentRowOnFocus(list);
}
