#pragma once

#include "home/domain/usecase/repository_usecase.h"

// The sub-lessons of a lesson (course language, lesson id), in stored order.
class FetchSubLessonListUsecase final : public RepositoryUsecase<&HomeRepositoryBase::getSubLessonsDetailsById> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
