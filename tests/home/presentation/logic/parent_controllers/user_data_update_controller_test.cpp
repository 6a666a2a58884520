/*
 * Checks that two fetches in a row each emit the change signal, even when there is no session to
 * load a user from, and that the controller then reports no current user.
 */
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"

#include "home/data/repo/home_repository.h"
#include "support/seeded_course.h"

#include <QSignalSpy>

namespace {

using UserDataUpdateControllerTest = SeededCourseTest;

TEST_F(UserDataUpdateControllerTest, NotifiesOnEveryFetchAndHasNoUserWithoutASession)
{
    UserDataUpdateController holder {FetchUserByIdFromLocalUseCase(HomeRepository(db()))};
    QSignalSpy spy(&holder, &UserDataUpdateController::changed);
    holder.fetchUserData();
    holder.fetchUserData();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(holder.currentUser().has_value());
}

} // namespace
