#include "home/presentation/logic/parent_controllers/session_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/error_text.h"
#include "core/util/guarded_callback.h"
#include "core/util/route_names.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/domain/usecase/use_cases.h"

#include <exception>

SessionController::SessionController(QObject* parent)
    : QObject(parent)
{
}

SessionController::ServerLogout SessionController::serverLogoutOf(const UseCases& useCases)
{
    return [logoutUser = useCases.logoutUser](const QObject* context, std::function<void()> done) {
        logoutUser.call(context, [done = std::move(done)](const APIResponse&) { done(); });
    };
}

void SessionController::watch(DioHandler& http)
{
    connect(&http, &DioHandler::sessionEnded, this, &SessionController::onSessionEndedByServer);
}

void SessionController::logout(
    const ServerLogout& serverLogout, QObject* context, const QString& exceptionLog, std::function<void()> afterwards)
{
    if (!afterwards)
        afterwards = [] {};
    auto endLocally = [afterwards = guarded<>(context, std::move(afterwards))] {
        LocalSfStorage().terminateUserSession();
        afterwards();
    };
    if (!serverLogout) {
        endLocally();
        return;
    }
    try {
        serverLogout(context, endLocally);
    } catch (...) {
        Log::write(exceptionLog + describeError(std::current_exception()));
        endLocally();
    }
}

void SessionController::showLoginOnly()
{
    if (Navigator* navigator = Platform::current().navigator.get())
        navigator->replaceAll(RouteNames::login);
}

void SessionController::onSessionEndedByServer()
{
    LocalSfStorage().terminateUserSession();
    if (loginScreenScheduled_)
        return;
    loginScreenScheduled_ = true;
    Platform::current().scheduler->singleShot(0, this, [this] {
        loginScreenScheduled_ = false;
        showLoginOnly();
    });
}
