#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Stores one progress event (a sub-lesson's start or completion); 1 when stored, 0 after a logged
// failure.
class SaveUserProgressInDbUsecase final : public RepositoryUsecase<&HomeRepositoryBase::saveUserProgressOnLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
