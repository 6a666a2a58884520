#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The key-stroke rows of a course language, in stored order.
class FetchKeyStrokesDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchKeyStrokesData> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
