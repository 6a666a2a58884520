#pragma once

// Helpers of the content import tests: the fixture bodies, edits of a decoded body at a path,
// and a capture of the log lines (which may come from a worker thread).

#include "core/platform/log.h"
#include "home/data/model/content_json.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <optional>
#include <stdexcept>

inline QByteArray readFixture(const QString& relativePath)
{
    QFile file(QStringLiteral(KORUMBELA_FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + relativePath.toStdString());
    return file.readAll();
}

inline QCborMap fixtureBody(const QString& relativePath)
{
    return decodeContentJsonObject(readFixture(relativePath));
}

// A copy of `root` with the value at `path` replaced (nothing: removed). A path part made of
// digits is a list index, any other part an object key.
inline QCborValue editedAt(const QCborValue& root, QStringList path, const std::optional<QCborValue>& value)
{
    if (path.isEmpty())
        return value.value_or(QCborValue());
    const QString head = path.takeFirst();
    bool isIndex = false;
    const int index = head.toInt(&isIndex);
    if (isIndex) {
        QCborArray array = root.toArray();
        if (path.isEmpty() && !value)
            array.removeAt(index);
        else
            array[index] = editedAt(array.at(index), path, value);
        return array;
    }
    QCborMap map = root.toMap();
    if (path.isEmpty() && !value)
        map.remove(head);
    else
        map[head] = editedAt(map.value(head), path, value);
    return map;
}

inline QCborMap edited(const QCborMap& body, const QString& dottedPath, const std::optional<QCborValue>& value)
{
    return editedAt(body, dottedPath.split(u'.'), value).toMap();
}

// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture()
    {
        previous_ = Log::setSink([this](const QString& line) {
            QMutexLocker lock(&mutex_);
            lines_.append(line);
        });
    }
    ~LogCapture() { Log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }

private:
    mutable QMutex mutex_;
    QStringList lines_;
    Log::Sink previous_;
};
