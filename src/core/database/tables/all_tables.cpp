// The members of every table's row, companion and table classes, from the tables' descriptors.

#include "core/database/tables/all_tables.h"

#include "core/database/generated_table_impl.h"

#define KORUMBELA_DEFINE_TABLE(descriptor, Name, getter) descriptor(KORUMBELA_TABLE_DEFINITIONS)
KORUMBELA_ALL_TABLES(KORUMBELA_DEFINE_TABLE)
#undef KORUMBELA_DEFINE_TABLE
