#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Moves every progress row into the pending progress of a learner (none: of no known learner) and
// empties the table; how many rows moved. Throws on a failure, with the table as it was.
class SetAsideProgressUsecase final : public RepositoryUsecase<&HomeRepositoryBase::setAsideProgress> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};

// The same for the rows of a learner whose id was lost (a damaged preferences file): the next login
// takes them as its own.
class SetAsideProgressForNextLoginUsecase final
    : public RepositoryUsecase<&HomeRepositoryBase::setAsideProgressForNextLogin> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
