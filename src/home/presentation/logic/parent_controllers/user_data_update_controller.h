#pragma once

#include "core/database/tables/all_tables.h"
#include "home/domain/usecase/fetch_user_by_id_from_local_use_case.h"

#include <QObject>

#include <optional>

// The signed-in learner's local user row, for the whole run. Screens that show the learner listen to
// `changed` and reload what they show.
class UserDataUpdateController final : public QObject {
    Q_OBJECT
public:
    explicit UserDataUpdateController(FetchUserByIdFromLocalUseCase fetchUser, QObject* parent = nullptr);

    // Reads the row of the current user when a session is live; always notifies.
    void fetchUserData();
    const std::optional<UserTableData>& currentUser() const { return currentUser_; }

    // The one holder of the run, when the application has made it.
    static UserDataUpdateController* shared();
    static void setShared(UserDataUpdateController* controller);

signals:
    void changed();

private:
    FetchUserByIdFromLocalUseCase fetchUser_;
    std::optional<UserTableData> currentUser_;
};
