// Notifications, contact requests, the server's progress history, certificates and the progress
// upload.

#include "home/data/datasource/remote_api.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/guarded_callback.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/json_body.h"
#include "home/data/datasource/logout_progress_source.h"
#include "home/data/model/json_reader.h"
#include "home/data/model/server_list_models.h"

#include <QJsonValue>
#include <QUrlQuery>

namespace {

// The locale for requests that do not follow the learner's course: notifications, the complaint
// list and cancelling a complaint. The other requests here pass currentCourseLanguage(), or the
// locale their caller chose.
const QString fixedLocale = QStringLiteral("MR");

// The reader for requests whose answer is handed on unchecked; picking out fields is left to the
// receiver of the result.
QVariant wholeBody(const QJsonObject& body)
{
    return body;
}

// The body's "data", null when it has none: a 200 is the success, whatever the body carries.
QVariant dataOf(const QJsonObject& body)
{
    const QJsonValue data = body.value(QLatin1String("data"));
    // A missing key reads as Undefined, which is turned into Null, so {} and {"data":null} give
    // the same result. The variant holds a QJsonValue in either case, and receivers have to unwrap
    // it as one.
    return QVariant::fromValue(data.isUndefined() ? QJsonValue() : data);
}

// "?per_page=10&page_no=<page>": ten items a page, pages counted from 1.
QString pageQuery(const QString& pageNumber)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("10"));
    // The page goes in as the caller gave it; nothing here checks that it is a number or at least
    // 1.
    query.addQueryItem(QStringLiteral("page_no"), pageNumber);
    return u'?' + query.toString(QUrl::FullyEncoded);
}

// An id from the caller inside a path: encoded, so it stays one path segment.
QString segment(const QString& id)
{
    // For example "a/b" becomes "a%2Fb"; left as it was, the slash would address a different path.
    return QString::fromUtf8(QUrl::toPercentEncoding(id));
}

} // namespace

void RemoteApi::fetchNotificationList(const QString& pageNumber, const QObject* context, Done done)
{
    request({"fetchNotificationList", "GET", QStringLiteral("/api/v2/notifications") + pageQuery(pageNumber), fixedLocale,
                BodyHeader::Accept, std::nullopt, {}},
        wholeBody, context, std::move(done));
}

void RemoteApi::markAsReadNotificationOnServer(const QString& notificationId, const QObject* context, Done done)
{
    // The encoded id may itself contain sequences such as %20, which QString would take for place
    // markers. With one arg() call they stay untouched; a second one chained after it could
    // replace part of the id.
    request({"markAsReadNotificationOnServer", "PATCH",
                QStringLiteral("/api/v2/notifications/%1/mark_read").arg(segment(notificationId)), fixedLocale,
                BodyHeader::Accept, std::nullopt, {}},
        wholeBody, context, std::move(done));
}

void RemoteApi::fetchComplaintList(const QString& pageNumber, const QObject* context, Done done)
{
    request({"fetchComplaintList", "GET", QStringLiteral("/api/v2/complaints") + pageQuery(pageNumber), fixedLocale,
                BodyHeader::Accept, std::nullopt, {}},
        wholeBody, context, std::move(done));
}

void RemoteApi::fetchComplaintDetails(const QString& complaintId, const QObject* context, Done done)
{
    request({"fetchComplaintDetails", "GET", QStringLiteral("/api/v2/complaints/") + segment(complaintId),
                currentCourseLanguage(), BodyHeader::Accept, std::nullopt, {}},
        [](const QJsonObject& body) -> QVariant {
            // A missing or non-object "data" turns into an empty object, so the single check below
            // covers that case as well as a missing "complaint".
            const QJsonValue complaint = body.value(QLatin1String("data")).toObject().value(QLatin1String("complaint"));
            if (!complaint.isObject())
                throw json::ParseError(QStringLiteral("Exception: The value of \"complaint\" is not an object"));
            // Unlike the other requests here, this one delivers a parsed model inside the variant
            // rather than JSON.
            return QVariant::fromValue(ContactDolmetDetailsModel::fromJson(complaint.toObject()));
        },
        context, std::move(done));
}

void RemoteApi::postComplaintData(
    const QString& lessonId, const QString& description, const QString& title, const QObject* context, Done done)
{
    const JsonBody complaint = JsonBody()
                                   .add(QStringLiteral("title"), title)
                                   .add(QStringLiteral("description"), description)
                                   .add(QStringLiteral("lesson_id"), lessonId);
    // The fields are wrapped one level down, giving
    // {"complaint":{"title":...,"description":...,"lesson_id":...}}.
    request({"postComplaintData", "POST", QStringLiteral("/api/v2/complaints"), currentCourseLanguage(),
                BodyHeader::Accept, JsonBody().add(QStringLiteral("complaint"), complaint).toJson(), {}},
        dataOf, context, std::move(done));
}

void RemoteApi::cancelComplaint(const QString& complaintId, const QObject* context, Done done)
{
    request({"cancelComplaint", "PATCH", QStringLiteral("/api/v2/complaints/%1/cancel").arg(segment(complaintId)),
                fixedLocale, BodyHeader::Accept, std::nullopt, {}},
        dataOf, context, std::move(done));
}

void RemoteApi::fetchUserLessonProgressList(const QString& pageNumber, const QObject* context, Done done)
{
    request({"fetchUserLessonProgressList", "GET", QStringLiteral("/api/v2/user_progress_trackings") + pageQuery(pageNumber),
                currentCourseLanguage(), BodyHeader::Accept, std::nullopt, {}},
        wholeBody, context, std::move(done));
}

