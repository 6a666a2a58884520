#pragma once

// Where a progress row went when it was saved.
enum class ProgressSaving {
    // The local table holds it.
    inTable,
    // The table could not take it (a file that takes no writes, a full disk): it is kept in the
    // learner's pending progress, which their next login uploads.
    inPendingFile,
    // Neither could be written: it is held for this run only (the logout uploads it); best sent to
    // the server at once.
    inMemoryOnly,
    // Not a progress row (a key value missing): logged, kept nowhere.
    rejected,
};
