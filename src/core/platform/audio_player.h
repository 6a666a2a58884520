#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

enum class PlayerState { Stopped, Playing, Paused, Completed, Disposed };

QString playerStateName(PlayerState state);

// One sound at a time: a file's bytes or an application asset ("sound/beep.mp3").
// Every change of state is announced; markCompleted() ends a playback from outside (its sound
// stops), announced exactly like the natural end of the sound. A sound that cannot be played (it cannot
// be decoded, or no output takes it) never completes: the player reports failed() instead.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // sourceName names what is played (a file path), used for logs and the transcript.
    virtual void playBytes(const QByteArray& bytes, const QString& sourceName) = 0;
    // asset is a name under "assets/", e.g. "sound/beep.mp3".
    virtual void playAsset(const QString& asset) = 0;
    virtual void stop() = 0;
    // Stops and frees the player; it reports Disposed and plays nothing afterwards.
    virtual void release() = 0;
    virtual PlayerState state() const = 0;
    virtual void markCompleted() = 0;

signals:
    void stateChanged(PlayerState state);
    // The sound being played cannot be played. Never sent from inside playBytes() or playAsset(),
    // and sent while the player still reports Playing, so a handler may play something else or
    // mark the player completed; otherwise the player is Stopped after it.
    void failed();
};

class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    virtual std::unique_ptr<AudioPlayer> create() = 0;
    // Gets a sound that is likely to be played soon ready to start at once, for every player of
    // this factory. Playing never depends on it: a sound that was not preloaded plays all the same.
    virtual void preload(const QByteArray& bytes, const QString& sourceName) = 0;
};
