#pragma once

// What the tests and file_write_kill_helper (a program of its own, so that it can be killed) agree on.
//
//   korumbela_file_write_kill_helper <folder> <program file>
//
// puts the old content of the program file (program_files::all(), by name) in place in the
// folder, then writes its new content as the program does, and is killed (SIGKILL) once the new
// copy is whole beside the file, before the rename that would give it the file's name: nothing is
// cleaned up, as when the program is killed or the power fails. Before it dies it writes
// kKilled to its standard error. It ends with 3 when no write reached its rename.

namespace file_write_kill {

inline constexpr const char* kKilled = "killed before the rename";

} // namespace file_write_kill
