#pragma once

#include "core/database/tables/user_progress_table.h"
#include "home/data/datasource/api_response.h"
#include "home/data/datasource/downloader.h"
#include "home/data/model/final_user_details_model.h"
#include "home/domain/entity/user_details_entity.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class DioHandler;
class JsonBody;
class LogoutProgressSource;
struct HttpOutcome;

// Why a content download gave no body to parse.
struct ContentFailure {
    enum class Kind {
        NoUsableAnswer, // 200 without a body, or another success status
        ClientError, // an error status, a cancelled or timed-out request
        ConnectionError, // the server could not be reached
    };
    Kind kind = Kind::NoUsableAnswer;
    QString message;

    bool isConnectionError() const { return kind == Kind::ConnectionError; }
};

// A content download: the body's bytes as they came (large; they are decoded on a worker, by the
// content models' own strict decoder), or why there is none.
class ContentResponse {
public:
    ContentResponse(QByteArray body)
        : value_(std::move(body))
    {
    }
    ContentResponse(ContentFailure failure)
        : value_(std::move(failure))
    {
    }
    bool isSuccess() const { return std::holds_alternative<QByteArray>(value_); }
    const QByteArray& body() const { return std::get<QByteArray>(value_); }
    const ContentFailure& failure() const { return std::get<ContentFailure>(value_); }

private:
    std::variant<QByteArray, ContentFailure> value_;
};

// The calls of the content server. Each sends one request through the program's HTTP client (or, for
// the logout, a few in turn) and delivers its result once to its callback; the callback is dropped
// when the given context object is destroyed first. Nothing here raises: every server or transport
// failure becomes a failed result.
class RemoteApi {
public:
    using Done = std::function<void(const APIResponse&)>;
    using EditDone = std::function<void(const EditProfileAPIResultModel&)>;
    using ContentDone = std::function<void(const ContentResponse&)>;
    using TextDone = std::function<void(const QString&)>;

    RemoteApi(DioHandler& dio, LogoutProgressSource& progress);

    // ---- account and session ----
    // Success: the whole body. On 200 the access token is stored and the push token emptied, and
    // the learner's pending progress (rows a session of theirs ended without sending) is uploaded;
    // each upload the server accepts removes its rows from it.
    void loginUser(const QString& password, const QString& username, const QObject* context, Done done);
    // Success: the new user as a FinalUserDetailsModel. Nothing is stored.
    void signupUser(const UserDetailsEntity& user, const QString& username, const QObject* context, Done done);
    // Success: `data`.`suggestions`, or `data` when it holds none (a QJsonValue).
    void checkUserName(const UserDetailsEntity& user, const QString& username, const QObject* context, Done done);
    // Success: the whole body.
    void changePassword(const QString& newPassword, const QObject* context, Done done);
    // Replaces the stored user record on success. Has its own failure texts.
    void editUserOnServer(const UserDetailsEntity& user, const QObject* context, EditDone done);
    // Success: the body's `message` (a QJsonValue).
    void sendEmailForForgotPassword(const QString& username, const QObject* context, Done done);
    // Success: the body's `data`, the new access token (a QJsonValue). Stores nothing.
    void refreshToken(const QString& notificationToken, const QObject* context, Done done);
    // The server logout, after which the learner's session ends. First, before anything can fail
    // or wait, the session is forgotten (LocalSfStorage::beginLogout): its token goes with this
    // logout's calls only. Then it uploads the progress rows of every course language that has any
    // (one upload per language; {"data":[]} under the course language when there is none), the
    // rows held for the run included, deleting the rows of each upload the server accepted, then
    // ends the server session, and sets every row left aside as the learner's pending progress, so
    // the table is empty for the next learner. The calls together wait for the server at most one
    // transfer time-out; a session without a token sends nothing. Success: the destroy's body. A
    // logout asked for while one runs ends with it and gets its result. The end of the local
    // session (and of the mark of the logout) is the caller's, after this.
    void logoutUser(const QObject* context, Done done);

