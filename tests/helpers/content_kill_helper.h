#pragma once

// What the tests and content_kill_helper (a program of its own, so that it can be killed) agree on.
//
//   korumbela_content_kill_helper <data folder> <picked archive> <moment> [count]
//
// imports the picked archive into the data folder as the lesson list's import does, and kills
// itself with SIGKILL at the moment named (nothing is cleaned up, as when the program is killed or
// the power fails). Before it dies it writes "killed at <moment>" to its standard error. Without
// being killed it ends with 0 when the import succeeded and 1 when it failed.

#include <QtGlobal>

namespace content_kill {

// The course language imported, and the key its archive is scrambled with.
inline constexpr const char* kCourseLanguage = "MR";
inline constexpr quint8 kArchiveKey = 0x3C;

// After the count-th file of the archive was unpacked into the staging folder.
inline constexpr const char* kUnpacked = "unpacked";
// After the count-th staged recording was moved into the content folder.
inline constexpr const char* kMovedIn = "moved-in";
// Once the new rows are written, before they are committed.
inline constexpr const char* kBeforeCommit = "before-commit";
// Once the new rows are committed, before the recordings they replaced are dropped.
inline constexpr const char* kAfterCommit = "after-commit";
// Imports nothing: starts the program over on the folder (the archive is not read) and dies after
// the count-th recording that an unfinished move had set aside was put back.
inline constexpr const char* kPutBack = "put-back";
// Not killed: the import runs to its end.
inline constexpr const char* kNever = "never";

inline constexpr const char* kKilledAt = "killed at ";

} // namespace content_kill
