#pragma once

#include "home/data/model/server_list_models.h"
#include "home/presentation/logic/server_lists/paged_list.h"

struct UseCases;

// The learner's notifications, ten a page. Opening one shows its text (or the contact request it
// is about) and marks it read, after which the list is loaded again from page 1.
class NotificationListController : public QObject {
    Q_OBJECT
public:
    NotificationListController(const UseCases& useCases, QObject* parent = nullptr);

    PagedList<NotificationDetailsModel>& list() { return list_; }
    bool isMarkingRead() const { return markingRead_; }

    // Ignored while a dialog or another screen is above the list.
    void onNotificationTapped(int index);
    void markNotificationAsRead(const QString& id);

    // "Created on : 5/3/2024", the day as the server wrote it (no change of time zone).
    static QString createdOnText(const QDateTime& createdAt);

private:
    const UseCases& useCases_;
    PagedList<NotificationDetailsModel> list_;
    bool markingRead_ = false;
    bool alertOpen_ = false;
};
