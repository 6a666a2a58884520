#pragma once

// The configuration row is being read (test summary); a second request while busy is refused.
struct FetchConfigState {
    bool isBusy = false;

    bool operator==(const FetchConfigState&) const = default;
};
