#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// A JSON object written with its keys in the order they were added (QJsonObject sorts them), for
// request bodies that the server reads in a fixed order.
class JsonBody {
public:
    JsonBody& add(const QString& key, const QJsonValue& value);
    JsonBody& add(const QString& key, const JsonBody& object);
    JsonBody& add(const QString& key, const QList<JsonBody>& objects);

    // Compact UTF-8 JSON text.
    QByteArray toJson() const;
    static QByteArray listToJson(const QList<JsonBody>& objects);

private:
    QList<QPair<QString, QByteArray>> members_; // key and its value already written
};
