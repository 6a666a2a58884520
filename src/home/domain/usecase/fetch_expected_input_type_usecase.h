#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Adds the expected input types of a course language to Constants::expectedInputTypeWithIdMap.
class FetchExpectedInputTypeUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchExpectedInputTypeWithItsId> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
