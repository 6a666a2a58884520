#pragma once

// View states of the lesson lists, the help-keys screen, the sub-lesson start and the test summary,
// each replaced whole.

#include "core/database/tables/lesson_table.h"
#include "core/database/tables/other_master_key_strokes_table.h"
#include "home/presentation/view_state/fetch_data_from_server_state.h"

#include <QList>

#include <optional>

// The help-keys screen's fetch: initialised on the first fetch, loading while it runs, success and
// the rows when it succeeded.
struct KeyStrokesViewState {
    bool isInitialised = false;
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<QList<OtherMasterKeyStrokesTableData>> keyStrokes;
};

// The sub-lessons of a chosen lesson are being read.
struct FetchSubLessonListState {
    bool isLoading = false;
};

// The "in_progress" row of a starting sub-lesson is being stored.
struct SaveCurrentSublessonProgressState {
    bool isSaving = false;
};

// The configuration row is being read (test summary).
struct FetchConfigState {
    bool isLoading = false;
};
