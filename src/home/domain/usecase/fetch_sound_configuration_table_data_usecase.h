#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the sound configuration rows of the stored course language into Constants.
class FetchSoundConfigurationTableDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchSoundConfigurationTableData> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
