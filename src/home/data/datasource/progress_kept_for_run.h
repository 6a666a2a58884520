#pragma once

#include <functional>

// Progress rows of a learner whose session ended while neither the server nor any file took them:
// they live in this run's memory only (a login of that learner in this run still sends them) and
// go when the program ends. Whoever listens tells the learner how many, before that.
namespace progress_kept_for_run {

using Listener = std::function<void(int rows)>;

// Called on the thread that set the rows aside.
void report(int rows);
// Installs the listener and gives the previous one; an empty one removes it.
Listener setListener(Listener listener);

} // namespace progress_kept_for_run
