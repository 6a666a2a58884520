/*
 * Reads what paging needs from a server answer: the page count and the "data" object.
 */
#include "home/presentation/logic/server_lists/paged_list.h"

#include "home/data/model/json_reader.h"

#include <QJsonValue>

int PagedListNotifier::pageCountFor(qint64 totalCount)
{
    // Rounds up: 21 items give 31 / 10 = 3, 20 give 29 / 10 = 2.
    return totalCount <= 0 ? 0 : int((totalCount + 9) / 10);
}

QJsonObject PagedListNotifier::dataOf(const ApiSuccessResponse& success)
{
    const QJsonObject body = success.response.toJsonObject();
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        throw json::ParseError(QStringLiteral("Exception: The answer holds no \"data\" object"));
    return data.toObject();
}
