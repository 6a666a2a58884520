#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Stores the session of a successful login's decoded body; true when the user id was stored.
class CreateSessionUsecase final : public RepositoryUsecase<&HomeRepositoryBase::createSession> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
