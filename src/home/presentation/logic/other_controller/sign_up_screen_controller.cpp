/*
 * Carries a new account from the typed answers to a stored session. The form checks report through
 * a shared adapter that moves the focus and passes on a yes or no. The username check runs beside
 * this with its own state, delayed by a timer and guarded by a generation count. Registration is a
 * chain of register, log in and create session, in which a failure at any link ends in failSignup.
 */
#include "home/presentation/logic/other_controller/sign_up_screen_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/form_validator.h"

#include <QJsonArray>
#include <QJsonValue>

SignUpScreenController::SignUpScreenController(AccountUseCases useCases, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
{
}

SignUpScreenController::~SignUpScreenController() = default;

void SignUpScreenController::setState(SignupUserState state)
{
    state_ = state;
    emit stateChanged(state_);
}

void SignUpScreenController::setCheckState(UserNameCheckState state)
{
    checkState_ = std::move(state);
    emit userNameCheckStateChanged(checkState_);
}

// Turns a caller's yes-or-no callback into the one FormValidator expects. FormFields::none means
// that everything passed and gives done(true); any other value first moves the focus to that field
// and then gives done(false). An empty done is allowed.
std::function<void(FormFields)> SignUpScreenController::focusOnFailure(std::function<void(bool)> done)
{
    return [this, done = std::move(done)](FormFields field) {
        if (field != FormFields::none)
            emit focusRequested(field);
        if (done)
            done(field == FormFields::none);
    };
}

void SignUpScreenController::validateSignUpScreen1Data(
    const QString& name, const QString& email, const QString& gender, std::function<void(bool)> done)
{
    FormValidator().validateSignUpScreen1Data(
        this, name.trimmed(), email.trimmed(), gender.trimmed(), focusOnFailure(std::move(done)));
}

UserDetailsEntity SignUpScreenController::saveUserSignUpData1(
    const QString& name, const QString& mobile, const QString& email, const QString& gender)
{
    UserDetailsEntity entity;
    entity.userType = QStringLiteral("Individual");
    entity.name = name;
    entity.mobile = mobile;
    entity.email = email;
    entity.gender = gender;
    return entity;
}

void SignUpScreenController::getUserName(const UserDetailsEntity& entity, const QString& userName)
{
    // A new generation makes the pending timer's run a no-op; the controller's end drops it.
    const quint64 generation = ++checkTimerGeneration_;
    // With changes at 0, 200 and 400 ms the timers run at about 500, 700 and 900 ms. By then the
    // counter is 3, so the runs holding 1 and 2 do nothing and the one holding 3 asks the server.
    // The entity and name are copied because the caller's references may be gone by that time.
    Platform::current().scheduler->singleShot(userNameCheckDelayMs, this, [this, generation, entity, userName] {
        if (generation == checkTimerGeneration_)
            runUserNameCheck(entity, userName);
    });
}

void SignUpScreenController::runUserNameCheck(const UserDetailsEntity& entity, const QString& userName)
{
    if (checkState_.isLoading) {
        Log::write(busyLine);
        return;
    }
    // Marks the check as running and empties the text, so suggestions for an earlier name do not
    // stay up during the request.
    setCheckState({true, QString()});
    useCases_.server.checkUserName(entity, userName, this, [this](const APIResponse& response) {
        if (!response.isSuccess()) {
            setCheckState({false, QString()});
            return;
        }
        // The running mark is cleared before the body is examined, so a reply of the wrong shape
        // cannot block later checks.
        setCheckState({false, QString()});
        const QJsonValue value = response.success().response.value<QJsonValue>();
        if (!value.isArray()) {
            Log::write(QStringLiteral("Exception occur in creating user on server the suggestions are not a list"));
            return;
        }
        // A string item is taken as it is and another kind is converted, so the number 42 becomes
        // "42". Two names a1 and a2 are published as one text of two lines; an empty list leaves
        // the text empty.
        QStringList names;
        for (const QJsonValue& item : value.toArray())
            names << (item.isString() ? item.toString() : item.toVariant().toString());
        if (!names.isEmpty())
            setCheckState({false, names.join(u'\n')});
    });
}

void SignUpScreenController::validateSignUpScreen2Data(
    const UserDetailsEntity& entity, const SignUpPage2Answers& answers, std::function<void(bool)> done)
{
    FormValidator().validateSignUpScreen2Data(this, answers.userName.trimmed(), answers.pin.trimmed(),
        answers.confirmPin.trimmed(), entity.userType, answers.date.trimmed(), answers.month.trimmed(),
        answers.year.trimmed(), answers.state.trimmed(), focusOnFailure(std::move(done)));
}

// Works on a copy of the page 1 entity, so its name, e-mail and gender carry over. The username is
// not put into the entity; signupUser takes it as a separate argument.
UserDetailsEntity SignUpScreenController::saveUserSignUpData2(UserDetailsEntity entity, const SignUpPage2Answers& answers)
{
    // What passed the checks is what is sent.
    entity.password = answers.pin.trimmed();
    entity.state = answers.state;
    // Joined as typed and without padding: 5, 11 and 1990 give 5/11/1990.
    entity.dob = answers.date + u'/' + answers.month + u'/' + answers.year;
    return entity;
}

void SignUpScreenController::failSignup(const QString& message, const std::function<void(bool)>& done)
{
    // Ends the busy state before the message is shown, so signupUser accepts another attempt.
    setState({true, false});
    FormValidator::showDialogBox(this, false, message);
    if (done)
        done(false);
}

// Expects the PIN in entity.password, where saveUserSignUpData2 puts it. A call made during a
// running registration is refused with done(false) and leaves that registration alone.
void SignUpScreenController::signupUser(UserDetailsEntity entity, const QString& userName, std::function<void(bool)> done)
{
    if (state_.isLoading) {
        Log::write(busyLine);
        if (done)
            done(false);
        return;
    }
    setState({true, true});
    if (entity.userType.isEmpty())
        entity.userType = QStringLiteral("Individual");
    // Kept apart from the entity because the login after the registration needs it again.
    const QString pin = entity.password;
    useCases_.server.signupUser(entity, userName, this, [this, userName, pin, done](const APIResponse& signup) {
        if (!signup.isSuccess()) {
            failSignup(signup.failure().errorMessage.value_or(QString()), done);
            return;
        }
        // The account is registered by now, but done(true) has to wait until the login and the
        // session have succeeded too. From here on a failure shows the fixed message instead of
        // the server's own text.
        useCases_.server.loginUser(pin, userName, this, [this, done](const APIResponse& login) {
            if (!login.isSuccess()) {
                failSignup(tryAgainMessage, done);
                return;
            }
            try {
                if (!useCases_.createSession(login.success().response.toJsonObject())) {
                    failSignup(tryAgainMessage, done);
                    return;
                }
            } catch (const std::exception& error) {
                Log::write(QStringLiteral("Exception occur in creating user on server ") + QString::fromUtf8(error.what()));
                failSignup(tryAgainMessage, done);
                return;
            }
            // Stays busy: the success alert leads away from the page.
            if (done)
                done(true);
        });
    });
}

void SignUpScreenController::onSignUpPressed(const UserDetailsEntity& entity, const SignUpPage2Answers& answers)
{
    validateSignUpScreen2Data(entity, answers, [this, entity, answers](bool passed) {
        if (!passed)
            return;
        // The same trimmed username that passed the checks is sent. A failed registration has
        // already shown its message in failSignup, so only success is handled here.
        signupUser(saveUserSignUpData2(entity, answers), answers.userName.trimmed(), [this](bool registered) {
            if (registered)
                FormValidator::showDialogBox(this, true, registeredMessage, true);
        });
    });
}

void SignUpScreenController::togglePasswordVisibility()
{
    pinVisible_ = !pinVisible_;
    emit pinVisibilityChanged(pinVisible_);
}

// Has its own flag, so showing the confirmation leaves the first PIN field as it is.
void SignUpScreenController::toggleConfirmPasswordVisibility()
{
    confirmPinVisible_ = !confirmPinVisible_;
    emit confirmPinVisibilityChanged(confirmPinVisible_);
}
