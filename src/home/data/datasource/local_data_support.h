#pragma once

// Small helpers shared by the local reads and writes of HomeRemoteDatasource.

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace local_data {

// A whole decimal number with an optional sign, white space around it ignored ("15", " -3 ").
// Nothing for anything else, the stored "null" among them.
std::optional<qint64> parseWholeNumber(const QString& text);
// A finite decimal number ("40", "37.5"), white space around it ignored; nothing otherwise.
std::optional<double> parseDecimalNumber(const QString& text);

// The course language stored in the preferences, as stored.
std::optional<QString> storedCourseLanguage();
// The stored course language, or a thrown db::DatabaseException naming the operation.
QString requireStoredCourseLanguage(const char* operation);

// The message of any exception, for a log line.
QString errorText(const std::exception& error);

template <typename T>
QList<T> toList(std::vector<T>&& rows)
{
    QList<T> list;
    list.reserve(static_cast<qsizetype>(rows.size()));
    for (T& row : rows)
        list.append(std::move(row));
    return list;
}

} // namespace local_data
