#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The local user row of an id, or nothing.
class FetchUserByIdFromLocalUseCase final : public RepositoryUsecase<&HomeRepositoryBase::fetchUserDetails> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
