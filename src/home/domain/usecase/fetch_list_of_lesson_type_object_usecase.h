#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the distinct lesson types of a course language into Constants::listOfLessonType; true when
// loaded.
class FetchListOfLessonTypeObjectUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchListOfLessonTypeObject> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
