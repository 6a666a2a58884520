/*
 * Opens a Qt SQLite connection on a given path and runs statements and scripts on it; a failed
 * prepare or execution throws std::runtime_error with the driver's message and the SQL. The object
 * holds only the connection's name, and calls look the connection up by it in Qt's registry. A
 * script file goes through runScript, which hands exec one statement at a time, while scalar and
 * column reduce what rows returns.
 */
#pragma once

// Raw access to a database file from tests, on a connection of its own, beside the program's.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <stdexcept>

class SqliteFile {
public:
    explicit SqliteFile(const QString& path)
        : name_(QStringLiteral("test_raw_%1").arg(++counter()))
    {
        // Qt replaces a connection when its name is added again, so each object takes a new
        // number: test_raw_1, then test_raw_2, and both can be open together.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        database.setDatabaseName(path);
        if (!database.open())
            throw std::runtime_error(database.lastError().text().toStdString());
    }

    ~SqliteFile()
    {
        // The handle is a temporary that dies with this statement. One still alive at
        // removeDatabase would make Qt warn that the connection is in use.
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }

    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (!query.prepare(sql))
            throw std::runtime_error((query.lastError().text() + QStringLiteral(": ") + sql).toStdString());
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error((query.lastError().text() + QStringLiteral(": ") + sql).toStdString());
        query.finish();
    }

    // Runs a script whose statements end with ";" at the end of a line; "--" lines are comments.
    void runScript(const QString& script)
    {
        QString statement;
        for (const QString& line : script.split(u'\n')) {
            if (line.trimmed().startsWith(QStringLiteral("--")))
                continue;
            statement += line + u'\n';
            // Only the end of a line is looked at, so a trigger body with inner lines ending in
            // ";" would be cut at the first of them.
            if (line.trimmed().endsWith(u';')) {
                exec(statement.trimmed());
                statement.clear();
            }
        }
    }

    void runScriptFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + path).toStdString());
        runScript(QString::fromUtf8(file.readAll()));
    }

    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw std::runtime_error((query.lastError().text() + QStringLiteral(": ") + sql).toStdString());
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error((query.lastError().text() + QStringLiteral(": ") + sql).toStdString());
        QList<QVariantList> result;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            result.append(row);
        }
        query.finish();
        return result;
    }

    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        const QList<QVariantList> result = rows(sql, values);
        // No row gives an invalid QVariant instead of an error.
        return result.isEmpty() ? QVariant() : result.first().value(0);
    }

    QStringList column(const QString& sql)
    {
        QStringList values;
        for (const QVariantList& row : rows(sql))
            values.append(row.value(0).toString());
        // A NULL turns into an empty string here, so use rows where the difference matters.
        return values;
    }

private:
    static std::atomic<int>& counter()
    {
        // One value for the whole program, however many sources include the header; atomic, so two
        // threads never draw the same number.
        static std::atomic<int> value {0};
        return value;
    }

    QString name_;
};
