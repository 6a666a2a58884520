#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <variant>

// What a server call received. A failure without a reply is a transport failure.
struct HttpReply {
    int status = 0;
    QByteArray body;
};

// The kinds of failure a request can end with, in the order the shared mapping tests them.
enum class HttpFailureKind {
    None, // a reply with a status from 200 to 299
    HttpProtocol, // the HTTP exchange itself broke down
    Format, // a body that could not be read as the call needs it
    Socket, // the connection broke after it was made
    ConnectionError, // the server could not be reached
    ClientError, // an error status, a cancelled or timed-out request, a certificate refused
};

// The outcome of one request after the interceptor: a reply from 200 to 299, or a failure that
// may carry the reply of an error status.
struct HttpOutcome {
    HttpFailureKind failure = HttpFailureKind::None;
    std::optional<HttpReply> reply;
    // A connection error because the network or the host name was not found (not a refusal).
    bool networkUnreachable = false;

    bool isReply() const { return failure == HttpFailureKind::None; }
    int status() const { return reply ? reply->status : 0; }
    // A short description for the log: never a header, a body or an address.
    QString describe() const;

    static HttpOutcome replied(int status, QByteArray body);
    static HttpOutcome failed(HttpFailureKind kind, std::optional<HttpReply> reply = std::nullopt);
};

// The successful result of an account, notification, contact, progress or certificate call.
// `response` holds what the call names: the whole body as a QJsonObject, a part of it as a
// QJsonValue, or a parsed model.
struct ApiSuccessResponse {
    QVariant response;
};

// The failed result of such a call: 400, or 404 when the server could not be reached.
struct APIFailedResponse {
    std::optional<QString> errorMessage;
    int errorCode = 400;

    QJsonObject toJson() const;
    bool operator==(const APIFailedResponse&) const = default;
};

class APIResponse {
public:
    APIResponse(ApiSuccessResponse success)
        : value_(std::move(success))
    {
    }
    APIResponse(APIFailedResponse failure)
        : value_(std::move(failure))
    {
    }

    bool isSuccess() const { return std::holds_alternative<ApiSuccessResponse>(value_); }
    const ApiSuccessResponse& success() const { return std::get<ApiSuccessResponse>(value_); }
    const APIFailedResponse& failure() const { return std::get<APIFailedResponse>(value_); }

private:
    std::variant<ApiSuccessResponse, APIFailedResponse> value_;
};

namespace api {

inline const QString noInternetConnection = QStringLiteral("No Internet Connection");
inline const QString invalidFormat = QStringLiteral("Invalid Format");
inline const QString pleaseConnectToInternet = QStringLiteral("Please connect to internet");
inline const QString somethingWentWrong = QStringLiteral("Something Went Wrong,Please try again");

// The shared mapping of everything but a 200 reply: a 201-299 reply gives its body as text, a
// failure its message and code.
APIFailedResponse mapFailure(const HttpOutcome& outcome);

// The body as a JSON object; nothing when it is empty or not an object.
std::optional<QJsonObject> jsonObjectOf(const QByteArray& body);

// Reading what a call needs from a 200 body failed: the mapping gives "Invalid Format".
struct FormatError {
    QString what;
};

} // namespace api
