#pragma once

// View states of the account screens, each replaced whole. isStarted: a request has been sent at
// least once; isLoading: a request is under way (the busy flag that refuses a second one).

#include <QString>

struct LoginUserState {
    bool isStarted = false;
    bool isLoading = false;
    bool isSuccess = false; // once the session is stored
    bool operator==(const LoginUserState&) const = default;
};

struct SignupUserState {
    bool isStarted = false;
    bool isLoading = false;
    bool operator==(const SignupUserState&) const = default;
};

struct UserNameCheckState {
    bool isLoading = false;
    QString suggestions; // the server's suggested usernames, one per line
    bool operator==(const UserNameCheckState&) const = default;
};

struct ChangePasswordState {
    bool isStarted = false;
    bool isLoading = false;
    bool operator==(const ChangePasswordState&) const = default;
};

struct ForgotPasswordState {
    bool isLoading = false;
    bool operator==(const ForgotPasswordState&) const = default;
};

struct EditProfileState {
    bool isStarted = false;
    bool isLoading = false;
    bool isSuccess = false; // once the server accepted the update
    bool operator==(const EditProfileState&) const = default;
};

// The profile screen's first read of the stored user: nothing is shown while waiting, a progress
// indicator while loading, the form when both are clear.
struct FetchUserDetails {
    bool isWaiting = true;
    bool isLoading = false;
    bool operator==(const FetchUserDetails&) const = default;
};
