#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The instructions of a game in the stored course language, by number as text.
class FetchGameInstructionsDetailsUseCase final : public RepositoryUsecase<&HomeRepositoryBase::fetchGameInstructionsById> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
