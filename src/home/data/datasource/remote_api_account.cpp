// The account and session calls.

#include "home/data/datasource/remote_api.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/guarded_callback.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/json_body.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/logout_progress_source.h"
#include "home/data/model/json_reader.h"

#include <QJsonValue>

namespace {

const QString fixedLocale = QStringLiteral("MR");
const QString profileLocale = QStringLiteral("HI");

// The device identifier; JSON null when the platform gives none.
QJsonValue deviceIdValue()
{
    const QString id = Platform::current().deviceId->deviceId();
    return id.isNull() ? QJsonValue() : QJsonValue(id);
}

QJsonObject wholeBody(const QJsonObject& body)
{
    return body;
}

// A value under key, which must be present and not null.
QJsonValue required(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw api::FormatError {QStringLiteral("the answer holds no \"%1\"").arg(key)};
    return value;
}

QJsonObject dataUserOf(const QJsonObject& body)
{
    const QJsonValue user = body.value(QLatin1String("data")).toObject().value(QLatin1String("user"));
    if (!user.isObject())
        throw api::FormatError {QStringLiteral("the answer holds no user record")};
    return user.toObject();
}

const QString editFailedMessage = QStringLiteral("Something went wrong, error occurred while updating user on the server.");
const QString editNoInternetMessage = QStringLiteral("No internet connection.");

} // namespace

void RemoteApi::loginUser(const QString& password, const QString& username, const QObject* context, Done done)
{
    const QByteArray body = JsonBody()
                                .add(QStringLiteral("username"), username)
                                .add(QStringLiteral("password"), password)
                                .add(QStringLiteral("device_id"), deviceIdValue())
                                .add(QStringLiteral("notification_token"), QString(""))
                                .toJson();
    request({"loginUser", "POST", QStringLiteral("/api/v2/sessions/login"), fixedLocale, BodyHeader::ContentType, body, {}},
        [](const QJsonObject& response) -> QVariant {
            LocalSfStorage storage;
            storage.setFcmToken(QString(""));
            const QJsonValue token = response.value(QLatin1String("data")).toObject().value(QLatin1String("token"));
            if (token.isString())
                storage.setAccessToken(token.toString());
            else
                Log::write(QStringLiteral("Exception occur in loginUser: the answer holds no access token"));
            return wholeBody(response);
        },
        context, std::move(done));
}

void RemoteApi::signupUser(const UserDetailsEntity& user, const QString& username, const QObject* context, Done done)
{
    user.printUserDetails();
    const JsonBody userObject = JsonBody()
                                    .add(QStringLiteral("name"), user.name)
                                    .add(QStringLiteral("mobile"), user.mobile)
                                    .add(QStringLiteral("email"), user.email)
                                    .add(QStringLiteral("gender"), user.gender)
                                    .add(QStringLiteral("password"), user.password)
                                    .add(QStringLiteral("dob"), user.dob)
                                    .add(QStringLiteral("state"), user.state)
                                    .add(QStringLiteral("device_id"), deviceIdValue())
                                    .add(QStringLiteral("latitude"), user.latitude)
                                    .add(QStringLiteral("longitude"), user.longitude)
                                    .add(QStringLiteral("user_type"), QStringLiteral("Individual"))
                                    .add(QStringLiteral("username"), username);
    request({"signupUser", "POST", QStringLiteral("/api/v2/users"), fixedLocale, BodyHeader::ContentType,
                JsonBody().add(QStringLiteral("user"), userObject).toJson(), {}},
        [](const QJsonObject& response) -> QVariant {
            return QVariant::fromValue(FinalUserDetailsModel::fromJson(dataUserOf(response)));
        },
        context, std::move(done));
}

void RemoteApi::checkUserName(const UserDetailsEntity& user, const QString& username, const QObject* context, Done done)
{
    const JsonBody userObject = JsonBody()
                                    .add(QStringLiteral("name"), user.name)
                                    .add(QStringLiteral("email"), user.email)
                                    .add(QStringLiteral("username"), username);
    request({"checkUserName", "GET", QStringLiteral("/api/v2/user/unique_username"), fixedLocale, BodyHeader::Accept,
                JsonBody().add(QStringLiteral("user"), userObject).toJson(), {}},
        [](const QJsonObject& response) -> QVariant {
            const QJsonValue data = required(response, QStringLiteral("data"));
            const QJsonValue suggestions = data.toObject().value(QLatin1String("suggestions"));
            return QVariant::fromValue(suggestions.isUndefined() || suggestions.isNull() ? data : suggestions);
        },
        context, std::move(done));
}

void RemoteApi::changePassword(const QString& newPassword, const QObject* context, Done done)
{
    const QByteArray body
        = JsonBody().add(QStringLiteral("user"), JsonBody().add(QStringLiteral("password"), newPassword)).toJson();
    request({"changePassword", "PUT", QStringLiteral("/api/v2/user/change_password"), fixedLocale, BodyHeader::Accept,
                body, {}},
        [](const QJsonObject& response) -> QVariant { return wholeBody(response); }, context, std::move(done));
}

