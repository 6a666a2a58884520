#include "home/data/datasource/dio_handler.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/future_continuation.h"
#include "core/util/guarded_callback.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/reply_body.h"

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace {

// An error of the transfer itself (the connection, a time-out, a cancel, a proxy, the protocol), as
// opposed to one that Qt derives from the answer's status: a reply that ends with one is cut short,
// whatever status its head carried.
bool isTransferError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// The status of a reply that came whole; nothing for a transfer that failed.
std::optional<int> statusOfWhole(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() <= 0 || isTransferError(reply.error()))
        return std::nullopt;
    return status.toInt();
}

HttpOutcome answered(int status, QByteArray body)
{
    if (status >= 200 && status <= 299)
        return HttpOutcome::replied(status, std::move(body));
    return HttpOutcome::failed(HttpFailureKind::ClientError, HttpReply {status, std::move(body)});
}

HttpOutcome refused(const QString& why)
{
    Log::write(QStringLiteral("Answer refused: ") + why);
    return HttpOutcome::failed(HttpFailureKind::Format);
}

HttpOutcome transferFailure(const QNetworkReply& reply)
{
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError: {
        HttpOutcome outcome = HttpOutcome::failed(HttpFailureKind::ConnectionError);
        outcome.networkUnreachable = true;
        return outcome;
    }
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpOutcome::failed(HttpFailureKind::ConnectionError);
    case QNetworkReply::RemoteHostClosedError:
        return HttpOutcome::failed(HttpFailureKind::Socket);
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return HttpOutcome::failed(HttpFailureKind::HttpProtocol);
    default:
        // Cancelled or timed out, a certificate refused, a redirect refused, and the rest.
        return HttpOutcome::failed(HttpFailureKind::ClientError);
    }
}

int statusOf(const HttpOutcome& outcome)
{
    return outcome.failure == HttpFailureKind::ClientError && outcome.reply ? outcome.reply->status : 0;
}

std::optional<QString> textOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    if (value.metaType() == QMetaType::fromType<QJsonValue>()) {
        const QJsonValue json = value.value<QJsonValue>();
        if (json.isString())
            return json.toString();
    }
    return std::nullopt;
}

} // namespace

DioHandler::DioHandler() = default;
DioHandler::~DioHandler() = default;

void DioHandler::initialize(const ServerRepository& repository)
{
    Q_ASSERT_X(!refreshTokenUsecase_, "DioHandler::initialize", "the HTTP client is initialised once");
    refreshTokenUsecase_.emplace(repository);
    logoutUserUsecase_.emplace(repository);
}

void DioHandler::send(ApiRequest request, const QObject* context, HttpCompletion completion)
{
    transmit(std::move(request), guarded(context, std::move(completion)));
}

void DioHandler::fetch(const QUrl& url, const QObject* context, HttpCompletion completion)
{
    send(ApiRequest {"GET", url, {}, std::nullopt, false}, context, std::move(completion));
}

