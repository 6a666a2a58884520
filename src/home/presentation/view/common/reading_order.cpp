/*
 * Walks a layout tree depth first, the two collect() overloads calling each other for widgets and
 * nested layouts. The order is that of the layout items, not of positions on the screen.
 */
#include "home/presentation/view/common/reading_order.h"

#include <QLayout>

namespace {

bool takesTabFocus(const QWidget& widget)
{
    // A widget with a focus proxy is no stop itself, but collect() still looks inside it.
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget.focusProxy();
}

void collect(const QLayout& layout, std::vector<QPointer<QWidget>>& order);

void collect(QWidget& widget, std::vector<QPointer<QWidget>>& order)
{
    if (takesTabFocus(widget)) {
        order.emplace_back(&widget);
        return;
    }
    if (const QLayout* layout = widget.layout()) {
        collect(*layout, order);
        return;
    }
    // Without a layout, children come in child-list order; child windows are left out.
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            collect(*child, order);
}

void collect(const QLayout& layout, std::vector<QPointer<QWidget>>& order)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (QWidget* widget = item->widget())
            collect(*widget, order);
        else if (const QLayout* inner = item->layout())
            collect(*inner, order);
    }
}

} // namespace

std::vector<QPointer<QWidget>> tabStopsInReadingOrder(const QLayout& layout)
{
    std::vector<QPointer<QWidget>> order;
    collect(layout, order);
    return order;
}

bool isTabStopNow(const QWidget& widget, const QWidget& within)
{
    // Visibility is judged only up to `within`, which may itself be hidden.
    return takesTabFocus(widget) && widget.isEnabled() && widget.isVisibleTo(&within);
}
