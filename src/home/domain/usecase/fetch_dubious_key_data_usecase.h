#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the Delete and Backslash key hints of a course language into Constants.
class FetchDubiousKeyDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchDubiousKeyDataFromLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
