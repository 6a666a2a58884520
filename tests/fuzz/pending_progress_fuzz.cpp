// The pending-progress file: read as rows or refused whole, and rows read back as they were written.

#include "home/data/datasource/pending_progress_store.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<UserProgressTableData> rows;
    try {
        rows = PendingProgressStore::fromJson(file);
    } catch (const PendingProgressStore::Error&) {
        return 0;
    }
    // What was read is what a later write and read give back.
    if (PendingProgressStore::fromJson(PendingProgressStore::toJson(rows)) != rows)
        std::abort();
    return 0;
}
