/*
 * Shows the learner's notifications page by page and handles a tap on one. A notification without
 * a resource opens its text in an alert and is marked as read on OK; one with a resource opens the
 * request's details and is marked at once. A successful marking reloads the list.
 */
#include "home/presentation/logic/server_lists/notification_list_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/route_names.h"
#include "home/domain/usecase/use_cases.h"

NotificationListController::NotificationListController(const UseCases& useCases, QObject* parent)
    : QObject(parent)
    , useCases_(useCases)
    , list_(
          [this](const QString& page, const QObject* context, std::function<void(const APIResponse&)> done) {
              useCases_.fetchNotificationList.call(page, context, std::move(done));
          },
          [](const QJsonObject& data) {
              const auto model = NotificationListModel::fromJson(data);
              return PagedList<NotificationDetailsModel>::Page {model.notifications, model.totalCount};
          })
{
    list_.fetchComplaintStatusListFromServer();
}

void NotificationListController::onNotificationTapped(int index)
{
    Navigator& navigator = *Platform::current().navigator;
    // A second tap must not open something over what the first one opened. On an empty stack the
    // index is -1, for which value() returns a default string instead of reading out of range.
    if (alertOpen_ || navigator.hasDialog()
        || navigator.routeStack().value(navigator.routeStack().size() - 1) != RouteNames::notificationList)
        return;
    const auto& items = list_.state().items;
    if (!items || index < 0 || index >= items->size())
        return;
    // A copy, so the item does not depend on the list staying unchanged while the alert or the
    // next screen is opened.
    const NotificationDetailsModel item = items->at(index);
    const QString id = QString::number(item.id);
    if (item.resourceId == 0) {
        alertOpen_ = true;
        Platform::current().dialogs->showNotificationAlert(item.description, this, [this, id](bool okay) {
            alertOpen_ = false;
            if (okay)
                markNotificationAsRead(id);
        });
        return;
    }
    navigator.push(Routes::contactDolmetDetails(item.resourceId));
    markNotificationAsRead(id);
}

void NotificationListController::markNotificationAsRead(const QString& id)
{
    // One marking at a time: a call made meanwhile is logged and dropped, not queued.
    if (markingRead_) {
        Log::write(QStringLiteral("mark as read already busy"));
        return;
    }
    markingRead_ = true;
    useCases_.markNotificationRead.call(id, this, [this](const APIResponse& response) {
        markingRead_ = false;
        if (response.isSuccess())
            list_.refreshDataAfterPop();
    });
}

QString NotificationListController::createdOnText(const QDateTime& createdAt)
{
    // The day comes first here: 5 March 2024 gives "Created on : 5/3/2024".
    const QDate day = createdAt.date();
    return QStringLiteral("Created on : %1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}
