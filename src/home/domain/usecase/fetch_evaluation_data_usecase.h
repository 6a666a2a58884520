#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the score slabs and the passing percentage of a course language into Constants.
class FetchEvaluationDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchEvaluationData> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
