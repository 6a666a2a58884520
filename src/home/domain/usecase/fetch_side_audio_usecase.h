#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the tunes and result sounds of a course language into Constants.
class FetchSideAudioUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchSideAudioFromDatabase> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
