// The reference data body of the content server (and the seven reference files of an archive):
// decoded, then written as the content refresh writes it. A body is refused with a
// ContentJsonException or stored; nothing else may happen to it.

#include "fuzz_support.h"

#include "home/data/datasource/content_jobs.h"
#include "home/data/model/other_master_model.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::makeApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::decodeAndStore(QByteArrayView(data, qsizetype(size)), &other_master_model::OtherMasterModel::decode,
        [](ContentWriters& writers, const OtherMasterModelBaseEntity& otherMaster) {
            content_jobs::saveOtherMasterData(writers, QStringLiteral("MR"), otherMaster, [](double) {});
        });
    return 0;
}
