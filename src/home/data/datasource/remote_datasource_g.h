#pragma once

// The database base of HomeRemoteDatasource: its connection and one table object for each of
// the 40 tables, in creation order.

#include "core/database/generated_database.h"

#include "core/database/tables/all_tables.h"

#include <memory>
#include <vector>

class HomeRemoteDatasourceBase : public db::GeneratedDatabase {
public:
    explicit HomeRemoteDatasourceBase(std::unique_ptr<db::DatabaseConnection> connection);
    ~HomeRemoteDatasourceBase() override;

    // One getter per table: makes the table object on first use, the same object afterwards.
#define KORUMBELA_TABLE_GETTER(descriptor, Name, getter) const Name##Table& getter();
    KORUMBELA_ALL_TABLES(KORUMBELA_TABLE_GETTER)
#undef KORUMBELA_TABLE_GETTER

    // A new list of the 40 table objects in creation order (making those not yet made).
    std::vector<const db::TableInfo*> allSchemaEntities() override;

private:
#define KORUMBELA_TABLE_FIELD(descriptor, Name, getter) std::unique_ptr<Name##Table> getter##_;
    KORUMBELA_ALL_TABLES(KORUMBELA_TABLE_FIELD)
#undef KORUMBELA_TABLE_FIELD
};
