#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The progress rows of the stored course language; throws when none is stored.
class FetchCurrentSublessonProgressUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchCurrentSublessonProgress> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
