#pragma once

// Helpers of the content import tests: the fixture bodies, edits of a decoded body at a path,
// and a capture of the log lines (which may come from a worker thread).

#include "core/platform/log.h"
#include "home/data/model/content_json.h"
#include "support/busy_machine.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QFuture>
#include <QCoreApplication>

#include <atomic>

#include <optional>
#include <stdexcept>

// In a namespace of their own: other test helpers share the test executable.
namespace content_test {

inline QByteArray readFixture(const QString& relativePath)
{
    QFile file(QStringLiteral(KORUMBELA_FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + relativePath.toStdString());
    return file.readAll();
}

// A JSON text as a tree of values, to be looked at or edited.
inline QCborValue decodedTree(QByteArrayView text)
{
    return ContentDocument(text).root().toAny();
}

inline QCborMap fixtureBody(const QString& relativePath)
{
    return decodedTree(readFixture(relativePath)).toMap();
}

// A tree as JSON text that decodes to the same tree: a number with a fraction keeps it (12.0), an
// object keeps the order of its keys. (Qt's writer would write 12.0 as 12.)
inline QByteArray jsonText(const QCborValue& value)
{
    if (value.isArray()) {
        QByteArrayList items;
        for (const QCborValue& item : value.toArray())
            items << jsonText(item);
        return '[' + items.join(',') + ']';
    }
    if (value.isMap()) {
        QByteArrayList members;
        const QCborMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members << jsonText(it.key()) + ':' + jsonText(it.value());
        return '{' + members.join(',') + '}';
    }
    if (value.isString()) {
        const QByteArray wrapped = QJsonDocument(QJsonArray {value.toString()}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    }
    return jsonAnyText(value).toUtf8(); // numbers, booleans, null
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

// Collects every log line while it lives, also lines written by a worker thread.
class LogLines {
public:
    LogLines()
    {
        previous_ = Log::setSink([this](const QString& line) {
            const bool onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            QMutexLocker lock(&mutex_);
            lines_.append(line);
            if (!onUiThread)
                workerLines_.append(line);
        });
    }
    ~LogLines() { Log::setSink(previous_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    // The lines written by a thread other than the UI thread.
    QStringList workerLines() const
    {
        QMutexLocker lock(&mutex_);
        return workerLines_;
    }

private:
    mutable QMutex mutex_;
    QStringList lines_;
    QStringList workerLines_;
    Log::Sink previous_;
};

// A value as the dumps show it: NULL, an integer bare, a text in quotes with \\ \" \r \n escaped.
inline QString dumpValue(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toString();
    QString text = value.toString();
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    return u'"' + text + u'"';
}

// Every row of the content tables (those with a course_language_id), table by table in creation
// order and row by row in insertion order: "table | column=value, ...". With a code, only that
// code's rows (exact match).
inline QStringList dumpContentRows(const QString& databasePath, const std::optional<QString>& courseLanguage = std::nullopt)
{
    static std::atomic<int> counter {0};
    const QString name = QStringLiteral("content_dump_%1").arg(++counter);
    QStringList lines;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(databasePath);
        if (!database.open())
            throw std::runtime_error(database.lastError().text().toStdString());
        QStringList tables;
        {
            QSqlQuery query(database);
            if (!query.exec(QStringLiteral("SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND EXISTS "
                                           "(SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'course_language_id') "
                                           "ORDER BY m.rowid")))
                throw std::runtime_error(query.lastError().text().toStdString());
            while (query.next())
                tables << query.value(0).toString();
        }
        for (const QString& table : tables) {
            QSqlQuery query(database);
            // Table names come from the file's own catalogue; the code is bound.
            query.prepare(QStringLiteral("SELECT * FROM \"") + table + QStringLiteral("\"")
                + (courseLanguage ? QStringLiteral(" WHERE course_language_id = ?") : QString()) + QStringLiteral(" ORDER BY rowid"));
            if (courseLanguage)
                query.addBindValue(*courseLanguage);
            if (!query.exec())
                throw std::runtime_error(query.lastError().text().toStdString());
            while (query.next()) {
                QStringList cells;
                const QSqlRecord record = query.record();
                for (int i = 0; i < record.count(); ++i)
                    cells << record.fieldName(i) + u'=' + dumpValue(query.value(i));
                lines << table + QStringLiteral(" | ") + cells.join(QStringLiteral(", "));
            }
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return lines;
}

// Everything below `root`, sorted, without following links: "path/" for a folder, "path = bytes"
// for a file, "path -> target" for a symbolic link. Two snapshots are equal when nothing changed.
inline QStringList folderSnapshot(const QString& root)
{
    QStringList entries;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = base.relativeFilePath(path);
        if (info.isSymLink()) {
            entries << relative + QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isDir()) {
            entries << relative + u'/';
        } else {
            QFile file(path);
            entries << relative + QStringLiteral(" = ")
                + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<unreadable>"));
        }
    }
    entries.sort();
    return entries;
}

// Waits for a background job, letting the UI thread deliver its progress and continuations.
template <typename T>
T resultOf(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, busyMachineLimitMs))
        throw std::runtime_error("the job did not finish");
    QCoreApplication::processEvents();
    return future.result();
}

} // namespace content_test
