#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Stores the parsed reference data (course language, reference data, progress port) on a worker;
// the future gives true once it is written.
class SaveOtherMasterDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::saveOtherMasterDataInLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
