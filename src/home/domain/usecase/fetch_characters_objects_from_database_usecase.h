#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the keyboard characters of a course language into Constants::otherMasterCharactersTableData.
class FetchCharactersObjectsFromDatabaseUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchCharacterObjectFromLocalDb> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
