/*
 * Fetches one contact request at construction, keeps its texts for the screen, and sends a
 * cancellation on demand. Fetching and cancelling each have their own state and signal, and each
 * refuses a second call while its first is running. An accepted cancellation leads to an
 * acknowledgement dialog, whose OK closes the screen with a result. Speech is set up only when the
 * first fetch has ended, whatever its outcome. The use cases are held by reference and must
 * outlive the controller.
 */
#include "home/presentation/logic/server_lists/contact_dolmet_details_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/screen_voices.h"
#include "home/domain/usecase/use_cases.h"

#include <QPointer>

namespace {

const QString busyText = QStringLiteral("Already busy in submitting data on server");
const QString failureLogText = QStringLiteral("Exception occur in creating user on server ");

} // namespace

ContactDolmetDetailsController::ContactDolmetDetailsController(qint64 requestId, const UseCases& useCases, QObject* parent)
    : QObject(parent)
    , requestId_(requestId)
    , useCases_(useCases)
{
    getDetailsToServer();
}

ContactDolmetDetailsController::~ContactDolmetDetailsController()
{
    // Still null when the screen closes before the first fetch has ended.
    if (tts_)
        tts_->stop();
}

void ContactDolmetDetailsController::publish(ContactDolmetDetailsState state)
{
    state_ = std::move(state);
    emit stateChanged();
}

void ContactDolmetDetailsController::publishCancel(ContactDolmetCancelState state)
{
    cancelState_ = state;
    emit cancelStateChanged();
}

void ContactDolmetDetailsController::getDetailsToServer()
{
    if (state_.isLoading) {
        Log::write(busyText);
        return;
    }
    // Published before the request goes out, so that a second call made meanwhile, even by a
    // listener of stateChanged, meets the check above.
    publish({true, true, false, std::nullopt});
    useCases_.contactDolmetDetails.call(QString::number(requestId_), this, [this](const APIResponse& response) {
        if (response.isSuccess()) {
            const QVariant& body = response.success().response;
            if (body.canConvert<ContactDolmetDetailsModel>()) {
                const auto details = body.value<ContactDolmetDetailsModel>();
                // The texts are set before publish, because listeners read them as soon as
                // stateChanged is emitted. A failed fetch leaves the earlier texts in place.
                reasonType_ = details.title;
                reasonDescription_ = details.description;
                resolveDescription_ = details.resolveComment;
                lessonName_ = details.lessonName;
                publish({true, false, true, details});
            } else {
                Log::write(failureLogText + QStringLiteral("the answer holds no request"));
                publish({true, false, false, std::nullopt});
            }
        } else {
            publish({true, false, false, std::nullopt});
        }
        // The lesson name is spoken only once the fetch has ended.
        if (!tts_)
            initializeTts();
    });
}

void ContactDolmetDetailsController::initializeTts()
{
    tts_ = ScreenVoices::speechFor(ScreenPart::requestLessonName);
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(true));
    tts_->setPitch(1.1);
    tts_->setSpeechRate(0.5);
    tts_->setVolume(1.0);
}

void ContactDolmetDetailsController::speakLessonName()
{
    if (!tts_)
        return;
    tts_->stop();
    tts_->speak(lessonName_);
}

void ContactDolmetDetailsController::cancelComplaint(std::function<void(bool cancelled)> done)
{
    if (cancelState_.isLoading) {
        Log::write(busyText);
        // The refused caller is answered at once, so each call to cancelComplaint that is turned
        // away here still gets its callback.
        done(false);
        return;
    }
    publishCancel({true});
    useCases_.contactDolmetCancel.call(
        QString::number(requestId_), this, [this, done = std::move(done)](const APIResponse& response) {
            // The busy state ends before done runs, so that done could start another cancellation
            // without being refused.
            publishCancel({false});
            done(response.isSuccess());
        });
}

void ContactDolmetDetailsController::onDeleteRequestPressed()
{
    cancelComplaint([this](bool cancelled) {
        if (cancelled)
            showDialogAfterCancel();
    });
}

void ContactDolmetDetailsController::showDialogAfterCancel()
{
    // A second acknowledgement over the first would close this screen twice.
    if (acknowledging_)
        return;
    acknowledging_ = true;
    Platform::current().dialogs->showAcknowledgement(
        QStringLiteral("Request Cancelled Successfully"), this, [this](bool okay) {
            // Reset however the dialog was closed, so that it can be shown again if the screen
            // stays open.
            acknowledging_ = false;
            if (okay)
                Platform::current().navigator->pop(QVariant(true)); // last: this screen and its controller go
        });
}

ContactDolmetDetailsController::StatusColour ContactDolmetDetailsController::getButtonTextColor(const QString& status)
{
    // "PENDING" and "Pending" both give orange, but "in progress" with a space matches no case and
    // ends as grey.
    const QString lower = status.toLower();
    if (lower == QLatin1String("pending"))
        return StatusColour::orange;
    if (lower == QLatin1String("in_progress"))
        return StatusColour::blue;
    if (lower == QLatin1String("rejected") || lower == QLatin1String("cancelled"))
        return StatusColour::red;
    if (lower == QLatin1String("resolved"))
        return StatusColour::green;
    return StatusColour::grey;
}

bool ContactDolmetDetailsController::canBeCancelled(const QString& status)
{
    return status.toLower() == QLatin1String("pending");
}

bool ContactDolmetDetailsController::concernsALesson(const QString& reason)
{
    // Compares with the third entry of the reason list, exactly and with case, so reordering that
    // list changes which requests count as being about a lesson.
    return reason == Constants().complaintReasonList.value(2);
}
