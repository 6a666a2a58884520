#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The difficulty types of a game in the stored course language.
class FetchGameDifficultyDetailsUseCase final : public RepositoryUsecase<&HomeRepositoryBase::fetchGameDifficultyDetails> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
