#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The start tune's file name of a course language; empty when there is none.
class FetchAppStartingTuneUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchAppStartingTune> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
