#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Loads the human-help, position-guidance and reinforcement counts of a course language into
// Constants.
class FetchFeedbackMsgAndReinforcementDataUsecase final : public RepositoryUsecase<&HomeRepositoryBase::fetchFeedbackMessageAndReinforcementData> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
