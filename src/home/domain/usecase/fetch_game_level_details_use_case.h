#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The levels of a game in the stored course language, in stored order.
class FetchGameLevelDetailsUseCase final : public RepositoryUsecase<&HomeRepositoryBase::fetchGameLevelData> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
