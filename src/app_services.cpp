#include "app_services.h"

#include "home/data/repo/home_repository.h"

AppServices::AppServices()
    : AppServices(std::make_unique<HomeRemoteDatasource>())
{
}

AppServices::AppServices(std::unique_ptr<HomeRemoteDatasource> database)
    : database_(std::move(database))
    , progress_(*database_)
    , api_(http_, progress_)
    , useCases_(std::make_shared<HomeRepository>(*database_), ServerRepository(api_))
{
    http_.initialize(useCases_.server);
}

// The client goes before the database: a reply that arrives while the program ends finds no one.
AppServices::~AppServices() = default;
