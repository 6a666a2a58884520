#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Removes every content row of a course language (course language, progress port) on a worker;
// the future gives true once all 38 deletes ran.
class WipeOldDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::wipeAllDataFromLocalDatabase> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
