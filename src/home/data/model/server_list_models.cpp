/*
 * Turns the server's JSON answers into the list and item structs. Each list's fromJson names its
 * array key and item type to parsePage, which parses the items in array order and then reads the
 * total. An item parser reads its fields one after another and stops at the first that throws, so
 * the order of the reads decides which failure is reported. Some members are only checked and not
 * stored, yet a bad one still fails the item and with it the whole page.
 */
#include "home/data/model/server_list_models.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/data/model/json_reader.h"

#include <QJsonDocument>

using namespace json;

namespace {

// The items under key, each parsed by Item::fromJson, and `total_count`; any failure comes out
// wrapped once more.
template <typename Item>
QList<Item> parsePage(const QJsonObject& json, const QString& key, qint64& totalCount)
{
    // An item's failure X was already wrapped by the item's own fromJson, so it leaves here as
    // "Exception: Exception: X"; a bad `total_count` leaves as "Exception: X".
    return rethrowAsException<QList<Item>>([&] {
        QList<Item> items;
        // One bad item ends the loop, and the items parsed before it are lost with the local list:
        // a page is whole or not there.
        for (const QJsonObject& item : requiredObjectList(json, key))
            items << Item::fromJson(item);
        // Written last, so the caller's count stays as it was when an item or the count itself
        // fails. It is not compared with the number of items read.
        totalCount = integer(json, QStringLiteral("total_count"));
        return items;
    });
}

} // namespace

NotificationDetailsModel NotificationDetailsModel::fromJson(const QJsonObject& json)
{
    return rethrowAsException<NotificationDetailsModel>([&] {
        NotificationDetailsModel n;
        n.id = integer(json, QStringLiteral("id"));
        n.title = text(json, QStringLiteral("title"));
        n.description = text(json, QStringLiteral("description"));
        n.resourceId = integer(json, QStringLiteral("resource_id"));
        n.createdAt = dateTime(json, QStringLiteral("created_at"));
        // Called for its check alone: no field keeps the type.
        expectText(json, QStringLiteral("notification_type"));
        return n;
    });
}

NotificationListModel NotificationListModel::fromJson(const QJsonObject& json)
{
    // Written ahead of parsePage so that an answer it rejects is in the log too; Compact keeps the
    // object on one line.
    Log::write(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    NotificationListModel list;
    list.notifications = parsePage<NotificationDetailsModel>(json, QStringLiteral("notifications"), list.totalCount);
    return list;
}

ContactDolmetDetailsModel ContactDolmetDetailsModel::fromJson(const QJsonObject& json)
{
    return rethrowAsException<ContactDolmetDetailsModel>([&] {
        ContactDolmetDetailsModel c;
        c.id = integer(json, QStringLiteral("id"));
        c.title = text(json, QStringLiteral("title"));
        c.description = text(json, QStringLiteral("description"));
        c.languageCode = text(json, QStringLiteral("language_code"));
        c.status = text(json, QStringLiteral("status"));
        c.createdAt = dateTime(json, QStringLiteral("created_at"));
        c.uniqueId = text(json, QStringLiteral("unique_id"));
        c.lessonName = text(json, QStringLiteral("lesson_name"));
        c.resolveComment = text(json, QStringLiteral("resolve_comment"));
        // These four members are checked but not kept. `updated_at` is checked as text only, while
        // `created_at` above must also read as a date.
        expectText(json, QStringLiteral("rejection_reason"));
        expectInteger(json, QStringLiteral("student_id"));
        expectInteger(json, QStringLiteral("created_by_id"));
        expectText(json, QStringLiteral("updated_at"));
        return c;
    });
}

ContactDolmetStatusListModel ContactDolmetStatusListModel::fromJson(const QJsonObject& json)
{
    ContactDolmetStatusListModel list;
    // No rethrowAsException here: parsePage has already wrapped the failure, and a second wrap
    // would put one more "Exception: " before the message.
    list.complaints = parsePage<ContactDolmetDetailsModel>(json, QStringLiteral("complaints"), list.totalCount);
    return list;
}

UserProgressModel UserProgressModel::fromJson(const QJsonObject& json)
{
    return rethrowAsException<UserProgressModel>([&] {
        UserProgressModel p;
        // Must be there as an integer, although the model has no field for it.
        expectInteger(json, QStringLiteral("id"));
        p.lessonId = integer(json, QStringLiteral("lesson_id"));
        p.lessonNumber = integer(json, QStringLiteral("lesson_number"));
        p.lessonName = text(json, QStringLiteral("lesson_name"));
        p.languageCode = text(json, QStringLiteral("language_code"));
        p.status = text(json, QStringLiteral("status"));
        p.subLessonId = integer(json, QStringLiteral("sub_lesson_id"));
        const QJsonValue updated = json.value(QLatin1String("last_update_at_server"));
        // A missing key (undefined) and an explicit null both take the scheduler's present time;
        // any other value has to pass dateTime or the record fails. Both branches end in local
        // time, as the field requires.
        p.lastUpdateAtServer = updated.isUndefined() || updated.isNull()
            ? QDateTime::fromMSecsSinceEpoch(Platform::current().scheduler->nowMs()).toLocalTime()
            : dateTime(json, QStringLiteral("last_update_at_server")).toLocalTime();
        p.lessonCompleted = flag(json, QStringLiteral("lesson_completed"));
        p.attemptCount = integer(json, QStringLiteral("attempt_count"));
        p.score = real(json, QStringLiteral("score"));
        p.accuracy = real(json, QStringLiteral("accuracy"));
        p.speed = real(json, QStringLiteral("speed"));
        return p;
    });
}

UserLessonProgressStatusListModel UserLessonProgressStatusListModel::fromJson(const QJsonObject& json)
{
    UserLessonProgressStatusListModel list;
    list.userProgressTrackings
        = parsePage<UserProgressModel>(json, QStringLiteral("user_progress_trackings"), list.totalCount);
    return list;
}

DownloadMediaModel DownloadMediaModel::fromJson(const QJsonObject& json)
{
    const QJsonValue zipFile = json.value(QLatin1String("zip_file"));
    // Also true for a missing key or a null, while an empty text passes. Thrown outside
    // rethrowAsException, so the message carries no "Exception: " in front.
    if (!zipFile.isString())
        throw ParseError(QStringLiteral("The value of \"zip_file\" is not a text"));
    return {zipFile.toString()};
}