void DioHandler::transmit(ApiRequest request, HttpCompletion completion)
{
    if (!ServerSettings::isAcceptedAddress(request.url)) {
        Log::write(QStringLiteral("Request refused: the address is neither https nor on this computer"));
        QMetaObject::invokeMethod(
            this, [completion] { completion(HttpOutcome::failed(HttpFailureKind::ClientError)); }, Qt::QueuedConnection);
        return;
    }

    const qint64 remainingMs = request.deadline.remainingTime();
    // The timers that end a call at the deadline may fire a little early (a coarse timer, up to
    // 5 % of its interval): what is left then is too short for an answer, and the next call is given
    // up too. A first call, with nearly the whole wait ahead of it, always goes.
    const qint64 shortestWaitMs = std::max<qint64>(20, ServerSettings::transferTimeoutMs() / 20);
    if (remainingMs == 0 || (remainingMs > 0 && remainingMs < shortestWaitMs)) {
        Log::write(QStringLiteral("Request given up: its wait for the server is over"));
        QMetaObject::invokeMethod(
            this, [completion] { completion(HttpOutcome::failed(HttpFailureKind::ClientError)); }, Qt::QueuedConnection);
        return;
    }

    const bool toServer = ServerSettings::isServerAddress(request.url);
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (toServer) {
        networkRequest.setRawHeader("Api-Key", ServerSettings::apiKey().toUtf8());
        const QString token = request.bearer ? *request.bearer
                                             : LocalSfStorage().getAccessToken().value_or(QStringLiteral("null"));
        networkRequest.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // The credentials must not follow a redirect to another origin.
        networkRequest.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    } else {
        // Without credentials a redirect may lead anywhere we send anything to, and nowhere else.
        networkRequest.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    const bool bounded = remainingMs > 0;
    networkRequest.setTransferTimeout(
        bounded ? int(std::min<qint64>(remainingMs, ServerSettings::transferTimeoutMs())) : ServerSettings::transferTimeoutMs());

    QNetworkAccessManager& http = *Platform::current().http;
    QNetworkReply* reply = request.body ? http.sendCustomRequest(networkRequest, request.method, *request.body)
                                        : http.sendCustomRequest(networkRequest, request.method);
    // The transfer time-out counts from the last byte; the deadline from the first wait.
    if (bounded)
        QTimer::singleShot(std::chrono::milliseconds(remainingMs), Qt::PreciseTimer, reply, [reply] {
            if (reply->isRunning())
                reply->abort();
        });
    if (!toServer) {
        connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
            if (ServerSettings::isAcceptedAddress(target))
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
    }
    // Read as it arrives: left in the reply, the body would pile up in Qt's buffer and be copied
    // whole, in one go, when it ends.
    reply->setReadBufferSize(ReplyBody::kReadBufferBytes);
    auto body = std::make_shared<ReplyBody>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        if (!body->readFrom(*reply))
            reply->abort();
    });
    auto deliver = [this, toServer, request = std::move(request), completion = std::move(completion)](
                       const HttpOutcome& outcome) mutable {
        if (outcome.isReply() || !toServer)
            completion(outcome);
        else
            onError(std::move(request), outcome, std::move(completion));
    };
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, deliver = std::move(deliver)]() mutable {
        reply->deleteLater();
        body->readFrom(*reply);
        const std::optional<int> status = statusOfWhole(*reply);
        if (!body->refusal().isEmpty())
            return deliver(refused(body->refusal()));
        if (!status)
            return deliver(transferFailure(*reply));
        if (endedBeforeAnnouncedLength(*reply, body->size())) {
            Log::write(QStringLiteral("Answer cut: the connection closed before all of it came"));
            return deliver(HttpOutcome::failed(HttpFailureKind::Socket));
        }
        if (!body->isInFile())
            return deliver(answered(*status, body->take()));
        whenDone(ReplyBody::load(body), this, [status = *status, deliver = std::move(deliver)](std::optional<QByteArray> bytes) mutable {
            deliver(bytes ? answered(status, std::move(*bytes)) : refused(QStringLiteral("its file cannot be read back")));
        });
    });
}

void DioHandler::onError(ApiRequest request, const HttpOutcome& outcome, HttpCompletion completion)
{
    const int status = statusOf(outcome);
    if (status == 401 && !request.isRepeat && !request.ofLogout) {
        // One attempt at the push token, never a wait; the desktop has none.
        const QString pushToken = Platform::current().pushToken->token().value_or(QString());
        refreshToken(pushToken,
            [this, request = std::move(request), outcome, completion = std::move(completion)](bool stored) mutable {
                if (!stored) {
                    completion(outcome);
                    return;
                }
                request.isRepeat = true;
                transmit(std::move(request), std::move(completion));
            });
        return;
    }
    if (status == 410 && !request.ofLogout) {
        logoutFromServer([this, outcome, completion = std::move(completion)] {
            emit sessionEnded();
            completion(outcome);
        });
        return;
    }
    completion(outcome);
}

void DioHandler::refreshToken(const QString& notificationToken, std::function<void(bool)> done)
{
    if (refreshTokenState_.isLoading) {
        Log::write(QStringLiteral("refresh token already busy"));
        done(false);
        return;
    }
    if (!refreshTokenUsecase_) {
        Log::write(QStringLiteral("Exception occur in refreshToken: the HTTP client is not initialised"));
        done(false);
        return;
    }
    refreshTokenState_ = RefreshTokenState {true};
    refreshTokenUsecase_->call(notificationToken, this,
        [this, notificationToken, done = std::move(done)](const APIResponse& result) {
            std::optional<QString> token;
            if (result.isSuccess())
                token = textOf(result.success().response);
            if (token) {
                LocalSfStorage storage;
                storage.setAccessToken(*token);
                storage.setFcmToken(notificationToken);
            } else {
                Log::write(QStringLiteral("Exception occur in refreshToken: no new access token"));
            }
            refreshTokenState_ = RefreshTokenState {false};
            done(token.has_value());
        });
}

void DioHandler::logoutFromServer(std::function<void()> done)
{
    if (logoutUserState_.isLoading) {
        // The session ends once the running logout is over: ended earlier, it would lose its
        // token and its rows while the logout still sends them.
        Log::write(QStringLiteral("logout  user already busy"));
        logoutWaiters_.push_back(std::move(done));
        return;
    }
    if (!logoutUserUsecase_) {
        Log::write(QStringLiteral("Exception occur in logoutFromServer: the HTTP client is not initialised"));
        done();
        return;
    }
    logoutUserState_ = LogoutUserState {true};
    logoutWaiters_.push_back(std::move(done));
    logoutUserUsecase_->call(this, [this](const APIResponse&) {
        logoutUserState_ = LogoutUserState {false};
        const std::vector<std::function<void()>> waiters = std::move(logoutWaiters_);
        logoutWaiters_.clear();
        for (const auto& waiter : waiters)
            waiter();
    });
}
