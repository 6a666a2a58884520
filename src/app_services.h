#pragma once

#include "home/data/datasource/database_progress_source.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/remote_api.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/domain/usecase/use_cases.h"

#include <memory>

// What the program is made of below its screens, built once by main (and by the test fixtures over
// their own database file and the loopback server) and handed down: the UI thread's database
// object, the repository over it, the HTTP client with the server calls, and every use case over
// those. Nothing else reaches for a data-layer object: the route table hands each screen what it
// needs, and each screen hands its controller what it needs.
//
// Only the data and domain layers are included here, so logic may take parts of it without
// depending on a widget.
class AppServices {
public:
    // Over the database file in the platform's application-support folder, opened at the first
    // statement.
    AppServices();
    explicit AppServices(std::unique_ptr<HomeRemoteDatasource> database);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    HomeRemoteDatasource& database() const { return *database_; }
    DioHandler& http() { return http_; }
    RemoteApi& api() { return api_; }
    const UseCases& useCases() const { return useCases_; }

private:
    std::unique_ptr<HomeRemoteDatasource> database_;
    DioHandler http_;
    DatabaseProgressSource progress_;
    RemoteApi api_;
    UseCases useCases_;
};
