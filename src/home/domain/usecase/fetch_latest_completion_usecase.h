#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The newest completed progress row of a sub-lesson (lesson and sub-lesson server ids) in the stored
// course language, or nothing; throws when no course language is stored.
class FetchLatestCompletionUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchLatestCompletion> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
