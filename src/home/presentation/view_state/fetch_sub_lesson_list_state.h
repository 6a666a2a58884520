#pragma once

// The sub-lessons of a chosen lesson are being read (lesson lists); a second request while busy
// is refused.
struct FetchSubLessonListState {
    bool isBusy = false;

    bool operator==(const FetchSubLessonListState&) const = default;
};
