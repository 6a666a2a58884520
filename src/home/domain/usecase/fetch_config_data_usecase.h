#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The last configuration row of a course language, or nothing.
class FetchConfigDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchConfigData> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
