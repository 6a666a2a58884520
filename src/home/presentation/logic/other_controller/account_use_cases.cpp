#include "home/presentation/logic/other_controller/account_use_cases.h"

#include "home/data/datasource/remote_api.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/create_session_usecase.h"

AccountUseCases AccountUseCases::standard()
{
    return {ServerRepository(RemoteApi::shared()),
        [](const QJsonObject& body) {
            return CreateSessionUsecase(HomeRepository(HomeRemoteDatasource::instance())).call(body);
        }};
}
