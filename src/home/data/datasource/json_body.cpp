/*
 * Builds JSON object text piece by piece: add() turns each value into finished JSON bytes at once,
 * and toJson() only joins the stored pieces. A nested body is copied as it stands when added, so
 * later changes to it do not show in the outer one.
 */
#include "home/data/datasource/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// One JSON value as text: written inside a one-element array, whose brackets are then dropped.
QByteArray encode(const QJsonValue& value)
{
    // The text "a" is wrapped as ["a"], 5 bytes, and mid(1, 3) leaves "a" with its quotes.
    const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

JsonBody& JsonBody::add(const QString& key, const QJsonValue& value)
{
    members_.append({key, encode(value)});
    return *this;
}

JsonBody& JsonBody::add(const QString& key, const JsonBody& object)
{
    members_.append({key, object.toJson()});
    return *this;
}

JsonBody& JsonBody::add(const QString& key, const QList<JsonBody>& objects)
{
    members_.append({key, listToJson(objects)});
    return *this;
}

QByteArray JsonBody::listToJson(const QList<JsonBody>& objects)
{
    QByteArray list = "[";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (i > 0)
            list += ',';
        list += objects[i].toJson();
    }
    return list + ']';
}

QByteArray JsonBody::toJson() const
{
    QByteArray text = "{";
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (i > 0)
            text += ',';
        text += encode(members_[i].first) + ':' + members_[i].second;
    }
    return text + '}';
}
