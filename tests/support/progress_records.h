#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

// "<sub-lesson> <status>" of each progress record the server holds, sorted.
inline QStringList describeProgressRecords(const QJsonArray& records)
{
    QStringList rows;
    for (const QJsonValue& record : records)
        rows << QString::number(record[QStringLiteral("sub_lesson_id")].toInteger()) + u' '
                + record[QStringLiteral("status")].toString();
    rows.sort();
    return rows;
}
