#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Stores the keyboard rows of the Backslash key (first) and the Delete key (second).
class SetDubiousKeysOnLocalUseCase final : public RepositoryUsecase<&HomeRepositoryBase::setDubiousKeys> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
