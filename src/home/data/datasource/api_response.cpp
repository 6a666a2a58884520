/*
 * Turns the outcome of a server request into a log text or into the message and code that callers
 * show. An outcome is built by replied() or failed(), and mapFailure() then picks the message by
 * failure kind. For two of the kinds the server's own message, read from the JSON body, goes
 * before the fixed text.
 */
#include "home/data/datasource/api_response.h"

#include <QJsonDocument>
#include <QJsonParseError>

QString HttpOutcome::describe() const
{
    switch (failure) {
    case HttpFailureKind::None: return QStringLiteral("status %1").arg(status());
    case HttpFailureKind::HttpProtocol: return QStringLiteral("HTTP protocol error");
    case HttpFailureKind::Format: return QStringLiteral("format error");
    case HttpFailureKind::Socket: return QStringLiteral("socket error");
    case HttpFailureKind::ConnectionError: return QStringLiteral("connection error");
    case HttpFailureKind::ClientError:
        return reply ? QStringLiteral("error status %1").arg(reply->status)
                     : QStringLiteral("request cancelled, timed out or refused");
    }
    return QString();
}

// The status is not checked: kind None makes isReply() true, so callers must pass only 200 to 299.
HttpOutcome HttpOutcome::replied(int status, QByteArray body)
{
    return {HttpFailureKind::None, HttpReply {status, std::move(body)}, false};
}

HttpOutcome HttpOutcome::failed(HttpFailureKind kind, std::optional<HttpReply> reply)
{
    return {kind, std::move(reply), false};
}

QJsonObject APIFailedResponse::toJson() const
{
    // A missing message is written as JSON null, so the key is present either way.
    return {{QStringLiteral("errorMessage"), errorMessage ? QJsonValue(*errorMessage) : QJsonValue()},
        {QStringLiteral("errorCode"), errorCode}};
}

namespace api {

std::optional<QJsonObject> jsonObjectOf(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error, and "[]" parses but is no object; both give nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

namespace {

// The text under `message` in the body of the failure's reply, when there is one.
std::optional<QString> serverMessage(const HttpOutcome& outcome)
{
    if (!outcome.reply)
        return std::nullopt;
    const auto body = jsonObjectOf(outcome.reply->body);
    if (!body)
        return std::nullopt;
    const QJsonValue message = body->value(QLatin1String("message"));
    // A number, null or missing value counts as no message, so the caller's fixed text is used.
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

} // namespace

APIFailedResponse mapFailure(const HttpOutcome& outcome)
{
    switch (outcome.failure) {
    case HttpFailureKind::None: {
        const QByteArray body = outcome.reply ? outcome.reply->body : QByteArray();
        // A 201 with the body "ok" becomes message "ok" with code 400; an empty body leaves the
        // message unset.
        return {body.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(body)), 400};
    }
    case HttpFailureKind::HttpProtocol: return {noInternetConnection, 400};
    case HttpFailureKind::Format: return {invalidFormat, 400};
    case HttpFailureKind::Socket: return {noInternetConnection, 400};
    // The only kind that gives 404, which lets callers tell an unreachable server from other
    // failures.
    case HttpFailureKind::ConnectionError: return {serverMessage(outcome).value_or(pleaseConnectToInternet), 404};
    case HttpFailureKind::ClientError: return {serverMessage(outcome).value_or(somethingWentWrong), 400};
    }
    return {somethingWentWrong, 400};
}

} // namespace api
