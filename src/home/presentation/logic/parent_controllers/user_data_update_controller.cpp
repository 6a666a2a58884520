/*
 * Looks up the stored learner id while a session is live and keeps the row that the use case
 * returns for it, so that screens read one shared copy.
 */
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"

#include "core/platform/log.h"
#include "home/data/datasource/local_sf_storage.h"

#include <QPointer>

namespace {
// A QPointer turns null when the controller is destroyed, so shared() then returns nullptr.
QPointer<UserDataUpdateController> sharedHolder;
}

UserDataUpdateController::UserDataUpdateController(FetchUserByIdFromLocalUseCase fetchUser, QObject* parent)
    : QObject(parent)
    , fetchUser_(std::move(fetchUser))
{
    fetchUserData();
}

void UserDataUpdateController::fetchUserData()
{
    try {
        const LocalSfStorage storage;
        if (storage.isUserSessionLive()) {
            if (const auto id = storage.fetchCurrentActiveUserId())
                currentUser_ = fetchUser_.call(*id);
        }
    } catch (const std::exception& e) {
        Log::write(QStringLiteral("Exception occur in fetchUserData ") + QString::fromUtf8(e.what()));
    }
    // Also reached without a session or after a caught exception; currentUser_ then stays as it
    // was.
    emit changed();
}

UserDataUpdateController* UserDataUpdateController::shared()
{
    return sharedHolder.data();
}

void UserDataUpdateController::setShared(UserDataUpdateController* controller)
{
    sharedHolder = controller;
}
