/*
 * Expands the one table list twice: into a getter per table and into the list of schema entities,
 * so the two cannot drift apart. A getter builds its table object on the first call and keeps it
 * in its field, and listing the entities goes through those same getters.
 */
#include "home/data/datasource/remote_datasource_g.h"

HomeRemoteDatasourceBase::HomeRemoteDatasourceBase(std::unique_ptr<db::DatabaseConnection> connection)
    : GeneratedDatabase(std::move(connection))
{
}

HomeRemoteDatasourceBase::~HomeRemoteDatasourceBase() = default;

#define KORUMBELA_TABLE_GETTER(descriptor, Name, getter)                    \
    const Name##Table& HomeRemoteDatasourceBase::getter()       \
    {                                                           \
        if (!getter##_)                                         \
            getter##_ = std::make_unique<Name##Table>(*this);   \
        return *getter##_;                                      \
    }
KORUMBELA_ALL_TABLES(KORUMBELA_TABLE_GETTER)
#undef KORUMBELA_TABLE_GETTER

std::vector<const db::TableInfo*> HomeRemoteDatasourceBase::allSchemaEntities()
{
#define KORUMBELA_TABLE_ENTRY(descriptor, Name, getter) &getter(),
    return {KORUMBELA_ALL_TABLES(KORUMBELA_TABLE_ENTRY)};
#undef KORUMBELA_TABLE_ENTRY
}
