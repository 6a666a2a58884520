#include "home/presentation/view/common/current_row_on_focus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QPointer>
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
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == list_ && event->type() == QEvent::FocusIn)
            // The widget's own focus is told after its focus-in event: the row follows it.
            QTimer::singleShot(0, this, [this] { tellCurrentRow(); });
        return false;
    }

private:
    void tellCurrentRow()
    {
        if (!list_ || !list_->hasFocus() || !QAccessible::isActive())
            return;
        const QModelIndex current = list_->currentIndex();
        if (!current.isValid())
            return;
        QAccessibleEvent focus(list_.data(), QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }

    QPointer<QAbstractItemView> list_;
};

} // namespace

void tellCurrentRowOnFocus(QAbstractItemView& list)
{
    new CurrentRowOnFocus(list);
}
