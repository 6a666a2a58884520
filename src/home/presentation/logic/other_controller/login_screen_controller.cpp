/*
 * Runs a login from the typed texts to an open session. A press passes from the form checks to the
 * server request and then to createSession, each stage starting in the callback or result of the
 * one before. Failures after the checks meet in one routine that reports them and lets the form be
 * used again.
 */
#include "home/presentation/logic/other_controller/login_screen_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/form_validator.h"
#include "core/util/route_names.h"

LoginScreenController::LoginScreenController(AccountUseCases useCases, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
{
    speech_.initializeTTS();
}

LoginScreenController::~LoginScreenController() = default;

void LoginScreenController::setState(LoginUserState state)
{
    state_ = state;
    emit stateChanged(state_);
}

void LoginScreenController::fail(const QString& message, bool clearFields)
{
    FormValidator::showDialogBox(this, false, message);
    emit focusRequested(FormFields::userName);
    if (clearFields)
        emit fieldsCleared();
    setState({true, false, false});
}

void LoginScreenController::onLoginPressed(const QString& username, const QString& pin, std::function<void(bool)> done)
{
    // Wraps the optional callback so that each exit below can report its result without testing
    // for an empty function.
    auto finish = [done](bool result) {
        if (done)
            done(result);
    };
    const QString name = username.trimmed();
    const QString password = pin.trimmed();
    FormValidator().validateLoginData(this, name, password, [this, name, password, finish](FormFields field) {
        if (field != FormFields::none) {
            emit focusRequested(field);
            finish(false);
            return;
        }
        // This test comes after the form checks, so a second press during a request is still
        // validated before it is turned away.
        if (state_.isLoading) {
            Log::write(QStringLiteral("Login screen controller user already busy in logging in user"));
            finish(false);
            return;
        }
        setState({true, true, false});
        useCases_.server.loginUser(password, name, this, [this, finish](const APIResponse& response) {
            if (!response.isSuccess()) {
                fail(response.failure().errorMessage.value_or(QString()), true);
                finish(false);
                return;
            }
            try {
                const QJsonObject body = response.success().response.toJsonObject();
                // A false result keeps the typed texts, while an exception, caught below, empties
                // the fields; both show the same message.
                if (!useCases_.createSession(body)) {
                    fail(tryAgainMessage, false);
                    finish(false);
                    return;
                }
            } catch (const std::exception& error) {
                Log::write(QStringLiteral("Exception occur in login of user ") + QString::fromUtf8(error.what()));
                fail(tryAgainMessage, true);
                finish(false);
                return;
            }
            // The state is published before the navigation, and the caller hears of success last.
            setState({false, false, true});
            Platform::current().navigator->replaceAll(RouteNames::lessonList);
            finish(true);
        });
    });
}

void LoginScreenController::togglePasswordVisibility()
{
    pinVisible_ = !pinVisible_;
    emit pinVisibilityChanged(pinVisible_);
    speech_.announcePinVisibility(pinVisible_);
}
