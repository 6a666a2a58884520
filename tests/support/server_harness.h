#pragma once

#include "support/busy_machine.h"
#include "support/log_capture.h"
#include "support/sanitized_build.h"

#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/logout_progress_source.h"
#include "home/data/datasource/remote_api.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"
#include "support/fakes.h"
#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

// Progress rows and pending progress kept in memory, for the logout and the login.
class FakeProgressSource final : public LogoutProgressSource {
public:
    QList<UserProgressTableData> progressRowsToUpload(std::optional<qint64> learner) override;
    void markOnServer(const QList<UserProgressTableData>& taken) override;
    int deleteUploadedRows(const QList<UserProgressTableData>& uploaded) override;
    int setAsideAllProgress(std::optional<qint64> userId) override;
    QList<UserProgressTableData> pendingProgress(qint64 userId) override;
    void removeUploadedPending(qint64 userId, const QList<UserProgressTableData>& uploaded) override;

    QList<UserProgressTableData> rows;
    // Rows of `rows` that the server has taken.
    QList<UserProgressTableData> onServer;
    // Per learner; nobody's under no id.
    std::map<std::optional<qint64>, QList<UserProgressTableData>> pending;
    bool failReading = false;
    int deleteCalls = 0;
};

// One progress row; times in UTC.
UserProgressTableData progressRow(const QString& lessonId, const QString& subLessonId, const QString& language,
    const QString& status, qint64 lessonCompleted, std::optional<QDateTime> lastUpdateAtLocal, double speed,
    double accuracy);

// A platform of fakes, a loopback content server as the configured server (with a transfer time-out
// that holds on a busy machine), and the HTTP client with the server calls over them; the end of a session that the
// client reports goes to a session controller, as in the program.
class ServerHarness {
public:
    static constexpr bool sanitized = sanitizedBuild;
    // An answer that is slow only because every core is busy must not count as no answer: the
    // harness waits long, and a test of a server that never answers shortens the wait itself.
    static constexpr int transferTimeoutMs = 60000;
    static constexpr int shortTransferTimeoutMs = sanitized ? 2000 : 250;

    ServerHarness();
    ~ServerHarness();

    // Points the client at an address where nothing listens.
    void useRefusedServer();
    // The client gives up after shortTransferTimeoutMs without a byte: for a test of a server that
    // stops sending.
    void shortenTransferTimeout();
    // Makes the server answer nothing, and the client give up soon.
    void answerNothing();
    // Holds the window thread a moment after every answer is sent, so that the answer, and the
    // closing of a connection cut short, come while nobody reads: Qt then tends to end a cut
    // reply without an error.
    void keepWindowThreadBusyAfterAnswers();

    FakePlatform fake;
    LoopbackServer server;
    FakeProgressSource progress;
    DioHandler dio;
    RemoteApi api {dio, progress};
    // The database file in the fake platform's folder (opened at its first statement) and the use
    // cases over it and the calls above.
    HomeRemoteDatasource database;
    UseCases useCases {std::make_shared<HomeRepository>(database), ServerRepository(api)};
    SessionController session;
    QObject context; // owns the continuations of the test's calls
};

// Runs start, which hands its callback to an asynchronous call, and waits (with a local event loop)
// until the callback delivers its value. Gives nothing when no value came within timeoutMs.
template <typename T>
std::optional<T> awaitResult(const std::function<void(std::function<void(const T&)>)>& start, int timeoutMs = busyMachineLimitMs)
{
    std::optional<T> result;
    QEventLoop loop;
    start([&result, &loop](const T& value) {
        result = value;
        loop.quit();
    });
    if (!result) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

// Runs the event loop until condition holds; false when it did not within timeoutMs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = busyMachineLimitMs);

