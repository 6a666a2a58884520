/*
 * Ties a feedback picture to a sound. open() arms a timer and listens to the player, and whichever
 * reports first reaches close(). The open_ flag guards both endings, so a callback runs at most
 * once per open(), while dismiss() does the same teardown but drops the callback.
 */
#include "home/presentation/logic/lesson_type_based_controller/right_wrong_picture.h"

#include "core/platform/audio_player.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"

RightWrongPicture::RightWrongPicture(QObject* parent)
    : QObject(parent)
    , dialogs_(*Platform::current().dialogs)
    , timeout_(Platform::current().scheduler->createTimer([this] { close(); }))
{
}

RightWrongPicture::~RightWrongPicture()
{
    dismiss();
}

void RightWrongPicture::open(FeedbackPicture picture, AudioPlayer& player, std::function<void()> onClosed)
{
    dismiss();
    open_ = true;
    player_ = &player;
    onClosed_ = std::move(onClosed);
    dialogs_.showFeedbackPicture(picture);
    timeout_->start(timeoutMs);
    connect(&player, &AudioPlayer::stateChanged, this, [this](PlayerState state) {
        if (state != PlayerState::Completed)
            return;
        Log::write(QStringLiteral("Right wrong player state changed"));
        close();
    });
}

void RightWrongPicture::stopWatching()
{
    timeout_->stop();
    // Without this, a second open() on the same player would add another connection beside the old
    // one.
    if (player_)
        disconnect(player_, nullptr, this, nullptr);
    player_.clear();
}

void RightWrongPicture::dismiss()
{
    if (!open_)
        return;
    open_ = false;
    stopWatching();
    onClosed_ = {};
    dialogs_.closeFeedbackPicture();
}

void RightWrongPicture::close()
{
    // The time-out and the completion may both arrive: the first one closes.
    if (!open_)
        return;
    open_ = false;
    stopWatching();
    dialogs_.closeFeedbackPicture();
    // The callback leaves the member before it runs, so it may call open() again and the new
    // callback stored there is kept.
    if (auto onClosed = std::exchange(onClosed_, {}))
        onClosed();
}
