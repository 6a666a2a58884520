#pragma once

#include "home/domain/usecase/repository_usecase.h"

namespace save_other_master_data {
using OfParsedData
    = QFuture<bool> (HomeRepositoryBase::*)(const QString&, OtherMasterModelBaseEntity, std::shared_ptr<ProgressPort>);
}

// Stores the reference data (course language, the parsed data or the body as it came, progress
// port) on a worker; the future gives true once it is written.
class SaveOtherMasterDataUsecase final
    : public RepositoryUsecase<static_cast<save_other_master_data::OfParsedData>(&HomeRepositoryBase::saveOtherMasterDataInLocalDb)> {
public:
    using RepositoryUsecase::RepositoryUsecase;
    using RepositoryUsecase::call;

    QFuture<bool> call(const QString& courseLanguage, OtherMasterContentBody body, std::shared_ptr<ProgressPort> port) const
    {
        return repository()->saveOtherMasterDataInLocalDb(courseLanguage, std::move(body), std::move(port));
    }
};
