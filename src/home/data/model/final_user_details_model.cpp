/*
 * Builds a user record out of the server's JSON object with the json readers. A value that a
 * reader refuses throws json::ParseError out of fromJson, so a caller gets a complete record or
 * none.
 */
#include "home/data/model/final_user_details_model.h"

#include "home/data/model/json_reader.h"

FinalUserDetailsModel FinalUserDetailsModel::fromJson(const QJsonObject& json)
{
    using namespace json;
    FinalUserDetailsModel user;
    user.id = integer(json, QStringLiteral("id"));
    user.name = text(json, QStringLiteral("name"));
    user.email = text(json, QStringLiteral("email"));
    user.mobile = text(json, QStringLiteral("mobile"));
    user.createdAt = dateTime(json, QStringLiteral("created_at"));
    // Parsed for the check alone: a malformed date fails the record although nothing keeps it.
    dateTime(json, QStringLiteral("updated_at"));
    user.deviceId = text(json, QStringLiteral("device_id"));
    user.pin = text(json, QStringLiteral("pin"));
    user.gender = text(json, QStringLiteral("gender"));
    for (auto [field, key] : {std::pair {&user.latitude, "latitude"}, std::pair {&user.longitude, "longitude"}}) {
        // Coordinates keep the JSON kind they came in, such as number or text; missing and null
        // both turn into an empty text.
        const QJsonValue value = json.value(QLatin1String(key));
        *field = value.isUndefined() || value.isNull() ? QJsonValue(QString()) : value;
    }
    user.userType = text(json, QStringLiteral("user_type"), QStringLiteral("Individual"));
    user.dob = dateTime(json, QStringLiteral("dob"));
    user.state = text(json, QStringLiteral("state"));
    // Unlike the keys with defaults, a missing or null list fails here.
    user.topics = requiredTextList(json, QStringLiteral("topics"));
    user.lessonLockingFlag = flag(json, QStringLiteral("lesson_locking_flag"));
    expectInteger(json, QStringLiteral("role_id"));
    expectInteger(json, QStringLiteral("language_id"));
    return user;
}
