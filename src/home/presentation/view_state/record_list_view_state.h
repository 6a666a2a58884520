#pragma once

// View states of the notification, contact-request and progress screens, each replaced whole.
// A list state: isLoading while a page fetch runs (the busy flag), isSuccess once the last fetch
// was answered, and the items gathered so far (none at the start).

#include "home/data/model/server_list_models.h"

#include <QList>

#include <optional>

struct NotificationListState {
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<QList<NotificationDetailsModel>> items;
};

struct MarkNotificationReadState {
    bool isLoading = false;
};

struct ContactDolmetStatusListState {
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<QList<ContactDolmetDetailsModel>> items;
};

// A new contact request: isInitialised once a send has started.
struct ContactDolmetState {
    bool isInitialised = false;
    bool isLoading = false;
};

struct ContactDolmetDetailsState {
    bool isInitialised = false;
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<ContactDolmetDetailsModel> complaintDetails;
};

struct ContactDolmetCancelState {
    bool isLoading = false;
};

// The test summary also uses its busy flag while a certificate is fetched.
struct UserLessonProgressStatusListState {
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<QList<UserProgressModel>> items;
};

// The attempts of one progress record.
struct UserLessonProgressDetailsState {
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<QList<UserProgressModel>> items;
};
