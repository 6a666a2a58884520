#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The sub-tasks of a task in the stored course language, in stored order; empty when none is stored.
class FetchListOfSubTaskUsecase final : public RepositoryUsecase<&HomeRepositoryBase::getListOfSubTaskFromLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
