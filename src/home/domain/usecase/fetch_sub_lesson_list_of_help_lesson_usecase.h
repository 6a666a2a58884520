#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The sub-lessons of a lesson type (course language first, then the lesson type id): the help
// lesson's.
class FetchSubLessonListOfHelpLessonUsecase final : public RepositoryUsecase<&HomeRepositoryBase::getSubLessonsDetailsOfHelpByLessonTypeId> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
