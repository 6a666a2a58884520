#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The expected input types of a course language (id to name), read on a worker; the future gives
// them, none after a failure.
class ReadExpectedInputTypesUsecase final : public RepositoryUsecase<&HomeRepositoryBase::readExpectedInputTypes> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
