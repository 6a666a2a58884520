#pragma once

#include "home/domain/usecase/repository_usecase.h"

namespace save_lesson_data {
using OfParsedLessons
    = QFuture<bool> (HomeRepositoryBase::*)(const QString&, LessonModelBaseEntity, std::shared_ptr<ProgressPort>);
}

// Stores a lesson tree (course language, the parsed lessons or the lessons body as it came,
// progress port) on a worker; the future gives true once it is written.
class SaveLessonDataUsecase final
    : public RepositoryUsecase<static_cast<save_lesson_data::OfParsedLessons>(&HomeRepositoryBase::saveLessonDataInLocalDb)> {
public:
    using RepositoryUsecase::RepositoryUsecase;
    using RepositoryUsecase::call;

    QFuture<bool> call(const QString& courseLanguage, LessonContentBody body, std::shared_ptr<ProgressPort> port) const
    {
        return repository()->saveLessonDataInLocalDb(courseLanguage, std::move(body), std::move(port));
    }
};
