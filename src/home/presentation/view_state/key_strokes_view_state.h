#pragma once

#include "core/database/tables/other_master_key_strokes_table.h"

#include <QList>

#include <optional>

// The help-keys screen's read of the key strokes. A controller publishes a new value whole.
struct KeyStrokesViewState {
    bool isInitialised = false; // set by the first read
    bool isLoading = false; // a read is running
    bool isSuccess = false; // the last read succeeded; keyStrokes holds its rows
    // The rows as the read gave them; none before a successful read.
    std::optional<QList<OtherMasterKeyStrokesTableData>> keyStrokes;

    bool operator==(const KeyStrokesViewState&) const = default;
};
