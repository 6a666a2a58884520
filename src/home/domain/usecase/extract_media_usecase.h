#pragma once

#include "home/domain/usecase/repository_usecase.h"

// Unpacks a media archive (folder to unpack into, then the archive's path) on a worker; the
// future gives true when every acceptable entry was written.
class ExtractMediaUsecase final : public RepositoryUsecase<&HomeRepositoryBase::extractMediaContent> {
public:
    using RepositoryUsecase::RepositoryUsecase;
};
