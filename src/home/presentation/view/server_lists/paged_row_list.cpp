/*
 * Keeps a list that grows by pages and asks for the next page through a callback. Reaching the
 * loading row with the selection, scrolling it into view, refilling the list or showing it can
 * each trigger the request. The owner answers by calling fill() again with all items so far.
 */
#include "home/presentation/view/server_lists/paged_row_list.h"

#include "home/presentation/view/common/current_row_on_focus.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// Marks the loading row. Item rows leave this role unset, which reads as false, so a row builder
// must not use it for its own data.
constexpr int loadingRole = Qt::UserRole + 1;

} // namespace

// The callback must not be empty and must bear repeated calls, as several triggers can fire for
// the same loading row.
PagedRowList::PagedRowList(std::function<void()> loadNextPage, QWidget* parent)
    : QListWidget(parent)
    , loadNextPage_(std::move(loadNextPage))
{
    setWordWrap(true);
    tellCurrentRowOnFocus(*this);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (isLoadingRow(row))
            loadNextPage_();
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int clicked = row(item);
        if (!isLoadingRow(clicked))
            emit rowActivated(clicked);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PagedRowList::askForTheNextPageIfTheLoadingRowIsInView);
}

bool PagedRowList::isLoadingRow(int row) const
{
    return row >= 0 && row < count() && item(row)->data(loadingRole).toBool();
}

void PagedRowList::fill(int itemCount, const std::function<void(QListWidgetItem& row, int index)>& makeRow, bool withLoadingRow)
{
    // Read before clear(), which loses it.
    const int current = currentRow();
    // Without this, setting the current row below could land on the loading row and request a page
    // in the middle of the refill.
    const QSignalBlocker blocker(this);
    clear();
    for (int i = 0; i < itemCount; ++i)
        makeRow(*new QListWidgetItem(this), i);
    if (itemCount > 0 && withLoadingRow) {
        auto* loading = new QListWidgetItem(QStringLiteral("Loading"), this);
        loading->setData(loadingRole, true);
        loading->setTextAlignment(Qt::AlignCenter);
    }
    // With 20 items and the selection on the loading row, the index is 20; after a refill with 40
    // items it is the first new one. No selection, -1, becomes row 0.
    setCurrentRow(qBound(0, current, count() - 1));
    // Once laid out: a short list shows its loading row at once.
    QTimer::singleShot(0, this, &PagedRowList::askForTheNextPageIfTheLoadingRowIsInView);
}

void PagedRowList::askForTheNextPageIfTheLoadingRowIsInView()
{
    // An empty list gives -1, which isLoadingRow() rejects. A hidden list asks for nothing;
    // showEvent() tries again.
    const int last = count() - 1;
    if (!isLoadingRow(last) || !isVisible())
        return;
    if (viewport()->rect().intersects(visualItemRect(item(last))))
        loadNextPage_();
}

void PagedRowList::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    QTimer::singleShot(0, this, &PagedRowList::askForTheNextPageIfTheLoadingRowIsInView);
}

void PagedRowList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Taken even on the loading row, where nothing is activated, so the base class never
        // handles these keys.
        event->accept();
        const int row = currentRow();
        if (row >= 0 && !isLoadingRow(row))
            emit rowActivated(row);
        return;
    }
    QListWidget::keyPressEvent(event);
}
