#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Stores one progress event (a sub-lesson's start or completion); where its row went. A failure is
// logged, and a row the table cannot take is kept elsewhere (see ProgressSaving).
class SaveUserProgressInDbUsecase final : public RepositoryUsecase<&HomeRepositoryBase::saveUserProgressOnLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