void RemoteApi::editUserOnServer(const UserDetailsEntity& user, const QObject* context, EditDone done)
{
    user.printUserDetails();
    const JsonBody userObject = JsonBody()
                                    .add(QStringLiteral("name"), user.name)
                                    .add(QStringLiteral("mobile"), user.mobile)
                                    .add(QStringLiteral("dob"), user.dob)
                                    .add(QStringLiteral("gender"), user.gender)
                                    .add(QStringLiteral("state"), user.state)
                                    .add(QStringLiteral("latitude"), user.latitude)
                                    .add(QStringLiteral("longitude"), user.longitude);
    const Call call {"editUserOnServer", "PUT", QStringLiteral("/api/v2/user"), profileLocale, BodyHeader::ContentType,
        JsonBody().add(QStringLiteral("user"), userObject).toJson(), {}};
    send(call, context, [done = std::move(done)](const HttpOutcome& outcome) {
        EditProfileAPIResultModel result;
        const auto failed = [&](const QString& message) {
            result.success = false;
            result.message = message;
            done(result);
        };
        if (outcome.reply)
            Log::write(QStringLiteral("Edit user on server status code: %1").arg(outcome.reply->status));
        switch (outcome.failure) {
        case HttpFailureKind::None:
            break;
        case HttpFailureKind::ConnectionError:
            return failed(outcome.networkUnreachable ? editNoInternetMessage : editFailedMessage);
        case HttpFailureKind::HttpProtocol:
        case HttpFailureKind::Socket:
            return failed(editNoInternetMessage);
        case HttpFailureKind::Format:
        case HttpFailureKind::ClientError:
            return failed(editFailedMessage);
        }
        if (outcome.status() != 200) {
            return failed(QStringLiteral("Something went wrong, received response with status code %1.")
                              .arg(outcome.status()));
        }
        try {
            const auto body = api::jsonObjectOf(outcome.reply->body);
            if (!body)
                throw api::FormatError {QStringLiteral("the answer is not a JSON object")};
            LocalSfStorage().updateUserData(*body);
            const FinalUserDetailsModel user = FinalUserDetailsModel::fromJson(dataUserOf(*body));
            result.success = true;
            result.message = QString::number(user.id);
            done(result);
        } catch (const api::FormatError& error) {
            Log::write(QStringLiteral("Exception occur in editUserOnServer: ") + error.what);
            failed(editFailedMessage);
        } catch (const json::ParseError& error) {
            Log::write(QStringLiteral("Exception occur in editUserOnServer: ") + error.message());
            failed(editFailedMessage);
        }
    });
}

void RemoteApi::sendEmailForForgotPassword(const QString& username, const QObject* context, Done done)
{
    request({"sendEmailForForgotPassword", "POST", QStringLiteral("/api/v2/sessions/forgot_password"), fixedLocale,
                BodyHeader::ContentType, JsonBody().add(QStringLiteral("username"), username).toJson(), {}},
        [](const QJsonObject& response) -> QVariant {
            return QVariant::fromValue(required(response, QStringLiteral("message")));
        },
        context, std::move(done));
}

void RemoteApi::refreshToken(const QString& notificationToken, const QObject* context, Done done)
{
    // Qt drops a header whose value is null, and a missing push token gives a null text: the
    // header is sent all the same, empty.
    QByteArray headerValue = notificationToken.toUtf8();
    if (headerValue.isNull())
        headerValue = QByteArray("");
    request({"refreshToken", "POST", QStringLiteral("/api/v2/sessions/refresh"), fixedLocale, BodyHeader::Accept,
                JsonBody().add(QStringLiteral("notification_token"), notificationToken).toJson(),
                {{"notification_token", headerValue}}},
        [](const QJsonObject& response) -> QVariant {
            return QVariant::fromValue(required(response, QStringLiteral("data")));
        },
        context, std::move(done));
}

void RemoteApi::logoutUser(const QObject* context, Done done)
{
    Done deliver = guarded(context, std::move(done));
    QList<UserProgressTableData> rows;
    try {
        rows = progress_.allProgressRows();
    } catch (const std::exception&) {
        // Without the rows the session stays, so nothing unsent is deleted.
        Log::write(QStringLiteral("Exception occur in logoutUser: the progress rows could not be read"));
        deliver(APIFailedResponse {api::somethingWentWrong, 400});
        return;
    }

    auto groups = std::make_shared<LanguageRows>();
    for (const UserProgressTableData& row : rows) {
        auto group = std::find_if(groups->begin(), groups->end(), [&](const auto& g) { return g.first == row.language; });
        if (group == groups->end())
            groups->append({row.language, {row}});
        else
            group->second.append(row);
    }
    uploadLanguages(groups, 0, [this, deliver = std::move(deliver)] { destroySession(deliver); });
}

void RemoteApi::uploadLanguages(std::shared_ptr<const LanguageRows> groups, qsizetype index, std::function<void()> then)
{
    if (index >= groups->size()) {
        then();
        return;
    }
    // Rows keep the course language in lower case; the server expects the code as chosen.
    const auto& [language, rows] = (*groups)[index];
    // A failed upload does not stop the logout; the rows stay unless the server ends the session.
    uploadProgress(rows, language.toUpper(), &dio_,
        [this, groups, index, then = std::move(then)](const APIResponse&) { uploadLanguages(groups, index + 1, then); });
}

void RemoteApi::destroySession(Done done)
{
    const Call call {"logoutUser", "DELETE", QStringLiteral("/api/v2/sessions/destroy"), fixedLocale,
        BodyHeader::Accept, std::nullopt, {}};
    send(call, &dio_, [this, done = std::move(done)](const HttpOutcome& outcome) {
        if (outcome.isReply() && outcome.status() == 200) {
            try {
                const int deleted = progress_.deleteAllProgress();
                Log::write(QStringLiteral("Deleted %1 progress rows after logout").arg(deleted));
            } catch (const std::exception&) {
                Log::write(QStringLiteral("Exception occur in deleteAllProgressAfterLogout: the rows could not be deleted"));
            }
        }
        done(finish("logoutUser", outcome, [](const QJsonObject& body) -> QVariant { return body; }));
    });
}
