// The answers of the content server's account, list, contact, progress and media calls: every
// body is read by the shared failure mapping and by each reader the calls use. A body is refused
// with the readers' own errors, or read; nothing else may happen to it.

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/qt_scheduler.h"
#include "home/data/datasource/api_response.h"
#include "home/data/model/final_user_details_model.h"
#include "home/data/model/json_reader.h"
#include "home/data/model/server_list_models.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <cstdint>
#include <functional>

namespace {

void read(const std::function<void()>& reader)
{
    try {
        reader();
    } catch (const json::ParseError&) {
    } catch (const api::FormatError&) {
    }
}

QJsonObject member(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toObject();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    // A progress row without a time takes the clock's.
    static Platform platform;
    platform.scheduler = std::make_unique<QtScheduler>();
    Platform::setCurrent(&platform);
    Log::setSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    // An answer that is not 200: a success status gives the body as text, an error its message.
    for (const HttpOutcome& outcome : {HttpOutcome::replied(201, body),
             HttpOutcome::failed(HttpFailureKind::ClientError, HttpReply {422, body}),
             HttpOutcome::failed(HttpFailureKind::ClientError, HttpReply {500, body})})
        api::mapFailure(outcome);

    const std::optional<QJsonObject> answer = api::jsonObjectOf(body);
    if (!answer)
        return 0;
    const QJsonObject payload = member(*answer, "data");
    read([&] { FinalUserDetailsModel::fromJson(member(payload, "user")); });
    read([&] { FinalUserDetailsModel::fromJson(*answer); });
    read([&] { NotificationListModel::fromJson(payload); });
    read([&] { ContactDolmetStatusListModel::fromJson(payload); });
    read([&] { ContactDolmetDetailsModel::fromJson(member(payload, "complaint")); });
    read([&] { UserLessonProgressStatusListModel::fromJson(payload); });
    read([&] { DownloadMediaModel::fromJson(*answer); });
    return 0;
}
