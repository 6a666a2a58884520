#pragma once

#include "core/database/tables/other_master_key_strokes_table.h"

#include <QList>

// What the help-keys screen shows; replaced whole on every change.
struct KeyStrokesViewState {
    bool isInitialised = false;
    bool isLoading = false;
    bool isSuccess = false;
    // The rows in the order the database gave them.
    QList<OtherMasterKeyStrokesTableData> keyStrokes;
};
