#pragma once

#include <QList>
#include <QString>

// The processes a test caused, told apart from every other by a scratch folder of the test's own:
// each names it in its environment or its command line (a daemon started there, and what that
// daemon started, such as speech-dispatcher's modules, which leave their parent and outlive it).
namespace scratch_processes {

// The live processes other than this one that name folder.
QList<qint64> referringTo(const QString& folder);

// Ends them: SIGTERM, then SIGKILL for those still there after graceMs. Returns the ones that
// remain (none, unless one cannot be ended).
QList<qint64> endAllReferringTo(const QString& folder, int graceMs = 3000);

// "pid name" of each, for a message.
QString describe(const QList<qint64>& pids);

} // namespace scratch_processes
