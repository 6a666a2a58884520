// The lessons body of the content server (and Lesson.txt of an archive), as the content refresh
// takes it: checked, then read again while it is written. A body is refused by the check with a
// ContentJsonException, refused by the save for having no lessons, or stored; a body the check
// passed that the writing refuses is a fault.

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
    fuzz::decodeAndStore(
        QByteArrayView(data, qsizetype(size)),
        [](QByteArrayView text) {
            LessonContentBody body {text.toByteArray()};
            lesson_model::LessonModel::check(body.text);
            return body;
        },
        [](ContentWriters& writers, const LessonContentBody& body) {
            try {
                content_jobs::saveLessonData(writers, QStringLiteral("MR"), body, [](double) {});
            } catch (const content_jobs::NoLessons&) {
                // refused by the save, as the refresh refuses it
            }
        });
    return 0;
}
