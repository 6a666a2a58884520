#pragma once

#include "home/data/datasource/api_response.h"
#include "home/data/datasource/session_states.h"
#include "home/domain/usecase/server_usecases.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class RemoteApi;

// One request as the calls describe it; the client adds the credentials.
struct ApiRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // Set on the repeat after a token refresh: a repeat is never refreshed again.
    bool isRepeat = false;
    // A call of the server logout. Its 410 only fails it: the logout that a 410 starts is the one
    // running. Its 401 is not answered with a refresh either: the session has been forgotten, and a
    // renewed token would be stored as a session's again.
    bool ofLogout = false;
    // The token it carries instead of the stored one (the logout's, taken as the session was
    // forgotten).
    std::optional<QString> bearer = std::nullopt;
    // When it is given up on, whatever the transfer time-out says: one wait bounds several calls.
    QDeadlineTimer deadline {QDeadlineTimer::Forever};
};

using HttpCompletion = std::function<void(const HttpOutcome&)>;

// The program's HTTP client around the one QNetworkAccessManager of the platform, with its
// interceptor:
// - request side: a request to the configured server (same scheme, host and port) carries
//   `Api-Key` and `Authorization: Bearer <access token>` ("Bearer null" without a token); any
//   other address gets neither, and only https or http to this computer is sent at all;
// - redirects: a request with credentials follows one only within its origin; any other request
//   only to https or http to this computer;
// - error side, for the configured server only: 401 renews the token once (single flight) and
//   repeats the request with the new token; 410 logs out on the server (or waits for the
//   logout that runs) and then reports sessionEnded() before the caller gets its failure. The
//   client knows no screen: the application turns sessionEnded() into the local logout and the
//   login screen.
// Replies are handled by continuations owned by this object; each caller's continuation is
// dropped when the caller's context object is destroyed.
class DioHandler final : public QObject {
    Q_OBJECT
public:
    DioHandler();
    ~DioHandler() override;

    // Builds the use cases of the token refresh and the server logout over the repository of the
    // server calls. Once, before the first call.
    void initialize(const ServerRepository& repository);

    // Sends the request; completion runs once with its outcome unless context (when given) has
    // been destroyed by then.
    void send(ApiRequest request, const QObject* context, HttpCompletion completion);
    // A GET of an address that the server handed out (the media archive, the certificate).
    void fetch(const QUrl& url, const QObject* context, HttpCompletion completion);

    // Renews the access token; false when a refresh is already running or the refresh failed.
    void refreshToken(const QString& notificationToken, std::function<void(bool stored)> done);
    // Logs out on the server unless a logout is already running; done runs once the logout, this
    // one or the running one, is over.
    void logoutFromServer(std::function<void()> done);

    const RefreshTokenState& refreshTokenState() const { return refreshTokenState_; }
    const LogoutUserState& logoutUserState() const { return logoutUserState_; }

signals:
    // The server has ended the session (410) and the server logout has run. Emitted once per such
    // answer, before its caller gets the failure.
    void sessionEnded();

private:
    void transmit(ApiRequest request, HttpCompletion completion);
    void onError(ApiRequest request, const HttpOutcome& outcome, HttpCompletion completion);

    std::optional<RefreshTokenUsecase> refreshTokenUsecase_;
    std::optional<LogoutUserUsecase> logoutUserUsecase_;
    RefreshTokenState refreshTokenState_;
    LogoutUserState logoutUserState_;
    std::vector<std::function<void()>> logoutWaiters_;
};
