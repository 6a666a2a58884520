// The account and session calls.

#include "home/data/datasource/remote_api.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/guarded_callback.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/json_body.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/logout_progress_source.h"
#include "home/data/model/json_reader.h"

#include <QJsonValue>

#include <algorithm>

namespace {

// The `Locale` of the account calls below, whatever course language the learner has chosen;
// editUserOnServer alone uses the other one. Progress uploads take theirs from the rows instead.
const QString fixedLocale = QStringLiteral("MR");
const QString profileLocale = QStringLiteral("HI");

// The device identifier; JSON null when the platform gives none.
QJsonValue deviceIdValue()
{
    const QString id = Platform::current().deviceId->deviceId();
    // Only a null text becomes JSON null; an empty but non-null identifier goes out as an empty
    // string.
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
    // value() gives Undefined for a missing key and Null for an explicit null. Both are refused,
    // while false, 0 and an empty string pass.
    if (value.isUndefined() || value.isNull())
        throw api::FormatError {QStringLiteral("the answer holds no \"%1\"").arg(key)};
    return value;
}

// Reads `data`.`user`. A missing or non-object `data` turns into an empty object, so each of these
// shapes ends in the same FormatError, which finish maps to a failure with code 400 and
// editUserOnServer to its own text.
QJsonObject dataUserOf(const QJsonObject& body)
{
    const QJsonValue user = body.value(QLatin1String("data")).toObject().value(QLatin1String("user"));
    if (!user.isObject())
        throw api::FormatError {QStringLiteral("the answer holds no user record")};
    return user.toObject();
}

// The integer `user`.`id` of a login answer's data.
std::optional<qint64> userIdOf(const QJsonObject& data)
{
    // A missing level is no error here: toObject() yields an empty object and the lookup an
    // undefined value. Callers have to cope with getting no id.
    const QJsonValue id = data.value(QLatin1String("user")).toObject().value(QLatin1String("id"));
    return json::wholeNumber(id);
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
    // This extract function also has side effects. finish runs it only for a 200 whose body is a
    // JSON object, so a failed login leaves the stored tokens alone, and it runs before done, so
    // the storage calls have been made when the caller hears of the success.
    request({"loginUser", "POST", QStringLiteral("/api/v2/sessions/login"), fixedLocale, BodyHeader::ContentType, body, {}},
        [this](const QJsonObject& response) -> QVariant {
            LocalSfStorage storage;
            storage.setFcmToken(QString(""));
            const QJsonObject data = response.value(QLatin1String("data")).toObject();
            const QJsonValue token = data.value(QLatin1String("token"));
            // A missing or non-text token is logged and the call still succeeds, so success alone
            // does not tell the caller that a token was stored.
            if (token.isString()) {
                const std::optional<qint64> learner = userIdOf(data);
                storage.setAccessToken(token.toString(), learner);
                // Pending rows are looked up by learner id, so without an id there is nothing to
                // ask for. The upload starts after the token is stored and runs on its own: the
                // login's result does not wait for its answers.
                if (learner)
                    uploadPendingProgress(*learner);
            } else {
                Log::write(QStringLiteral("Exception occur in loginUser: the answer holds no access token"));
            }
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
    // A GET that carries a JSON body, so send adds a Content-Type header beside the Accept one.
    request({"checkUserName", "GET", QStringLiteral("/api/v2/user/unique_username"), fixedLocale, BodyHeader::Accept,
                JsonBody().add(QStringLiteral("user"), userObject).toJson(), {}},
        [](const QJsonObject& response) -> QVariant {
            const QJsonValue data = required(response, QStringLiteral("data"));
            const QJsonValue suggestions = data.toObject().value(QLatin1String("suggestions"));
            // {"data":{"suggestions":["amy1"]}} gives the list. {"data":"free"} gives "free",
            // because toObject() of a text is empty and so holds no suggestions. {"data":null} has
            // already failed in required.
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
    // Uses send rather than request, because the texts below depend on the kind of transport
    // failure, which an APIResponse built by finish would no longer show.
    send(call, context, [done = std::move(done)](const HttpOutcome& outcome) {
        EditProfileAPIResultModel result;
        // Fills in and delivers the result in one step. It returns void, so "return failed(...)"
        // both answers the caller and leaves the callback before a second answer can be given.
        const auto failed = [&](const QString& message) {
            result.success = false;
            result.message = message;
            done(result);
        };
        if (outcome.reply)
            Log::write(QStringLiteral("Edit user on server status code: %1").arg(outcome.reply->status));
        // Transport failures are sorted out before the status is looked at. A ConnectionError
        // counts as missing internet only when the network is unreachable, while HttpProtocol and
        // Socket failures always do. There is no default case, so a compiler that checks switches
        // can point out a newly added kind.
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
        // Reached only when no transport failure was recorded; a status of 422, for example, gives
        // a text ending in "status code 422."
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
            // On success the message is the user's id as text, "42" for id 42, and not a sentence
            // to show.
            result.message = QString::number(user.id);
            done(result);
        } catch (const api::FormatError& error) {
            // The detail goes to the log only; the caller gets the fixed text.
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
    // The push token travels twice, in the JSON body and as an extra header, which send appends
    // after its own headers.
    request({"refreshToken", "POST", QStringLiteral("/api/v2/sessions/refresh"), fixedLocale, BodyHeader::Accept,
                JsonBody().add(QStringLiteral("notification_token"), notificationToken).toJson(),
                {{"notification_token", headerValue}}},
        [](const QJsonObject& response) -> QVariant {
            return QVariant::fromValue(required(response, QStringLiteral("data")));
        },
        context, std::move(done));
}

// Runs the logout as a chain: uploadLanguages works through the groups, destroySession ends the
// server session, and finishLogout answers the waiters. A set logoutWaiters_ marks a running
// logout, so each path that sets it must end in finishLogout; otherwise later logouts would join
// the list and never be answered.
void RemoteApi::logoutUser(const QObject* context, Done done)
{
    // Only the answer is tied to the caller's context. The calls themselves are bound to dio_, so
    // a closed screen loses its result but does not stop the logout.
    Done deliver = guarded(context, std::move(done));
    // Checked before beginLogout, so a second request neither uploads the same rows again nor
    // replaces the token in logout_.
    if (logoutWaiters_) {
        logoutWaiters_->push_back(std::move(deliver));
        return;
    }
    // Whatever fails or hangs from here on, nobody is signed in again with this session.
    const EndingSession ending = LocalSfStorage().beginLogout();
    const std::optional<qint64> learner = ending.learner;
    QList<UserProgressTableData> rows;
    try {
        rows = progress_.progressRowsToUpload(learner);
    } catch (const std::exception&) {
        // Without the rows nothing is sent, deleted or set aside.
        Log::write(QStringLiteral("Exception occur in logoutUser: the progress rows could not be read"));
        // Answered directly, because logoutWaiters_ is not set yet; leaving it unset lets the next
        // request start a logout of its own.
        deliver(APIFailedResponse {api::somethingWentWrong, 400});
        return;
    }
    logoutWaiters_.emplace();
    logoutWaiters_->push_back(std::move(deliver));
    Log::write(QStringLiteral("The session is forgotten; its logout has %1 progress rows to send").arg(rows.size()));
    if (!ending.token || ending.token->isEmpty()) {
        // No call of this session can be taken by the server: what is left is the learner's to send
        // at their next login.
        Log::write(QStringLiteral("The session to log out has no access token: nothing is sent to the server"));
        setAsideForLearner(learner);
        // Its result comes after the call, as a server's would.
        QMetaObject::invokeMethod(
            &dio_, [this] { finishLogout(APIFailedResponse {api::somethingWentWrong, 401}); }, Qt::QueuedConnection);
        return;
    }
    // Must be set before the first upload, since send reads it. The deadline is fixed once for the
    // whole chain: with a time-out of 30000 ms and uploads that took 12000 ms in all, the destroy
    // call has 18000 ms left.
    logout_ = RunningLogout {ending.token, QDeadlineTimer(ServerSettings::transferTimeoutMs())};

    auto groups = std::make_shared<QList<LanguageRows>>(byLanguage(rows));
    // With no groups at all, uploadLanguages would go straight to the destroy. One group without
    // rows makes it send a single empty upload first, for which the accepted callback is not run.
    if (groups->isEmpty())
        groups->append({currentCourseLanguage(), {}});
    uploadLanguages(groups, 0, true,
        [this](const QList<UserProgressTableData>& accepted) {
            // An exception leaving this callback would break the chain before destroySession and
            // the waiters would get no answer, so a failed delete ends in the log.
            try {
                const int deleted = progress_.deleteUploadedRows(accepted);
                Log::write(QStringLiteral("Deleted %1 uploaded progress rows").arg(deleted));
            } catch (const std::exception& error) {
                Log::write(QStringLiteral("Exception occur in deleteUploadedRows: ") + QString::fromUtf8(error.what()));
            }
        },
        [this, learner] { destroySession(learner); });
}

// Groups appear in the order their language is first met, and rows keep their order within a
// group. Rows in "hi", "mr", "hi" become HI with two rows and MR with one. An empty list gives no
// groups.
QList<RemoteApi::LanguageRows> RemoteApi::byLanguage(const QList<UserProgressTableData>& rows)
{
    QList<LanguageRows> groups;
    for (const UserProgressTableData& row : rows) {
        // Rows keep the course language in lower case; the server expects the code as chosen.
        const QString locale = row.language.toUpper();
        auto group = std::find_if(groups.begin(), groups.end(), [&](const LanguageRows& g) { return g.locale == locale; });
        if (group == groups.end())
            groups.append({locale, {row}});
        else
            group->rows.append(row);
    }
    return groups;
}

// Goes on to the next group from the callback of the upload before it, so the uploads run one
// after another. The shared pointer keeps the rows alive until the last answer. then runs once,
// after the last group, or at once when there are no groups: with two groups index goes 0, 1, 2,
// and the step at 2 calls then.
void RemoteApi::uploadLanguages(std::shared_ptr<const QList<LanguageRows>> groups, qsizetype index, bool ofLogout,
    Accepted accepted, std::function<void()> then)
{
    if (index >= groups->size()) {
        then();
        return;
    }
    const LanguageRows& group = (*groups)[index];
    // A failed upload does not stop the others; its rows stay where they are.
    uploadProgress(group.rows, group.locale, ofLogout, &dio_,
        [this, groups, index, ofLogout, accepted = std::move(accepted), then = std::move(then)](const APIResponse& result) {
            const QList<UserProgressTableData>& rows = (*groups)[index].rows;
            if (result.isSuccess() && !rows.isEmpty())
                accepted(rows);
            // The lambda is not mutable and holds both callbacks as const, so the next step
            // receives copies of them.
            uploadLanguages(groups, index + 1, ofLogout, accepted, then);
        });
}

// Sends what was set aside for this learner, one language at a time. Nobody waits for the outcome.
// Rows of a failed upload are not handed to removeUploadedPending, so this code leaves them
// pending for a later login.
void RemoteApi::uploadPendingProgress(qint64 userId)
{
    QList<UserProgressTableData> pending;
    // Caught here because this runs inside loginUser's extract function, and finish handles only
    // FormatError and ParseError: another exception would keep the login's done from being called.
    try {
        pending = progress_.pendingProgress(userId);
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Exception occur in uploadPendingProgress: ") + QString::fromUtf8(error.what()));
        return;
    }
    if (pending.isEmpty())
        return;
    Log::write(QStringLiteral("Uploading %1 progress rows left by an earlier session").arg(pending.size()));
    // The false marks these calls as not part of a logout, so send gives them neither the token
    // nor the deadline of logout_.
    uploadLanguages(std::make_shared<const QList<LanguageRows>>(byLanguage(pending)), 0, false,
        [this, userId](const QList<UserProgressTableData>& accepted) {
            // A failed removal is only logged, so that the next language is still uploaded.
            try {
                progress_.removeUploadedPending(userId, accepted);
            } catch (const std::exception& error) {
                Log::write(QStringLiteral("Exception occur in removeUploadedPending: ") + QString::fromUtf8(error.what()));
            }
        },
        [] {});
}

// The last call of a logout. It uses send so that it can set rows aside and end the logout itself,
// and borrows finish for the usual mapping of the outcome.
void RemoteApi::destroySession(std::optional<qint64> learner)
{
    Call call {"logoutUser", "DELETE", QStringLiteral("/api/v2/sessions/destroy"), fixedLocale, BodyHeader::Accept,
        std::nullopt, {}};
    // Makes send attach the token and deadline in logout_, which stay set until finishLogout.
    call.ofLogout = true;
    send(call, &dio_, [this, learner](const HttpOutcome& outcome) {
        // What the server did not accept stays the learner's, whatever the destroy answered.
        setAsideForLearner(learner);
        // Comes after the rows are set aside, so a waiter that starts the next session does so
        // once that step is over.
        finishLogout(finish("logoutUser", outcome, [](const QJsonObject& body) -> QVariant { return body; }));
    });
}

// Exceptions stop here because finishLogout still has to run after it, both in destroySession and
// in a logout without a token.
void RemoteApi::setAsideForLearner(std::optional<qint64> learner)
{
    try {
        const int moved = progress_.setAsideAllProgress(learner);
        if (moved > 0)
            Log::write(QStringLiteral("Set aside %1 progress rows for the learner's next login").arg(moved));
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Exception occur in setAsideAllProgress: ") + QString::fromUtf8(error.what()));
    }
}

void RemoteApi::finishLogout(const APIResponse& result)
{
    // Both members are cleared before any waiter runs, because a waiter may ask for a logout
    // again: that one must start afresh and not join a list already being delivered. Moving the
    // list out also keeps the loop apart from changes to the member. logoutWaiters_ must hold a
    // list on entry, since it is dereferenced unchecked.
    logout_.reset();
    const std::vector<Done> waiters = std::move(*logoutWaiters_);
    logoutWaiters_.reset();
    for (const Done& waiter : waiters)
        waiter(result);
}
