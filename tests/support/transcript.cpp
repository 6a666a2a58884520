/*
 * Empties the record by swapping it with a new list.
 */
#include "support/transcript.h"

QStringList Transcript::take()
{
    QStringList taken;
    taken.swap(lines_);
    return taken;
}
