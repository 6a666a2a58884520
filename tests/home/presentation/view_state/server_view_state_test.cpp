/*
 * Pins the values that the view state records have when built with no arguments, so that a changed
 * default fails here before a screen opens in the wrong state.
 */
#include "home/presentation/view_state/account_view_state.h"
#include "home/presentation/view_state/fetch_data_from_server_state.h"
#include "home/presentation/view_state/key_strokes_view_state.h"
#include "home/presentation/view_state/record_list_view_state.h"
#include "home/presentation/view_state/session_view_state.h"

#include <gtest/gtest.h>

namespace {

// The records screens start from: nothing running, nothing loaded; the profile screen waits.
TEST(ServerViewStates, StartValues)
{
    EXPECT_FALSE(RefreshTokenState {}.isLoading);
    EXPECT_FALSE(LogoutUserState {}.isLoading);
    EXPECT_EQ(LoginUserState {}, (LoginUserState {false, false, false}));
    // A null and an empty QString compare equal, so this holds for either.
    EXPECT_EQ(UserNameCheckState {}.suggestions, QString());
    // The one record here that starts with a flag set; the others compared in this test start with
    // their flags false.
    EXPECT_EQ(FetchUserDetails {}, (FetchUserDetails {true, false}));

    const NotificationListState notifications;
    EXPECT_FALSE(notifications.isLoading || notifications.isSuccess);
    // An optional holding an empty list would fail this: the list must be absent, not merely
    // without items.
    EXPECT_FALSE(notifications.items.has_value());
    EXPECT_FALSE(ContactDolmetDetailsState {}.complaintDetails.has_value());
    EXPECT_FALSE(UserLessonProgressStatusListState {}.items.has_value());

    const FetchDataFromServerState content;
    EXPECT_FALSE(content.isStarted || content.isDataReady || content.hasZipFileError || content.isReadingOfflineFile);
    EXPECT_FALSE(content.lessonList.has_value());
    EXPECT_FALSE(KeyStrokesViewState {}.keyStrokes.has_value());
}

} // namespace
