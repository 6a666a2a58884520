#include "home/data/datasource/dio_handler.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/guarded_callback.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

HttpOutcome outcomeOf(QNetworkReply& reply)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (status > 0) {
        QByteArray body = reply.readAll();
        if (status >= 200 && status <= 299)
            return HttpOutcome::replied(status, std::move(body));
        return HttpOutcome::failed(HttpFailureKind::ClientError, HttpReply {status, std::move(body)});
    }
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

    const bool toServer = ServerSettings::isServerAddress(request.url);
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (toServer) {
        networkRequest.setRawHeader("Api-Key", ServerSettings::apiKey().toUtf8());
        const QString token = LocalSfStorage().getAccessToken().value_or(QStringLiteral("null"));
        networkRequest.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // The credentials must not follow a redirect to another origin.
        networkRequest.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    } else {
        // Without credentials a redirect may lead anywhere we send anything to, and nowhere else.
        networkRequest.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    networkRequest.setTransferTimeout(ServerSettings::transferTimeoutMs());

    QNetworkAccessManager& http = *Platform::current().http;
    QNetworkReply* reply = request.body ? http.sendCustomRequest(networkRequest, request.method, *request.body)
                                        : http.sendCustomRequest(networkRequest, request.method);
    if (!toServer) {
        connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
            if (ServerSettings::isAcceptedAddress(target))
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
    }
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, toServer, request = std::move(request), completion = std::move(completion)]() mutable {
            reply->deleteLater();
            const HttpOutcome outcome = outcomeOf(*reply);
            if (outcome.isReply() || !toServer)
                completion(outcome);
            else
                onError(std::move(request), outcome, std::move(completion));
        });
}

void DioHandler::onError(ApiRequest request, const HttpOutcome& outcome, HttpCompletion completion)
{
    const int status = statusOf(outcome);
    if (status == 401 && !request.isRepeat) {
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
    if (status == 410) {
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
        Log::write(QStringLiteral("logout  user already busy"));
        done();
        return;
    }
    if (!logoutUserUsecase_) {
        Log::write(QStringLiteral("Exception occur in logoutFromServer: the HTTP client is not initialised"));
        done();
        return;
    }
    logoutUserState_ = LogoutUserState {true};
    logoutUserUsecase_->call(this, [this, done = std::move(done)](const APIResponse&) {
        logoutUserState_ = LogoutUserState {false};
        done();
    });
}