    // ---- notifications, contact requests, progress, certificates (success: the whole body
    // unless said otherwise) ----
    void fetchNotificationList(const QString& pageNumber, const QObject* context, Done done);
    void markAsReadNotificationOnServer(const QString& notificationId, const QObject* context, Done done);
    void fetchComplaintList(const QString& pageNumber, const QObject* context, Done done);
    // Success: `data`.`complaint` as a ContactDolmetDetailsModel; a parse failure gives the model's
    // message.
    void fetchComplaintDetails(const QString& complaintId, const QObject* context, Done done);
    // Success: the body's `data` (a QJsonValue).
    void postComplaintData(const QString& lessonId, const QString& description, const QString& title,
        const QObject* context, Done done);
    // Success: the body's `data` (a QJsonValue).
    void cancelComplaint(const QString& complaintId, const QObject* context, Done done);
    void fetchUserLessonProgressList(const QString& pageNumber, const QObject* context, Done done);
    void fetchLessonProgressAttemptsListFromServer(const QString& lessonId, const QObject* context, Done done);
    void getCertificateUrl(bool isMasterTest, const QObject* context, Done done);
    // Saves the file at a certificate address under fileName in the downloads folder (see
    // Downloader: no credentials, nothing half-written); done hears whether it was saved, unless
    // context has gone first. The download is not tied to context: it outlives the screen that
    // started it.
    void downloadCertificate(
        const QUrl& url, const QString& fileName, const QObject* context, std::function<void(bool saved)> done);
    // Posts the rows, under the current course language's `Locale`. Rows of the local table that the
    // server takes are not sent again (see LogoutProgressSource::markOnServer).
    void saveCurrentSublessonProgressOnServer(
        const QList<UserProgressTableData>& rows, const QObject* context, Done done);

    // ---- content ----
    void fetchLessonListFromServer(const QString& courseLanguage, const QObject* context, ContentDone done);
    void fetchOtherMasterDataFromServer(const QString& courseLanguage, const QObject* context, ContentDone done);
    // The media archive's address, or the empty text when none could be had.
    void downloadMediaContent(const QString& courseLanguage, const QObject* context, TextDone done);

    // The upload body of progress rows: {"data": [one object per row]}.
    static QByteArray progressUploadBody(const QList<UserProgressTableData>& rows, qint64 nowMs);
    // A date-time as the server reads it: UTC, "2024-03-05 14:07:09.000Z".
    static QString serverTimeText(const QDateTime& time);

private:
    static QList<JsonBody> progressObjects(const QList<UserProgressTableData>& rows, qint64 nowMs);

    enum class BodyHeader { Accept, ContentType };
    struct Call {
        const char* operation; // for the log
        QByteArray method;
        QString path; // after the base address, with the query text
        std::optional<QString> locale; // none, or empty: no `Locale` header
        BodyHeader header = BodyHeader::Accept;
        std::optional<QByteArray> body;
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
        // A call of the server logout: its 410 only fails it.
        bool ofLogout = false;
    };
    // Reads what a call delivers from a 200 body; throws api::FormatError or json::ParseError.
    using Extract = std::function<QVariant(const QJsonObject& body)>;

    void send(const Call& call, const QObject* context, std::function<void(const HttpOutcome&)> completion);
    // Sends the call and maps its outcome: 200 through extract, anything else through the shared
    // failure mapping.
    void request(const Call& call, Extract extract, const QObject* context, Done done);
    static APIResponse finish(const char* operation, const HttpOutcome& outcome, const Extract& extract);

    void uploadProgress(const QList<UserProgressTableData>& rows, const std::optional<QString>& locale, bool ofLogout,
        const QObject* context, Done done);
    // Rows of one course language and the `Locale` they go under.
    struct LanguageRows {
        std::optional<QString> locale;
        QList<UserProgressTableData> rows;
    };
    using Accepted = std::function<void(const QList<UserProgressTableData>& rows)>;
    // Uploads each group in turn, whatever the answers; accepted runs for each group the server took.
    void uploadLanguages(std::shared_ptr<const QList<LanguageRows>> groups, qsizetype index, bool ofLogout,
        Accepted accepted, std::function<void()> then);
    static QList<LanguageRows> byLanguage(const QList<UserProgressTableData>& rows);
    void uploadPendingProgress(qint64 userId);
    void destroySession(std::optional<qint64> learner);
    // Every row the server has not taken becomes the learner's pending progress (nobody known's
    // without one).
    void setAsideForLearner(std::optional<qint64> learner);
    void finishLogout(const APIResponse& result);

    void fetchDictionary(const char* operation, const QString& path, const QString& what,
        const QString& courseLanguage, const QObject* context, ContentDone done);

    static std::optional<QString> currentCourseLanguage();

    DioHandler& dio_;
    LogoutProgressSource& progress_;
    // While a logout runs: whoever waits for its result.
    std::optional<std::vector<Done>> logoutWaiters_;
    // While a logout runs: what its calls carry, and when they are given up on.
    struct RunningLogout {
        std::optional<QString> token;
        QDeadlineTimer deadline;
    };
    std::optional<RunningLogout> logout_;
    std::unique_ptr<Downloader> downloader_ = std::make_unique<Downloader>();
};
