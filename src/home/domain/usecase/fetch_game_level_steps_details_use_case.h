#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The steps of a level in the stored course language, by number.
class FetchGameLevelStepsDetailsUseCase final : public RepositoryUsecase<&HomeRepositoryBase::fetchGameLevelStepsById> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
