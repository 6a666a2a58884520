#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The lessons of a lesson list category (course language, category), by number.
class FetchLessonDataFromLocalDbUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchLessonDataFromLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
