#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the idle-prompt interval and count of a course language into Constants.
class FetchIdleScenarioDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchIdleScenarioData> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
