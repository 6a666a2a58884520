/*
 * Stores progress rows as JSON lists on disk and gives them back. A change runs as read, edit in
 * memory, write: add appends to what readableRowsOf gives, remove takes rows out of what rowsOf
 * gives, and write puts the whole list back. Reading has a strict form that throws and a tolerant
 * one that moves a bad file aside and goes on with no rows. The folder path is the only state held
 * in memory, so calls affect each other through the files alone.
 */
#include "home/data/datasource/pending_progress_store.h"

#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/regular_file.h"
#include "home/data/model/json_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue timeValue(const std::optional<QDateTime>& time)
{
    // No time is written as JSON null, which timeOf turns back into nullopt. A time keeps only its
    // instant in milliseconds, not its zone.
    return time ? QJsonValue(time->toMSecsSinceEpoch()) : QJsonValue();
}

// A file of ours holds no other number where an integer goes.
qint64 wholeNumberOf(const QJsonValue& value, const char* what)
{
    const std::optional<qint64> number = json::wholeNumber(value);
    if (!number)
        throw PendingProgressStore::Error(std::string(what) + " is not a whole number that fits");
    return *number;
}

std::optional<QDateTime> timeOf(const QJsonValue& value)
{
    // Only a stored null means no time. A missing key gives an undefined value, for which isNull
    // is false, so it goes on to the whole-number check.
    if (value.isNull())
        return std::nullopt;
    // The result is in UTC whatever zone the row had when it was written. QDateTime compares
    // instants, so it still equals the time it came from.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(wholeNumberOf(value, "a time"), Qt::UTC);
    if (!time.isValid())
        throw PendingProgressStore::Error("a time is out of range");
    return time;
}

QString textOf(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isString())
        throw PendingProgressStore::Error(std::string("a row has no text \"") + key + '"');
    return value.toString();
}

double numberOf(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    // JSON has one number type, so isDouble also accepts a whole number such as 97.
    if (!value.isDouble())
        throw PendingProgressStore::Error(std::string("a row has no number \"") + key + '"');
    return value.toDouble();
}

qint64 integerOf(const QJsonObject& row, const char* key)
{
    return wholeNumberOf(row.value(QLatin1String(key)), (std::string("the row's \"") + key + '"').c_str());
}

} // namespace

PendingProgressStore::PendingProgressStore(QString folder)
    : folder_(std::move(folder))
{
}

QString PendingProgressStore::fileOf(std::optional<qint64> userId) const
{
    // Learner 42 gets pending_progress_42.json; no learner gets pending_progress_unassigned.json.
    const QString owner = userId ? QString::number(*userId) : QStringLiteral("unassigned");
    return folder_ + QStringLiteral("/pending_progress_") + owner + QStringLiteral(".json");
}

