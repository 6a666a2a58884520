/*
 * Turns a Call description into an HTTP request, and the HTTP outcome back into an APIResponse.
 * request hands the call to send, which builds the headers and passes the result to the
 * DioHandler; when the outcome arrives, finish checks it and lets the call's extract function pick
 * the result out of a 200 body. Code that needs its own handling of the outcome uses send
 * directly. During a logout, send also reads the token and deadline kept in logout_.
 */
#include "home/data/datasource/remote_api.h"

#include "core/platform/log.h"
#include "core/util/guarded_callback.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/json_reader.h"

RemoteApi::RemoteApi(DioHandler& dio, LogoutProgressSource& progress)
    : dio_(dio)
    , progress_(progress)
{
}

std::optional<QString> RemoteApi::currentCourseLanguage()
{
    return LocalSfStorage().getCurrentCourseLanguage();
}

void RemoteApi::send(const Call& call, const QObject* context, std::function<void(const HttpOutcome&)> completion)
{
    ApiRequest request;
    request.method = call.method;
    request.url = ServerSettings::serverUrl(call.path);
    if (call.locale && !call.locale->isEmpty())
        request.headers.append(qMakePair(QByteArray("Locale"), call.locale->toUtf8()));
    // A body is always JSON and is declared so; Accept calls still ask for JSON.
    if (call.header == BodyHeader::Accept)
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    if (call.header == BodyHeader::ContentType || call.body)
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
    request.headers.append(call.extraHeaders);
    request.body = call.body;
    request.ofLogout = call.ofLogout;
    // The stored session is already forgotten by now, so these calls carry the token kept for
    // them, and they share one deadline.
    if (call.ofLogout && logout_) {
        request.bearer = logout_->token;
        request.deadline = logout_->deadline;
    }
    dio_.send(std::move(request), context, std::move(completion));
}

void RemoteApi::request(const Call& call, Extract extract, const QObject* context, Done done)
{
    // Copied out because call may be gone when the answer arrives; the text must outlive the
    // request, as a string literal does.
    const char* operation = call.operation;
    send(call, context, [operation, extract = std::move(extract), done = std::move(done)](const HttpOutcome& outcome) {
        done(finish(operation, outcome, extract));
    });
}

APIResponse RemoteApi::finish(const char* operation, const HttpOutcome& outcome, const Extract& extract)
{
    const auto fail = [operation](const QString& why, APIFailedResponse failure) {
        Log::write(QStringLiteral("Exception occur in %1: %2").arg(QLatin1String(operation), why));
        return failure;
    };
    // Only 200 goes on: a 201 or 204 fails here too and never reaches extract.
    if (!outcome.isReply() || outcome.status() != 200)
        return fail(outcome.describe(), api::mapFailure(outcome));

    const auto body = api::jsonObjectOf(outcome.reply->body);
    if (!body)
        return fail(QStringLiteral("the answer is not a JSON object"), {api::invalidFormat, 400});
    try {
        return ApiSuccessResponse {extract(*body)};
    } catch (const api::FormatError& error) {
        return fail(error.what, {api::invalidFormat, 400});
    } catch (const json::ParseError& error) {
        return fail(error.message(), {error.message(), 400});
    }
}
