#pragma once

// The "in_progress" row of a starting sub-lesson is being stored (welcome screen).
struct SaveCurrentSublessonProgressState {
    bool isSaving = false;

    bool operator==(const SaveCurrentSublessonProgressState&) const = default;
};