QByteArray PendingProgressStore::toJson(const QList<UserProgressTableData>& rows)
{
    QJsonArray list;
    for (const UserProgressTableData& row : rows) {
        list.append(QJsonObject {
            {QStringLiteral("id"), row.id},
            {QStringLiteral("lesson_id"), row.lesson_id},
            {QStringLiteral("lesson_name"), row.lesson_name},
            {QStringLiteral("language"), row.language},
            {QStringLiteral("status"), row.status},
            {QStringLiteral("sublesson_id"), row.sublesson_id},
            {QStringLiteral("lesson_completed"), row.lesson_completed},
            {QStringLiteral("last_update_at_server"), timeValue(row.last_update_at_server)},
            {QStringLiteral("last_update_at_local"), timeValue(row.last_update_at_local)},
            {QStringLiteral("speed"), row.speed},
            {QStringLiteral("accuracy"), row.accuracy},
            {QStringLiteral("score"), row.score},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<UserProgressTableData> PendingProgressStore::fromJson(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse failure leaves a null document, which is no array either, so this one test catches
    // broken JSON as well as valid JSON of another shape, such as an object. The parser's own
    // message is used only in the first case.
    if (!document.isArray())
        throw Error(error.error != QJsonParseError::NoError ? error.errorString().toStdString() : "not a list of rows");
    QList<UserProgressTableData> rows;
    // One bad row fails the whole list, so a caller never gets part of a file and then writes that
    // part back over the rest.
    for (const QJsonValue& item : document.array()) {
        if (!item.isObject())
            throw Error("a row is not an object");
        const QJsonObject object = item.toObject();
        UserProgressTableData row;
        row.id = integerOf(object, "id");
        row.lesson_id = textOf(object, "lesson_id");
        row.lesson_name = textOf(object, "lesson_name");
        row.language = textOf(object, "language");
        row.status = textOf(object, "status");
        row.sublesson_id = textOf(object, "sublesson_id");
        row.lesson_completed = integerOf(object, "lesson_completed");
        row.last_update_at_server = timeOf(object.value(QLatin1String("last_update_at_server")));
        row.last_update_at_local = timeOf(object.value(QLatin1String("last_update_at_local")));
        row.speed = numberOf(object, "speed");
        row.accuracy = numberOf(object, "accuracy");
        row.score = numberOf(object, "score");
        rows.append(row);
    }
    return rows;
}

QString PendingProgressStore::nextLoginFile() const
{
    return folder_ + QStringLiteral("/pending_progress_next_login.json");
}

QList<UserProgressTableData> PendingProgressStore::rowsIn(const QString& path)
{
    const regular_file::Contents file = regular_file::readWhole(path);
    // Only a missing file counts as no rows. One that exists with no bytes in it goes to fromJson
    // and throws.
    switch (file.outcome) {
    case regular_file::Contents::Outcome::Absent: return {};
    case regular_file::Contents::Outcome::Read: return fromJson(file.bytes);
    default: throw Error(("the pending progress cannot be read: " + file.error).toStdString());
    }
}

void PendingProgressStore::setAsideDamaged(const QString& path, const Error& error)
{
    // The move must succeed before anyone goes on with an empty list: add would otherwise replace
    // the unreadable file and lose what it holds.
    const std::optional<QString> aside = regular_file::setAside(path);
    if (!aside)
        throw Error(std::string("the pending progress cannot be read and not be moved aside: ") + error.what());
    Log::write(QStringLiteral("The pending progress file could not be read (") + QString::fromUtf8(error.what())
        + QStringLiteral("); it was moved aside to ") + QFileInfo(*aside).fileName());
}

QList<UserProgressTableData> PendingProgressStore::readableRowsIn(const QString& path)
{
    try {
        return rowsIn(path);
    } catch (const Error& error) {
        setAsideDamaged(path, error);
        return {};
    }
}

QList<UserProgressTableData> PendingProgressStore::rowsOf(std::optional<qint64> userId) const
{
    return rowsIn(fileOf(userId));
}

QList<UserProgressTableData> PendingProgressStore::readableRowsOf(std::optional<qint64> userId)
{
    return readableRowsIn(fileOf(userId));
}

void PendingProgressStore::add(std::optional<qint64> userId, const QList<UserProgressTableData>& rows)
{
    if (rows.isEmpty())
        return;
    // The old rows are read, and a damaged file moved aside, before write creates the new one
    // under the same name. Rows are not compared, so adding the same row twice keeps it twice.
    write(fileOf(userId), readableRowsOf(userId) + rows);
}

void PendingProgressStore::addForNextLogin(const QList<UserProgressTableData>& rows)
{
    if (rows.isEmpty())
        return;
    write(nextLoginFile(), readableRowsIn(nextLoginFile()) + rows);
}

int PendingProgressStore::handNextLoginRowsTo(qint64 userId)
{
    const QList<UserProgressTableData> rows = readableRowsIn(nextLoginFile());
    if (rows.isEmpty())
        return 0;
    // Written to the learner first: a run cut off in between sends them twice rather than never.
    add(userId, rows);
    QFile file(nextLoginFile());
    if (!file.remove())
        throw Error(("the progress kept for the next login cannot be removed: " + file.errorString()).toStdString());
    return int(rows.size());
}

QStringList PendingProgressStore::setAsideUnreadable()
{
    QStringList setAside;
    // The pattern also matches the unassigned and next-login files. A file already moved aside no
    // longer ends in .json and is not picked up again. The wide filter lists folders and special
    // files too, so that rowsIn can reject them.
    const QStringList names = QDir(folder_).entryList({QStringLiteral("pending_progress_*.json")},
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder_ + u'/' + name;
        try {
            // The rows are dropped; the call matters only for the Error it may throw.
            rowsIn(path);
        } catch (const Error& damage) {
            try {
                setAsideDamaged(path, damage);
                // Reached only after the move worked, so the result lists no file that stayed in
                // place.
                setAside.append(name);
            } catch (const Error& error) {
                Log::write(QStringLiteral("Exception occur in checking the pending progress: ") + QString::fromUtf8(error.what()));
            }
        }
    }
    return setAside;
}

void PendingProgressStore::remove(qint64 userId, const QList<UserProgressTableData>& rows)
{
    // The strict read is used here: a damaged file throws and stays where it is.
    QList<UserProgressTableData> kept = rowsOf(userId);
    const qsizetype before = kept.size();
    // Each given row takes out one equal row. From A, A, B, removing A leaves A, B. Rows added
    // since the caller read the list stay.
    for (const UserProgressTableData& row : rows)
        kept.removeOne(row);
    // Nothing matched, so the file is left untouched. This also covers a missing file, which would
    // make the removal below fail.
    if (kept.size() == before)
        return;
    if (!kept.isEmpty()) {
        write(fileOf(userId), kept);
        return;
    }
    QFile file(fileOf(userId));
    if (!file.remove())
        throw Error(("the pending progress cannot be removed: " + file.errorString()).toStdString());
}

void PendingProgressStore::write(const QString& path, const QList<UserProgressTableData>& rows) const
{
    if (!QDir().mkpath(folder_))
        throw Error("the application-data folder cannot be made");
    const WriteOutcome written = CheckedFileWrite::replace(path, toJson(rows));
    if (!written.newComplete())
        throw Error(("the pending progress cannot be written: " + written.error).toStdString());
}
