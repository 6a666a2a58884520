#include "home/presentation/view/server_lists/notification_list_screen.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

NotificationListScreen::NotificationListScreen(const UseCases& useCases, QWidget* parent)
    : ServerListPage(QStringLiteral("Notifications list screen"), emptyText, parent)
    , controller_(std::make_unique<NotificationListController>(useCases))
{
    rows_ = new QListWidget(content());
    rows_->setObjectName(QStringLiteral("notifications"));
    rows_->setWordWrap(true);
    rows_->installEventFilter(this);
    contentLayout()->addWidget(rows_, 1);
    connect(rows_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && rows_->item(row)->data(Qt::UserRole).toBool())
            controller_->list().loadNextPage();
    });
    connect(rows_->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &NotificationListScreen::askForTheNextPageIfTheLoadingRowIsInView);

    auto follow = [this] {
        const auto& state = controller_->list().state();
        if (!state.isLoading)
            fillRows();
        showState(state.isLoading, state.isSuccess, state.items.has_value());
        if (!state.isLoading && state.items && !rows_->hasFocus())
            rows_->setFocus();
    };
    connect(&controller_->list(), &PagedListNotifier::stateChanged, this, follow);
    follow();
}

NotificationListScreen::~NotificationListScreen() = default;

void NotificationListScreen::fillRows()
{
    const auto& items = controller_->list().state().items;
    const int current = rows_->currentRow();
    const QSignalBlocker blocker(rows_);
    rows_->clear();
    if (!items)
        return;
    for (const NotificationDetailsModel& item : *items) {
        auto* row = new QListWidgetItem(item.title + u'\n' + item.description + QStringLiteral("    ")
                + NotificationListController::createdOnText(item.createdAt),
            rows_);
        row->setData(Qt::AccessibleTextRole, row->text());
    }
    if (controller_->list().currentPage() != controller_->list().totalPages()) {
        auto* loading = new QListWidgetItem(QStringLiteral("Loading"), rows_);
        loading->setData(Qt::UserRole, true);
        loading->setTextAlignment(Qt::AlignCenter);
    }
    rows_->setCurrentRow(qBound(0, current, rows_->count() - 1));
    // Once laid out: a short list shows its loading row at once.
    QTimer::singleShot(0, this, &NotificationListScreen::askForTheNextPageIfTheLoadingRowIsInView);
}

void NotificationListScreen::askForTheNextPageIfTheLoadingRowIsInView()
{
    const int last = rows_->count() - 1;
    if (last < 0 || !rows_->item(last)->data(Qt::UserRole).toBool())
        return;
    if (rows_->viewport()->rect().intersects(rows_->visualItemRect(rows_->item(last))))
        controller_->list().loadNextPage();
}

void NotificationListScreen::showEvent(QShowEvent* event)
{
    ServerListPage::showEvent(event);
    QTimer::singleShot(0, this, &NotificationListScreen::askForTheNextPageIfTheLoadingRowIsInView);
}

bool NotificationListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rows_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
            const int row = rows_->currentRow();
            if (row >= 0 && !rows_->item(row)->data(Qt::UserRole).toBool())
                controller_->onNotificationTapped(row);
            return true;
        }
    }
    return ServerListPage::eventFilter(watched, event);
}
