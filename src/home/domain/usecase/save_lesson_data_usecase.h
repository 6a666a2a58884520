#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Stores a parsed lesson tree (course language, lessons, progress port) on a worker; the future
// gives true once it is written.
class SaveLessonDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::saveLessonDataInLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
