#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The games of a lesson number (decimal text) in the stored course language.
class FetchGameDetailsUseCase final : public RepositoryUsecase<&HomeRepositoryBase::fetchGamesDetails> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
