#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Stores the course language code.
class ChangeCourseLanguageUseCase final : public RepositoryUsecase<&HomeRepositoryBase::changeCourseLanguage> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
