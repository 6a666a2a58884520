#pragma once

#include "core/platform/speech_engine.h"
#include "home/data/model/server_list_models.h"
#include "home/presentation/view_state/record_list_view_state.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

struct UseCases;

// One contact request as the server keeps it, fetched once; a pending one can be cancelled. The
// lesson's name is spoken by this controller's own speech, since its field stays out of the
// screen reader's way; it is said in turn with the screen reader's echo of the Tab that reached it.
class ContactDolmetDetailsController : public QObject {
    Q_OBJECT
public:
    enum class StatusColour { orange, blue, red, green, grey };

    ContactDolmetDetailsController(qint64 requestId, const UseCases& useCases, QObject* parent = nullptr);
    ~ContactDolmetDetailsController() override;

    qint64 requestId() const { return requestId_; }
    const ContactDolmetDetailsState& state() const { return state_; }
    const ContactDolmetCancelState& cancelState() const { return cancelState_; }

    // The texts of the fields, as the last successful fetch left them.
    const QString& reasonType() const { return reasonType_; }
    const QString& reasonDescription() const { return reasonDescription_; }
    const QString& lessonName() const { return lessonName_; }
    const QString& resolveDescription() const { return resolveDescription_; }

    void getDetailsToServer();
    // Answers true once the server accepted the cancellation; one at a time.
    void cancelComplaint(std::function<void(bool cancelled)> done);
    // "Delete Request": a cancellation that the server accepted is acknowledged; a failed one
    // shows nothing and the button can be pressed again.
    void onDeleteRequestPressed();
    // "OK" closes the dialog and this screen with the result true; closed another way, only the
    // dialog goes.
    void showDialogAfterCancel();
    // The lesson name field got the focus: what is being said stops and the name is spoken.
    void speakLessonName();

    // The badge colour of a status, compared in lower case; grey for a status we do not know.
    static StatusColour getButtonTextColor(const QString& status);
    // Only a pending request can be cancelled.
    static bool canBeCancelled(const QString& status);
    // The lesson name belongs to requests about a lesson.
    static bool concernsALesson(const QString& reason);

signals:
    void stateChanged();
    void cancelStateChanged();

private:
    void publish(ContactDolmetDetailsState state);
    void publishCancel(ContactDolmetCancelState state);
    void initializeTts();

    const qint64 requestId_;
    const UseCases& useCases_;
    ContactDolmetDetailsState state_;
    ContactDolmetCancelState cancelState_;
    QString reasonType_;
    QString reasonDescription_;
    QString lessonName_;
    QString resolveDescription_;
    std::unique_ptr<SpeechEngine> tts_;
    bool acknowledging_ = false;
};
