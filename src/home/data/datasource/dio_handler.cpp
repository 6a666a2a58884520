#include "home/data/datasource/dio_handler.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/guarded_callback.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/content_json.h"

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The largest answer held in memory, far above any course's lessons (432 lessons are 227 MB): a
// server that announces or sends more is refused before it fills the memory.
constexpr qint64 kMaxBodyBytes = qint64(1) << 30;

// A reply's body, read as it arrives: each read copies only what has just come, into one block
// reserved from the announced length (with room after it for the JSON decoder, which then reads
// the body where it is). Without a length the block grows as the data comes.
class ArrivingBody {
public:
    // Reads what has arrived; false when the body is too large to be held.
    bool readFrom(QNetworkReply& reply)
    {
        if (tooLarge_)
            return false;
        if (!reserved_) {
            reserved_ = true;
            const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (announced > kMaxBodyBytes)
                return refuse();
            if (announced > 0)
                bytes_.reserve(announced + kJsonPadding);
        }
        const qint64 available = reply.bytesAvailable();
        if (available <= 0)
            return true;
        const qsizetype size = bytes_.size();
        if (size + available > kMaxBodyBytes)
            return refuse();
        const qsizetype needed = size + qsizetype(available) + kJsonPadding;
        if (bytes_.capacity() < needed)
            bytes_.reserve(std::max(needed, 2 * bytes_.capacity()));
        bytes_.resize(size + qsizetype(available));
        const qint64 read = reply.read(bytes_.data() + size, available);
        bytes_.resize(size + qsizetype(std::max<qint64>(read, 0)));
        return true;
    }

    bool tooLarge() const { return tooLarge_; }
    QByteArray take() { return std::exchange(bytes_, QByteArray()); }

private:
    bool refuse()
    {
        tooLarge_ = true;
        bytes_ = QByteArray();
        return false;
    }

    QByteArray bytes_;
    bool reserved_ = false;
    bool tooLarge_ = false;
};

// An error of the transfer itself (the connection, a time-out, a cancel, a proxy, the protocol), as
// opposed to one that Qt derives from the answer's status: a reply that ends with one is cut short,
// whatever status its head carried.
bool isTransferError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

HttpOutcome outcomeOf(QNetworkReply& reply, ArrivingBody& body)
{
    if (body.tooLarge()) {
        Log::write(QStringLiteral("Answer refused: larger than %1 MB").arg(kMaxBodyBytes >> 20));
        return HttpOutcome::failed(HttpFailureKind::Format);
    }
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (status > 0 && !isTransferError(reply.error())) {
        if (status >= 200 && status <= 299)
            return HttpOutcome::replied(status, body.take());
        return HttpOutcome::failed(HttpFailureKind::ClientError, HttpReply {status, body.take()});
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
    // Read as it arrives: left in the reply, the body would pile up in Qt's buffer and be copied
    // whole, in one go, when it ends.
    auto body = std::make_shared<ArrivingBody>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        if (!body->readFrom(*reply))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, body, toServer, request = std::move(request), completion = std::move(completion)]() mutable {
            reply->deleteLater();
            body->readFrom(*reply);
            const HttpOutcome outcome = outcomeOf(*reply, *body);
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
