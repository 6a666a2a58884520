#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The sub-lesson at which a lesson (by server id) resumes, or nothing.
class FetchLessonProgressUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchLessonProgressFromDB> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
