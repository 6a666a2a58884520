#include "home/presentation/logic/parent_controllers/session_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/error_text.h"
#include "core/util/guarded_callback.h"
#include "core/util/route_names.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/domain/usecase/set_aside_progress_usecase.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/logic/components/spoken_alert.h"

#include <exception>

const QString SessionController::sessionEndedMessage = QStringLiteral(
    "Your session has ended on the server, so you are logged out. This is the login screen: please log in again.");

SessionController::SessionController(QObject* parent)
    : QObject(parent)
    , alert_(new SpokenAlert(this))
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

bool SessionController::endSessionWithoutToken(const SetAsideProgressUsecase& setAsideProgress)
{
    LocalSfStorage storage;
    // A logout that was cut short: the splash finishes it for its learner before anyone is signed in.
    if (storage.isLogoutUnfinished())
        return false;
    const bool live = storage.isUserSessionLive();
    const std::optional<QString> token = storage.getAccessToken();
    const bool hasToken = token && !token->isEmpty();
    if (live && hasToken && storage.tokenIsTheStoredLearners())
        return false;
    // A token stored for another learner (whose login the preferences refused to record) signs in
    // neither of them, and the table then holds rows of both, which nothing tells apart: nobody's.
    const std::optional<qint64> owner = live && !hasToken ? storage.fetchCurrentActiveUserId() : std::nullopt;
    if (!live && token) {
        // A token kept by the credential store of a session whose end the preferences took: no
        // session to trust it with.
        Log::write(QStringLiteral("An access token without a session is forgotten"));
        storage.terminateUserSession();
    }
    try {
        const int moved = setAsideProgress.call(owner);
        if (moved > 0)
            Log::write(QStringLiteral("Set aside %1 progress rows at start").arg(moved));
    } catch (...) {
        Log::write(QStringLiteral("Exception occur in setting the progress aside at start ")
            + describeError(std::current_exception()));
    }
    if (!live)
        return false;
    Log::write(hasToken ? QStringLiteral("The stored token is not the stored learner's: the session ends, the login screen opens")
                        : QStringLiteral("The stored learner has no access token: the session ends, the login screen opens"));
    storage.terminateUserSession();
    return true;
}

int SessionController::keepProgressOfLostLearner(const SetAsideProgressForNextLoginUsecase& setAsideForNextLogin)
{
    try {
        const int moved = setAsideForNextLogin.call();
        if (moved > 0)
            Log::write(QStringLiteral("Kept %1 progress rows of a learner lost with the preferences for the next login").arg(moved));
        return moved;
    } catch (...) {
        // The rows stay in the table.
        Log::write(QStringLiteral("Exception occur in keeping the progress for the next login ")
            + describeError(std::current_exception()));
        return 0;
    }
}

void SessionController::onSessionEndedByServer()
{
    LocalSfStorage().terminateUserSession();
    if (loginScreenScheduled_)
        return;
    loginScreenScheduled_ = true;
    Platform::current().scheduler->singleShot(0, this, [this] {
        loginScreenScheduled_ = false;
        if (!Platform::current().navigator)
            return;
        showLoginOnly();
        // Over the login screen, so the learner hears where they are and why; once, while it is up.
        if (alertShown_)
            return;
        alertShown_ = true;
        alert_->show(sessionEndedMessage, [this] { alertShown_ = false; });
    });
}
