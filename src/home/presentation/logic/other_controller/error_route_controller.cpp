/*
 * Speaks the page's text and turns key releases into one single exit. onKeyPressedByUser() filters
 * the keys, leave() navigates, and left_, set on the first exit and not reset here, keeps later
 * releases from popping a second screen.
 */
#include "home/presentation/logic/other_controller/error_route_controller.h"

#include "core/platform/platform.h"
#include "core/platform/speech_engine.h"
#include "core/util/route_names.h"
#include "core/util/screen_voices.h"

namespace {
constexpr quint64 f4Key = LogicalKeys::f1 + 3;
}

ErrorRouteController::ErrorRouteController(QObject* parent)
    : QObject(parent)
    , tts_(ScreenVoices::speechFor(ScreenPart::errorPage))
    , doublePress_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
{
}

ErrorRouteController::~ErrorRouteController() = default;

void ErrorRouteController::announce()
{
    tts_->stop();
    tts_->setLanguage(QStringLiteral("en-US"));
    tts_->speak(spokenText);
}

bool ErrorRouteController::onKeyPressedByUser(const KeyEvent& event)
{
    if (event.logicalKey != LogicalKeys::escape && event.logicalKey != f4Key)
        return false;
    // Key downs, and releases after the exit, are still reported as the page's own keys, but do
    // nothing.
    if (!event.isUp() || left_)
        return true;
    if (event.logicalKey == LogicalKeys::escape) {
        leave();
        return true;
    }
    // Escape has returned above, so only F4 gets here and a reported double press can be of no
    // other key.
    const QString code = QString::number(event.logicalKey);
    if (doublePress_.keyReleased(code, DoublePressRecognizer::evaluationDelayMsFor(code), [] {}))
        leave();
    return true;
}

void ErrorRouteController::leave()
{
    left_ = true;
    tts_->stop();
    Navigator& navigator = *Platform::current().navigator;
    if (navigator.routeStack().contains(RouteNames::lessonList))
        navigator.popUntil(RouteNames::lessonList);
    else
        navigator.pop();
}
