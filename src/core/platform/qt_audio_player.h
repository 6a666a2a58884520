#pragma once

#include "core/platform/audio_player.h"

#include <QBuffer>
#include <QMediaPlayer>

#include <memory>

class QAudioOutput;

// QMediaPlayer playing from an in-memory buffer. The buffer lives as long as its playback.
class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    QtAudioPlayer();
    ~QtAudioPlayer() override;

    void playBytes(const QByteArray& bytes, const QString& sourceName) override;
    void playAsset(const QString& asset) override;
    void stop() override;
    void release() override;
    PlayerState state() const override { return state_; }
    void markCompleted() override;

private:
    void setState(PlayerState state);
    void onMediaStatus(QMediaPlayer::MediaStatus status);

    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QBuffer> buffer_;
    PlayerState state_ = PlayerState::Stopped;
};

class QtAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create() override;
};
