/*
 * Logs the row count and passes it to one process-wide listener, which is copied and swapped under
 * a shared mutex.
 */
#include "home/data/datasource/progress_kept_for_run.h"

#include "core/platform/log.h"

#include <QMutex>
#include <QString>

#include <utility>

namespace progress_kept_for_run {

namespace {

QMutex& guard()
{
    static QMutex mutex;
    return mutex;
}

Listener& listener()
{
    static Listener installed;
    return installed;
}

} // namespace

void report(int rows)
{
    Log::write(QStringLiteral("%1 progress rows of the learner who logged out are kept only while the program runs").arg(rows));
    // The copy is called after the lock is released, so a listener may itself call setListener
    // without a deadlock.
    Listener tell;
    {
        const QMutexLocker lock(&guard());
        tell = listener();
    }
    if (tell)
        tell(rows);
}

Listener setListener(Listener next)
{
    const QMutexLocker lock(&guard());
    return std::exchange(listener(), std::move(next));
}

} // namespace progress_kept_for_run