void RemoteApi::fetchLessonProgressAttemptsListFromServer(const QString& lessonId, const QObject* context, Done done)
{
    request({"fetchLessonProgressAttemptsListFromServer", "GET",
                QStringLiteral("/api/v2/user_progress_trackings/") + segment(lessonId), currentCourseLanguage(),
                BodyHeader::Accept, std::nullopt, {}},
        wholeBody, context, std::move(done));
}

void RemoteApi::getCertificateUrl(bool isMasterTest, const QObject* context, Done done)
{
    // Only the master test names a type; for any other certificate the parameter is left out
    // altogether.
    const QString path = isMasterTest ? QStringLiteral("/api/v2/generate_certificate?type=master")
                                      : QStringLiteral("/api/v2/generate_certificate");
    request({"getCertificateUrl", "GET", path, currentCourseLanguage(), BodyHeader::Accept, std::nullopt, {}}, wholeBody,
        context, std::move(done));
}

void RemoteApi::downloadCertificate(
    const QUrl& url, const QString& fileName, const QObject* context, std::function<void(bool saved)> done)
{
    // Calling an empty std::function throws, so a caller that wants no result gets a callback that
    // does nothing. The guard ties the callback to context, not the download itself.
    downloader_->downloadFile(url, fileName, guarded(context, done ? std::move(done) : [](bool) {}));
}

void RemoteApi::saveCurrentSublessonProgressOnServer(
    const QList<UserProgressTableData>& rows, const QObject* context, Done done)
{
    // The server has the rows once it took them, whether or not the caller is still there to hear it.
    uploadProgress(rows, currentCourseLanguage(), false, &dio_,
        [this, rows, deliver = done ? guarded(context, std::move(done)) : Done()](const APIResponse& result) {
            // The rows are marked before the caller is told, so a caller that reads the progress
            // store in its callback already finds them marked. The captured copy is the same list
            // that was uploaded, not whatever the store holds by now.
            if (result.isSuccess()) {
                try {
                    progress_.markOnServer(rows);
                } catch (const std::exception& error) {
                    // A failed marking is only logged: the upload did succeed, and the caller
                    // still receives that success.
                    Log::write(QStringLiteral("Exception occur in markOnServer: ") + QString::fromUtf8(error.what()));
                }
            }
            if (deliver)
                deliver(result);
        });
}

// Sends the rows in one request. The locale and the logout flag are parameters because they depend
// on who uploads; the ordinary save passes the current course language and false. Marking the rows
// afterwards is the caller's task, as nothing here touches the progress store.
void RemoteApi::uploadProgress(const QList<UserProgressTableData>& rows, const std::optional<QString>& locale,
    bool ofLogout, const QObject* context, Done done)
{
    // The clock is read once, so all rows without a time of their own get the same one.
    const QList<JsonBody> objects = progressObjects(rows, Platform::current().scheduler->nowMs());
    Log::write(QStringLiteral("data is ") + QString::fromUtf8(JsonBody::listToJson(objects)));
    const QByteArray body = JsonBody().add(QStringLiteral("data"), objects).toJson();
    Call call {"saveCurrentSublessonProgressOnServer", "POST", QStringLiteral("/api/v2/user_progress_trackings"), locale,
        BodyHeader::Accept, body, {}};
    call.ofLogout = ofLogout;
    request(call, wholeBody, context, std::move(done));
}

// Converts to UTC before formatting, which the closing Z promises. 03:00:00.250 at +05:30 becomes
// 21:30:00.250Z of the day before, with a space rather than a T between date and time.
QString RemoteApi::serverTimeText(const QDateTime& time)
{
    // Times carry milliseconds at most, so the microsecond digits never appear.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'Z';
}

// Builds the same body as uploadProgress, but with the time supplied by the caller, so the result
// can be had without the platform's clock or a request.
QByteArray RemoteApi::progressUploadBody(const QList<UserProgressTableData>& rows, qint64 nowMs)
{
    return JsonBody().add(QStringLiteral("data"), progressObjects(rows, nowMs)).toJson();
}

// Makes one object per row and keeps their order; no rows give an empty list, which is still sent
// as an empty "data" array.
QList<JsonBody> RemoteApi::progressObjects(const QList<UserProgressTableData>& rows, qint64 nowMs)
{
    QList<JsonBody> objects;
    for (const UserProgressTableData& row : rows) {
        // A row that never recorded its last update is sent with the time passed in, here read as
        // UTC milliseconds since the epoch.
        const QDateTime created = row.last_update_at_local.value_or(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC));
        // The stored completion flag becomes a JSON boolean, true for exactly 1 and false for
        // anything else. The marks are a constant 0 and are not read from the row.
        objects << JsonBody()
                       .add(QStringLiteral("lesson_id"), row.lesson_id)
                       .add(QStringLiteral("sub_lesson_id"), row.sublesson_id)
                       .add(QStringLiteral("status"), row.status)
                       .add(QStringLiteral("lesson_completed"), row.lesson_completed == 1)
                       .add(QStringLiteral("created_time"), serverTimeText(created))
                       .add(QStringLiteral("marks"), 0)
                       .add(QStringLiteral("speed"), row.speed)
                       .add(QStringLiteral("accuracy"), row.accuracy);
    }
    return objects;
}
