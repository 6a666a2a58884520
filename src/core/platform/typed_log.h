#pragma once

#include <QString>

// The log lines that hold what the learner typed or pressed: an answer, a field's text, a key's
// code, what is read back from the field. A desktop session keeps the standard error in its
// journal, so a learner's run leaves them out; a run that writes what the learner hears as well
// (--log-utterances, the real-window tests, which read such lines) writes them to the log, whose
// utterances say the same keys anyway.
namespace TypedLog {

void write(const QString& line);
void setWritten(bool written);
bool written();

} // namespace TypedLog
