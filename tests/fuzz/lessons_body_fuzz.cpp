// The lessons body of the content server (and Lesson.txt of an archive): decoded, then written as
// the content refresh writes it. A body is refused with a ContentJsonException or stored; nothing
// else may happen to it.

#include "fuzz_support.h"

#include "home/data/datasource/content_jobs.h"
#include "home/data/model/lesson_model.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::makeApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::decodeAndStore(QByteArrayView(data, qsizetype(size)), &lesson_model::LessonModel::decode,
        [](ContentWriters& writers, const LessonModelBaseEntity& lessons) {
            content_jobs::saveLessonData(writers, QStringLiteral("MR"), lessons, [](double) {});
        });
    return 0;
}
