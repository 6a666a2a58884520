#pragma once

#include "core/platform/audio_player.h"

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAudioDecoder;
class QAudioSink;
class QBuffer;
class QIODevice;

// A sound decoded to PCM, ready for an audio output.
struct PcmSound {
    QAudioFormat format;
    QByteArray pcm;

    qint64 durationMs() const;
};

// The samples of a RIFF/WAVE file with 8, 16 or 32 bit integer or 32 bit float samples; nothing
// for any other content (which Qt's audio decoder then reads).
std::optional<PcmSound> decodeWave(const QByteArray& bytes);

// Sounds decoded once and kept as PCM for the players of one factory, so a sound that was decoded
// ahead starts at once. A WAV file is read on the spot; anything else goes through Qt's audio
// decoder, which takes a while. Bounded in size: the sounds used least recently go first.
class DecodedSounds final : public QObject {
    Q_OBJECT
public:
    // The decoded sound, or null when the bytes are no sound that can be read.
    using Ready = std::function<void(std::shared_ptr<const PcmSound>)>;

    static constexpr qsizetype defaultCapacityBytes = 32 * 1024 * 1024;

    explicit DecodedSounds(qsizetype capacityBytes = defaultCapacityBytes);
    ~DecodedSounds() override;

    // ready runs at once when the sound is decoded already, else when its decoding ends, unless
    // context is gone by then.
    void get(const QByteArray& bytes, const QObject* context, Ready ready);
    // Decodes ahead what is likely to be played soon.
    void preload(const QByteArray& bytes);

    bool isDecoded(const QByteArray& bytes) const;
    // Decodings under way.
    int pendingCount() const;
    qsizetype sizeBytes() const { return sizeBytes_; }

private:
    struct Waiter {
        QPointer<const QObject> context;
        Ready ready;
    };
    struct Entry {
        std::shared_ptr<const PcmSound> sound;
        quint64 lastUse = 0;
        // While Qt's decoder reads it.
        QAudioDecoder* decoder = nullptr; // owned through its parent, this object
        PcmSound collected;
        std::vector<Waiter> waiters;
    };

    void startDecoder(const QByteArray& bytes, Entry& entry);
    void finishDecoding(const QByteArray& bytes, bool success);
    void store(Entry& entry, std::shared_ptr<const PcmSound> sound);
    void evict();

    qsizetype capacityBytes_;
    qsizetype sizeBytes_ = 0;
    quint64 useClock_ = 0;
    QHash<QByteArray, Entry> entries_; // by the encoded bytes
};

// Audio outputs that were stopped. The sound server may still answer a stopped output for a
// moment, on its own thread and into the output object: freeing it at once crashed the program
// now and then. Each is kept for a few seconds first, longer than any answer takes.
class StoppedOutputs final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultKeepMs = 5000;

    explicit StoppedOutputs(int keepMs = defaultKeepMs);
    ~StoppedOutputs() override;

    void keep(std::unique_ptr<QAudioSink> output);
    int count() const { return int(kept_.size()); }

private:
    void freeDue();

    struct Kept {
        std::unique_ptr<QAudioSink> output;
        qint64 freeAtMs;
    };
    int keepMs_;
    std::vector<Kept> kept_; // oldest first
    QTimer freeTimer_;
};

// Plays decoded PCM through a QAudioSink fed in small steps: the stream starts at once and holds
// little ahead of what is heard, so a stop is heard at once too. Where no audio output exists the
// sound still takes its length before it completes.
class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    // How much the output holds ahead of what is heard, and how often it is refilled.
    static constexpr int outputBufferMs = 40;
    static constexpr int feedIntervalMs = 10;
    // How long past the written end the output may stay silent before it is pushed on, and then
    // how long before the sound is ended without it.
    static constexpr int drainGraceMs = 200;
    static constexpr int drainLimitMs = 2000;

    explicit QtAudioPlayer(std::shared_ptr<DecodedSounds> sounds = std::make_shared<DecodedSounds>(),
        std::shared_ptr<StoppedOutputs> stoppedOutputs = std::make_shared<StoppedOutputs>());
    ~QtAudioPlayer() override;

    void playBytes(const QByteArray& bytes, const QString& sourceName) override;
    void playAsset(const QString& asset) override;
    void stop() override;
    void release() override;
    PlayerState state() const override { return state_; }
    void markCompleted() override;

private:
    void setState(PlayerState state);
    void start(std::shared_ptr<const PcmSound> sound);
    void feed();
    void onOutputState(QAudio::State state);
    void onDrainOverdue();
    // Ends the output without a word: the caller announces what follows.
    void stopOutput();
    // The sound cannot be played: logged, and reported instead of its end.
    void fail(const QString& why);
    void completeIfPlaying();

    std::shared_ptr<DecodedSounds> sounds_;
    // Shared with the other players, so that an output outlives the player that stopped it.
    std::shared_ptr<StoppedOutputs> stoppedOutputs_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* output_ = nullptr; // the sink's own, valid while sink_ plays
    std::shared_ptr<const PcmSound> sound_;
    qsizetype written_ = 0;
    QTimer feeder_;
    // Ends a sound that had no output to play on, after its length.
    QTimer silentEnd_;
    // Watches the output drain what it was given (see onDrainOverdue()).
    QTimer drainGuard_;
    bool drainPushed_ = false;
    // A decoding that ends after a newer play or a stop is dropped.
    quint64 generation_ = 0;
    PlayerState state_ = PlayerState::Stopped;
};

class QtAudioPlayerFactory final : public AudioPlayerFactory {
public:
    QtAudioPlayerFactory();
    std::unique_ptr<AudioPlayer> create() override;
    void preload(const QByteArray& bytes, const QString& sourceName) override;

private:
    std::shared_ptr<DecodedSounds> sounds_;
    std::shared_ptr<StoppedOutputs> stoppedOutputs_;
};
