#include "core/platform/qt_audio_player.h"

#include "core/platform/log.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

QtAudioPlayer::QtAudioPlayer()
    : player_(std::make_unique<QMediaPlayer>())
    , output_(std::make_unique<QAudioOutput>())
{
    player_->setAudioOutput(output_.get());
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onMediaStatus);
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error, const QString& message) {
            Log::write(QStringLiteral("Audio player error: ") + message);
            // A sound that cannot be played must not hold up whoever waits for its end.
            if (state_ == PlayerState::Playing)
                setState(PlayerState::Completed);
        });
}

QtAudioPlayer::~QtAudioPlayer()
{
    if (player_)
        player_->disconnect(this);
}

void QtAudioPlayer::playBytes(const QByteArray& bytes, const QString& sourceName)
{
    if (state_ == PlayerState::Disposed)
        return;
    player_->stop();
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    // The URL only tells the backend the format.
    player_->setSourceDevice(buffer.get(), QUrl::fromLocalFile(QFileInfo(sourceName).fileName()));
    buffer_ = std::move(buffer);
    setState(PlayerState::Playing);
    player_->play();
}

void QtAudioPlayer::playAsset(const QString& asset)
{
    QFile file(QStringLiteral(":/assets/") + asset);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(QStringLiteral("Audio asset not found: ") + asset);
        setState(PlayerState::Playing);
        setState(PlayerState::Completed);
        return;
    }
    playBytes(file.readAll(), asset);
}

void QtAudioPlayer::stop()
{
    if (state_ == PlayerState::Disposed)
        return;
    player_->stop();
    setState(PlayerState::Stopped);
}

void QtAudioPlayer::release()
{
    if (state_ == PlayerState::Disposed)
        return;
    player_->disconnect(this);
    player_->stop();
    player_->setSourceDevice(nullptr);
    buffer_.reset();
    setState(PlayerState::Disposed);
}

void QtAudioPlayer::markCompleted()
{
    if (state_ == PlayerState::Disposed)
        return;
    setState(PlayerState::Completed);
}

void QtAudioPlayer::setState(PlayerState state)
{
    state_ = state;
    emit stateChanged(state);
}

void QtAudioPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia && state_ == PlayerState::Playing)
        setState(PlayerState::Completed);
    else if (status == QMediaPlayer::InvalidMedia && state_ == PlayerState::Playing) {
        Log::write(QStringLiteral("Audio player could not read the sound"));
        setState(PlayerState::Completed);
    }
}

std::unique_ptr<AudioPlayer> QtAudioPlayerFactory::create()
{
    return std::make_unique<QtAudioPlayer>();
}
