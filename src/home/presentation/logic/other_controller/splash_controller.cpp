/*
 * Takes the program from its start to its first real screen. The tune's end, its failure, its time
 * limit or a missing course language all lead to navigateToNextScreen, which schedules
 * decideNextScreen. That either goes straight to leave or first passes through a logout that calls
 * leave when it is done. Two flags keep repeated events harmless: one for the scheduled decision,
 * one for the navigation itself.
 */
#include "home/presentation/logic/other_controller/splash_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/english_speech.h"
#include "core/util/error_text.h"
#include "core/util/route_names.h"
#include "core/util/screen_voices.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <exception>
#include <stdexcept>

namespace {

// The stored user's type; a record that is not a JSON object, or has no type, counts as an
// individual user, so a damaged record never holds up the start.
QString storedUserType(const QString& userObject)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(userObject.toUtf8(), &error);
    // Covers broken JSON as well as valid JSON of another shape. A stored [1] parses without an
    // error, which is why the log line needs its own "not an object" wording.
    if (!document.isObject()) {
        Log::write(QStringLiteral("Exception occur in splash screen the stored user is not a JSON object: ")
            + (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object")));
        return QStringLiteral("Individual");
    }
    // A missing key gives an undefined value, which is not a string, so it falls back just as a
    // number would.
    const QJsonValue type = document.object().value(QStringLiteral("user_type"));
    return type.isString() ? type.toString() : QStringLiteral("Individual");
}

} // namespace

SplashUseCases SplashUseCases::of(const UseCases& all)
{
    SplashUseCases useCases;
    // The use cases are captured by value, so these functions do not depend on the lifetime of the
    // object passed in.
    useCases.fetchAppStartingTune = [tune = all.fetchAppStartingTune](const QString& code) { return tune.call(code); };
    useCases.fetchSideAudio = [sounds = all.fetchSideAudio](const QString& code) { sounds.call(code); };
    useCases.logoutUser = SessionController::serverLogoutOf(all);
    return useCases;
}

const QString SplashController::waitingText = QStringLiteral("Please wait");

// Only creates the timer; logoutFromServer starts it. The tick uses voice_, which is declared
// before the timer and therefore destroyed after it.
SplashController::SplashController(SplashUseCases useCases, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
    , voice_(ScreenVoices::speechFor(ScreenPart::splash))
    , waitingSpeech_(Platform::current().scheduler->createTimer(
          [this] {
              // No screen reader hears of a wait: the program says it, in its turn beside one.
              voice_->stop();
              speakEnglish(*voice_, waitingText);
          },
          true))
{
}

SplashController::~SplashController()
{
    waitingSpeech_->stop();
    disposeTunePlayer();
}

void SplashController::start()
{
    Constants::changeScreenOrientation(true);
    callFetchAllAudios();
    // The player has to exist before playAppStartingTune, which returns without playing or
    // navigating when there is none.
    appTunePlayer_ = Platform::current().audio->create();
    playAppStartingTune();
}

void SplashController::callFetchAllAudios()
{
    // An exception while the sounds load is logged and goes no further, so the tune and the
    // navigation still follow.
    try {
        const auto code = LocalSfStorage().getCurrentCourseLanguage();
        if (code && useCases_.fetchSideAudio)
            useCases_.fetchSideAudio(*code);
    } catch (...) {
        Log::write(QStringLiteral("Exception occur in splash screen ") + describeError(std::current_exception()));
    }
}

void SplashController::playAppStartingTune()
{
    const auto code = LocalSfStorage().getCurrentCourseLanguage();
    if (!code) {
        navigateToNextScreen();
        return;
    }
    try {
        const QString fileName = useCases_.fetchAppStartingTune ? useCases_.fetchAppStartingTune(*code) : QString();
        const auto path = contentFilePath(Constants::contentFolderPath(QStringLiteral("sound_configurations"), QString()),
            fileName);
        // Throwing leads to the handler at the end, which logs the reason and moves on, so a
        // missing or unreadable tune never keeps the splash open.
        if (!path)
            throw std::runtime_error("no start tune for the course language");
        if (!appTunePlayer_ || appTunePlayer_->state() == PlayerState::Disposed)
            return;
        const auto bytes = CommonFunctionUtil::getFileFromPath(*path);
        if (!bytes)
            throw std::runtime_error(("cannot read " + *path).toStdString());
        // Comes before the handlers are connected, so a state change emitted directly by this call
        // cannot be taken for the tune's end.
        appTunePlayer_->stop();
        connect(appTunePlayer_.get(), &AudioPlayer::stateChanged, this, [this](PlayerState state) {
            if (state == PlayerState::Completed)
                navigateToNextScreen();
        });
        connect(appTunePlayer_.get(), &AudioPlayer::failed, this, [this, path = *path] {
            Log::write(QStringLiteral("Exception accur in playing aap starting tune in splash screen cannot play ") + path);
            navigateToNextScreen();
        });
        appTunePlayer_->playBytes(*bytes, *path);
        // A tune that completes after 4 s has the decision taken at about 5 s, and this run at 20
        // s finds the flag set. If no end is reported, the decision falls at about 21 s.
        Platform::current().scheduler->singleShot(tuneLimitMs, this, [this] {
            if (!navigationScheduled_) {
                Log::write(QStringLiteral("The start tune did not end; going on without it"));
                navigateToNextScreen();
            }
        });
    } catch (...) {
        Log::write(QStringLiteral("Exception accur in playing aap starting tune in splash screen ")
            + describeError(std::current_exception()));
        navigateToNextScreen();
    }
}

void SplashController::navigateToNextScreen()
{
    // The tune's end and a failure may both arrive; the decision is taken once.
    if (navigationScheduled_)
        return;
    // Set before the delay begins, so a second event within that second does not schedule another
    // decision.
    navigationScheduled_ = true;
    Platform::current().scheduler->singleShot(delayMs, this, [this] { decideNextScreen(); });
}

void SplashController::decideNextScreen()
{
    // A logout the learner asked for that the last run did not finish is finished before anyone
    // is signed in.
    if (LocalSfStorage().isLogoutUnfinished()) {
        Log::write(QStringLiteral("The logout of the last run was not finished: it is finished now"));
        logoutFromServer([this] { leave(); });
        return;
    }
    const auto userObject = Platform::current().preferences->getString(LocalSfStorage::userObjectKey);
    // The comparison ignores case because the fallback is written "Individual". Any other stored
    // type is logged out first; without a stored user there is nothing to compare and the splash
    // simply leaves.
    if (userObject && storedUserType(*userObject).toLower() != QLatin1String("individual")) {
        logoutFromServer([this] { leave(); });
        return;
    }
    leave();
}

void SplashController::logoutFromServer(std::function<void()> then)
{
    // The local session ends whatever the server says, so such a learner always logs in again.
    waitingSpeech_->start(waitingSpeechMs);
    SessionController::logout(useCases_.logoutUser, this, QStringLiteral("Exception occur in splash screen "),
        [this, then = std::move(then)] {
            // The voice is silenced first, since the continuation goes on to replace the screen.
            waitingSpeech_->stop();
            then();
        });
}

void SplashController::leave()
{
    if (navigated_)
        return;
    navigated_ = true;
    // Read only now, after any logout has finished, so a session that was just ended leads to the
    // login screen.
    const bool live = LocalSfStorage().isUserSessionLive();
    disposeTunePlayer();
    const QString next = live ? RouteNames::lessonList : RouteNames::login;
    Log::write(QStringLiteral("The splash opens ") + next);
    Platform::current().navigator->replace(next);
}

void SplashController::disposeTunePlayer()
{
    if (!appTunePlayer_)
        return;
    // Disconnected first, so that stopping or releasing the player cannot call back into the
    // navigation. The state test allows a second call, as when the destructor runs after leave.
    disconnect(appTunePlayer_.get(), nullptr, this, nullptr);
    if (appTunePlayer_->state() != PlayerState::Disposed) {
        appTunePlayer_->stop();
        appTunePlayer_->release();
    }
}
