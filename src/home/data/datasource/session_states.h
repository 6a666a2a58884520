#pragma once

// Busy flags of the HTTP client's token refresh and server logout; a change replaces the record.

struct RefreshTokenState {
    bool isLoading = false;
    bool operator==(const RefreshTokenState&) const = default;
};

struct LogoutUserState {
    bool isLoading = false;
    bool operator==(const LogoutUserState&) const = default;
};
