#pragma once

// What the fuzz targets share: the application object that Qt's SQL drivers and event loop need,
// a database file of their own that every input starts on, and the road of a content body.

#include "core/platform/log.h"
#include "home/data/datasource/content_writers.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/content_json.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>

namespace fuzz {

// Qt SQL's list of connections is made on first use and goes, at exit, before whatever was made
// earlier; made before everything else, it outlives the connections that the statics still hold.
inline void keepTheConnectionListToTheEnd()
{
    QSqlDatabase::connectionNames();
}

// Made once, by LLVMFuzzerInitialize. The program's log lines would bury libFuzzer's.
inline void makeApplication(int* argc, char*** argv)
{
    keepTheConnectionListToTheEnd();
    static QCoreApplication application(*argc, *argv);
    Log::setSink([](const QString&) {});
}

// A database of 40 empty tables in a folder of its own, made on the first call. An input writes
// into it in a transaction that is rolled back, so the next one finds it empty again.
inline HomeRemoteDatasource& scratchDatabase()
{
    static QTemporaryDir folder;
    static HomeRemoteDatasource database(std::make_unique<db::DatabaseConnection>(
        [] { return folder.filePath(HomeRemoteDatasource::kDatabaseFileName); }));
    return database;
}

// Thrown to roll the input's writes back.
struct RollBack {
};

// A content body: checked by decode (which refuses with a ContentJsonException), then written by
// store into the scratch database as the content refresh writes it, and rolled back.
template <typename Decode, typename Store>
void decodeAndStore(QByteArrayView body, Decode decode, Store store)
{
    decltype(decode(body)) model;
    try {
        model = decode(body);
    } catch (const ContentJsonException&) {
        return;
    }
    HomeRemoteDatasource& database = scratchDatabase();
    ContentWriters writers(database);
    try {
        database.transaction([&] {
            store(writers, model);
            throw RollBack {};
        });
    } catch (const RollBack&) {
    }
}

} // namespace fuzz
