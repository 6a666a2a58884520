#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the feedback messages and their recordings of a course language into the message lists of
// Constants.
class FetchAudioFromDatabaseUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchAudioFromDatabase> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
