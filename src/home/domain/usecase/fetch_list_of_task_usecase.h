#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The tasks of a sub-lesson in the stored course language, in stored order; empty when none is stored.
class FetchListOfTaskUsecase final : public RepositoryUsecase<&HomeRepositoryBase::getListOfTaskFromLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
