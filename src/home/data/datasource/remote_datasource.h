#pragma once

#include "home/data/datasource/remote_datasource_g.h"

#include <QString>

#include <memory>

// The application's database object: the local SQLite file of lessons, configuration, reference
// data and progress. Every data operation lives on it; each family of operations is declared
// here and defined in a source file of its own beside this one.
//
// Each thread has its own instance (instance()): the UI thread's is the shared one that lives for
// the whole run; a background job's thread gets one with its own connection to the same file.
class HomeRemoteDatasource : public HomeRemoteDatasourceBase {
public:
    static constexpr int kSchemaVersion = 2;
    // Directly inside the application-support folder, no extension.
    static inline const QString kDatabaseFileName = QStringLiteral("korumbela_database_client_release_2");

    // Over the lazy connection of openConnection().
    HomeRemoteDatasource();
    explicit HomeRemoteDatasource(std::unique_ptr<db::DatabaseConnection> connection);
    ~HomeRemoteDatasource() override;

    // The calling thread's instance, made on first use. Opening nothing until the first statement.
    static HomeRemoteDatasource& instance();
    // Drops the calling thread's instance and closes its connection (the end of a background job).
    static void closeInstance();

    int schemaVersion() const override { return kSchemaVersion; }
    db::MigrationStrategy migration() override;

private:
    // The upgrade from a stored schema version below 2.
    void upgradeFromVersion1(db::Migrator& migrator);
};

// A new lazy connection to kDatabaseFileName in the platform's application-support folder.
// Opening it fails with OpeningFailedException("something") (the reason goes to the log) when
// the folder cannot be found or the file cannot be opened or created.
std::unique_ptr<db::DatabaseConnection> openConnection();
