/*
 * Shows the notifications as plain text rows and passes an activated row to the controller. Each
 * state that is not loading rebuilds the rows, then the base page picks what to show, and the list
 * takes the focus if it has items. Further pages are requested by the row list through its
 * callback and arrive as new state changes.
 */
#include "home/presentation/view/server_lists/notification_list_screen.h"

#include "home/presentation/view/server_lists/paged_row_list.h"

#include <QVBoxLayout>

NotificationListScreen::NotificationListScreen(const UseCases& useCases, QWidget* parent)
    : ServerListPage(QStringLiteral("Notifications list screen"), emptyText, ScreenPart::notifications, parent)
    , controller_(std::make_unique<NotificationListController>(useCases))
{
    rows_ = new PagedRowList([this] { controller_->list().loadNextPage(); }, content());
    rows_->setObjectName(QStringLiteral("notifications"));
    rows_->setAccessibleName(title());
    contentLayout()->addWidget(rows_, 1);
    connect(rows_, &PagedRowList::rowActivated, this, [this](int row) { controller_->onNotificationTapped(row); });

    auto follow = [this] {
        const auto& state = controller_->list().state();
        if (!state.isLoading)
            fillRows();
        showState(state.isLoading, state.isSuccess, state.items.has_value());
        // Comes after showState(), which may have just brought the list's page to the front. A
        // list that already has the focus is left alone when a page is added.
        if (!state.isLoading && state.items && !rows_->hasFocus())
            rows_->setFocus();
    };
    connect(&controller_->list(), &PagedListNotifier::stateChanged, this, follow);
    follow();
}

NotificationListScreen::~NotificationListScreen() = default;

QListWidget& NotificationListScreen::rows() const
{
    return *rows_;
}

// Rebuilds all rows, not just the new ones. The loading row is requested while the current page
// differs from the last one; fill() drops it when there are no items.
void NotificationListScreen::fillRows()
{
    const auto& list = controller_->list();
    const QList<NotificationDetailsModel> items = list.state().items.value_or(QList<NotificationDetailsModel> {});
    rows_->fill(
        int(items.size()),
        [&items](QListWidgetItem& row, int index) {
            const NotificationDetailsModel& item = items.at(index);
            const QString createdOn = NotificationListController::createdOnText(item.createdAt);
            // The delegate draws this text itself, so no widget per row is needed: the title is on
            // the first line, the description and the date on the second.
            row.setText(item.title + u'\n' + item.description + QStringLiteral("    ") + createdOn);
            // Read as one line: a screen reader says a row's name up to its first line break.
            row.setData(Qt::AccessibleTextRole,
                (item.title + QStringLiteral(", ") + item.description + QStringLiteral(", ") + createdOn).simplified());
        },
        list.currentPage() != list.totalPages());
}
