/*
 * Keeps progress rows in memory for the logout and the login, and joins fakes, a loopback server
 * and the HTTP client into one environment for a test. Taking a row and deleting it are separate
 * steps: markOnServer hides a row from later uploads, but it stays in the table until
 * deleteUploadedRows or setAsideAllProgress removes it. The harness starts its server before it
 * publishes the address through a static override, and its destructor withdraws that override
 * again.
 */
#include "support/server_harness.h"

#include "core/platform/log.h"
#include "core/util/server_settings.h"
#include "home/data/repo/server_repository.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

QList<UserProgressTableData> FakeProgressSource::progressRowsToUpload(std::optional<qint64>)
{
    if (failReading)
        throw std::runtime_error("the progress table could not be read");
    // Each row on the server cancels one equal row, not all of them: with A, A, B in the table and
    // A on the server, A and B are left.
    QList<UserProgressTableData> unsent = rows;
    for (const UserProgressTableData& row : onServer)
        unsent.removeOne(row);
    return unsent;
}

void FakeProgressSource::markOnServer(const QList<UserProgressTableData>& taken)
{
    // A row that is not in the table, or is marked already, is passed over, so the same report
    // given twice changes nothing.
    for (const UserProgressTableData& row : taken)
        if (rows.contains(row) && !onServer.contains(row))
            onServer.append(row);
}

int FakeProgressSource::deleteUploadedRows(const QList<UserProgressTableData>& uploaded)
{
    ++deleteCalls;
    int deleted = 0;
    for (const UserProgressTableData& row : uploaded)
        deleted += rows.removeOne(row) ? 1 : 0;
    return deleted;
}

int FakeProgressSource::setAsideAllProgress(std::optional<qint64> userId)
{
    // Read before anything is cleared: when failReading makes this throw, rows, onServer and
    // pending are still as they were.
    const QList<UserProgressTableData> unsent = progressRowsToUpload(userId);
    // Without this check, operator[] would create an empty entry for a learner who has nothing
    // unsent.
    if (!unsent.isEmpty())
        pending[userId] += unsent;
    rows.clear();
    onServer.clear();
    return int(unsent.size());
}

QList<UserProgressTableData> FakeProgressSource::pendingProgress(qint64 userId)
{
    const auto found = pending.find(userId);
    return found == pending.end() ? QList<UserProgressTableData>() : found->second;
}

void FakeProgressSource::removeUploadedPending(qint64 userId, const QList<UserProgressTableData>& uploaded)
{
    auto found = pending.find(userId);
    if (found == pending.end())
        return;
    for (const UserProgressTableData& row : uploaded)
        found->second.removeOne(row);
    // A learner whose rows have all been uploaded disappears from the map instead of staying with
    // an empty list.
    if (found->second.isEmpty())
        pending.erase(found);
}

UserProgressTableData progressRow(const QString& lessonId, const QString& subLessonId, const QString& language,
    const QString& status, qint64 lessonCompleted, std::optional<QDateTime> lastUpdateAtLocal, double speed,
    double accuracy)
{
    UserProgressTableData row;
    row.lesson_id = lessonId;
    row.lesson_name = QStringLiteral("Lesson ") + lessonId;
    row.language = language;
    row.status = status;
    row.sublesson_id = subLessonId;
    row.lesson_completed = lessonCompleted;
    row.last_update_at_server = lastUpdateAtLocal;
    row.last_update_at_local = lastUpdateAtLocal;
    row.speed = speed;
    row.accuracy = accuracy;
    row.score = 55.0;
    return row;
}

ServerHarness::ServerHarness()
{
    server.start();
    ServerSettings::setBaseUrlOverride(server.url());
    fake.preferences.setInt(ServerSettings::transferTimeoutKey, transferTimeoutMs);
    dio.initialize(ServerRepository(api));
    session.watch(dio);
}

void ServerHarness::shortenTransferTimeout()
{
    fake.preferences.setInt(ServerSettings::transferTimeoutKey, shortTransferTimeoutMs);
}

void ServerHarness::answerNothing()
{
    shortenTransferTimeout();
    server.setFallback([](const auto&) { return LoopbackServer::Answer::hanging(); });
}

void ServerHarness::keepWindowThreadBusyAfterAnswers()
{
    // The pause begins about 20 ms after the observer is called and blocks the thread of context
    // for 200 ms. With context as the receiver, a timer still waiting when the harness goes away
    // never fires.
    server.setObserver([this](const auto&, int) {
        // After the answer's first bytes and the closing are on their way.
        QTimer::singleShot(20, &context, [] { QThread::msleep(200); });
    });
}

ServerHarness::~ServerHarness()
{
    ServerSettings::setBaseUrlOverride(std::nullopt);
}

void ServerHarness::useRefusedServer()
{
    ServerSettings::setBaseUrlOverride(LoopbackServer::refusedUrl());
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is asked before the first pass, so one that already holds gives true even with
    // a time-out of 0.
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, because the last events may have fulfilled it just as the deadline passed.
    return condition();
}

