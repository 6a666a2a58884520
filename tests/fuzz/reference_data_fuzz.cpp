// The reference data body of the content server (and the seven reference files of an archive), as
// the content refresh takes it: checked, then read again while it is written. A body is refused by
// the check with a ContentJsonException or stored; a body the check passed that the writing
// refuses is a fault.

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
    fuzz::decodeAndStore(
        QByteArrayView(data, qsizetype(size)),
        [](QByteArrayView text) {
            OtherMasterContentBody body {{text.toByteArray()}};
            other_master_model::OtherMasterModel::check(body.texts);
            return body;
        },
        [](ContentWriters& writers, const OtherMasterContentBody& body) {
            content_jobs::saveOtherMasterData(writers, QStringLiteral("MR"), body, [](double) {});
        });
    return 0;
}
