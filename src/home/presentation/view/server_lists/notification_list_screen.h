#pragma once

#include "home/presentation/logic/server_lists/notification_list_controller.h"
#include "home/presentation/view/server_lists/server_list_page.h"

#include <memory>

class PagedRowList;
class QListWidget;

// "Notifications list screen": one row per notification (its title, its text and the day it was
// made); Enter opens it. While more pages exist the list ends with a loading row.
class NotificationListScreen final : public ServerListPage {
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral("Notification list is empty");

    explicit NotificationListScreen(const UseCases& useCases, QWidget* parent = nullptr);
    ~NotificationListScreen() override;

    NotificationListController& controller() const { return *controller_; }
    QListWidget& rows() const;

private:
    void fillRows();

    std::unique_ptr<NotificationListController> controller_;
    PagedRowList* rows_ = nullptr;
};
