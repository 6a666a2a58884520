/*
 * Turns encoded sound bytes into PCM, caches it and plays it through a QAudioSink. A player asks
 * the shared cache for the sound, which answers at once for cached or plain WAVE bytes and later
 * for those QAudioDecoder has to read. It then fills the sink from a timer until all is written,
 * and the sink going idle ends the sound. A generation number, raised by each new play, stop or
 * release, makes late answers for an earlier sound harmless. Ended sinks go to a shared holder
 * that frees them after a delay.
 */
#include "core/platform/qt_audio_player.h"

#include "core/platform/log.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>

// ---------------------------------------------------------------- PCM

qint64 PcmSound::durationMs() const
{
    // durationForBytes() counts in microseconds: one second of sound gives 1000000 / 1000 = 1000.
    return format.isValid() ? format.durationForBytes(pcm.size()) / 1000 : 0;
}

// Walks the chunks up to the first "data". No value means only that the bytes are not WAVE in one
// of the sample formats below; DecodedSounds::get() then tries QAudioDecoder.
std::optional<PcmSound> decodeWave(const QByteArray& bytes)
{
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype body = at + 8;
        // Streamed files may claim more data than they hold.
        const qsizetype size = std::min<qsizetype>(u32(at + 4), bytes.size() - body);
        if (id == "fmt ") {
            // The fields read below reach up to byte 15 of the chunk.
            if (size < 16)
                return std::nullopt;
            quint16 encoding = u16(body);
            const quint16 channels = u16(body + 2);
            const quint32 rate = u32(body + 4);
            const quint16 bits = u16(body + 14);
            if (encoding == 0xFFFE && size >= 26)
                encoding = u16(body + 24); // the sub-format of an extensible header
            QAudioFormat f;
            f.setChannelCount(channels);
            f.setSampleRate(int(rate));
            if (encoding == 1 && bits == 8)
                f.setSampleFormat(QAudioFormat::UInt8);
            else if (encoding == 1 && bits == 16)
                f.setSampleFormat(QAudioFormat::Int16);
            else if (encoding == 1 && bits == 32)
                f.setSampleFormat(QAudioFormat::Int32);
            else if (encoding == 3 && bits == 32)
                f.setSampleFormat(QAudioFormat::Float);
            else
                return std::nullopt;
            if (channels == 0 || rate == 0 || !f.isValid())
                return std::nullopt;
            format = f;
        } else if (id == "data") {
            // Samples cannot be cut into frames before the format is known, so "fmt " has to come
            // first.
            if (!format)
                return std::nullopt;
            const qsizetype frame = format->bytesPerFrame();
            // A download cut off before its first sample holds no sound.
            if (size < frame)
                return std::nullopt;
            // Whole frames only: with 16-bit stereo a frame is 4 bytes, so 1003 bytes of data give
            // 1000.
            return PcmSound {*format, bytes.mid(body, size - size % frame)};
        }
        // A chunk of 5 bytes is followed by one of padding, so the next header is 6 bytes after
        // the body's start.
        at = body + size + (size % 2); // chunks are padded to an even length
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- decoded sounds

DecodedSounds::DecodedSounds(qsizetype capacityBytes)
    : capacityBytes_(capacityBytes)
{
}

// The decoders are children of this object and outlive entries_ by a moment; cut off here, they
// cannot signal into a cache that is half gone.
DecodedSounds::~DecodedSounds()
{
    for (Entry& entry : entries_)
        if (entry.decoder)
            entry.decoder->disconnect(this);
}

// False also for a sound still being decoded, whose entry exists without a sound.
bool DecodedSounds::isDecoded(const QByteArray& bytes) const
{
    const auto found = entries_.constFind(bytes);
    return found != entries_.constEnd() && found->sound;
}

int DecodedSounds::pendingCount() const
{
    return int(std::count_if(entries_.cbegin(), entries_.cend(), [](const Entry& e) { return e.decoder != nullptr; }));
}

void DecodedSounds::preload(const QByteArray& bytes)
{
    get(bytes, this, {});
}

// Calls ready before returning when the sound is cached or is plain WAVE, otherwise once the
// decoder ends, with null if it failed. Callers must cope with both. The context is looked at only
// for a delayed answer.
void DecodedSounds::get(const QByteArray& bytes, const QObject* context, Ready ready)
{
    const auto found = entries_.find(bytes);
    if (found != entries_.end()) {
        found->lastUse = ++useClock_;
        if (found->sound) {
            if (ready)
                ready(found->sound);
        } else if (ready) {
            // The same bytes are being decoded already: join that run instead of starting a second
            // decoder.
            found->waiters.push_back({context, std::move(ready)});
        }
        return;
    }
    if (std::optional<PcmSound> wave = decodeWave(bytes)) {
        Entry& entry = entries_[bytes];
        auto sound = std::make_shared<const PcmSound>(std::move(*wave));
        store(entry, sound);
        evict();
        // The local pointer is passed, not the entry's, so ready may call back into the cache even
        // if that evicts this entry.
        if (ready)
            ready(sound);
        return;
    }
    Entry& entry = entries_[bytes];
    entry.lastUse = ++useClock_;
    if (ready)
        entry.waiters.push_back({context, std::move(ready)});
    startDecoder(bytes, entry);
}

// The buffer is the decoder's child and goes with it. The handlers hold the bytes as the key and
// look the entry up afresh, since it may have been erased by the time a signal comes.
void DecodedSounds::startDecoder(const QByteArray& bytes, Entry& entry)
{
    auto* decoder = new QAudioDecoder(this);
    auto* source = new QBuffer(decoder);
    source->setData(bytes);
    source->open(QIODevice::ReadOnly);
    decoder->setSourceDevice(source);
    entry.decoder = decoder;
    connect(decoder, &QAudioDecoder::bufferReady, this, [this, decoder, bytes] {
        const auto found = entries_.find(bytes);
        while (decoder->bufferAvailable()) {
            const QAudioBuffer buffer = decoder->read();
            if (!buffer.isValid() || found == entries_.end())
                continue;
            found->collected.format = buffer.format();
            found->collected.pcm.append(buffer.constData<char>(), buffer.byteCount());
        }
    });
    connect(decoder, &QAudioDecoder::finished, this, [this, bytes] { finishDecoding(bytes, true); });
    connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, [this, decoder, bytes](QAudioDecoder::Error) {
        Log::write(QStringLiteral("Audio decoder error: ") + decoder->errorString());
        finishDecoding(bytes, false);
    });
    decoder->start();
}

// The end of a decoding, good or bad. An entry without a decoder has been finished before, so a
// second ending signal changes nothing.
void DecodedSounds::finishDecoding(const QByteArray& bytes, bool success)
{
    const auto found = entries_.find(bytes);
    if (found == entries_.end() || !found->decoder)
        return;
    // The decoder is the sender of the signal being handled: it goes once that is over.
    found->decoder->disconnect(this);
    found->decoder->deleteLater();
    found->decoder = nullptr;
    // Taken out first: the entry may be erased below, and a waiter may call get() again while the
    // list is being walked.
    std::vector<Waiter> waiters = std::move(found->waiters);
    std::shared_ptr<const PcmSound> sound;
    if (success && found->collected.format.isValid() && !found->collected.pcm.isEmpty()) {
        sound = std::make_shared<const PcmSound>(std::move(found->collected));
        store(*found, sound);
        evict();
    } else {
        // A failure is not remembered: the next get() for these bytes decodes them again.
        entries_.erase(found);
    }
    for (const Waiter& waiter : waiters)
        if (waiter.context)
            waiter.ready(sound);
}

// sizeBytes_ counts finished sounds only, and has to be raised here before the pointer is moved
// away. Call evict() afterwards, while this entry still has the newest lastUse.
void DecodedSounds::store(Entry& entry, std::shared_ptr<const PcmSound> sound)
{
    entry.lastUse = ++useClock_;
    entry.collected = {};
    sizeBytes_ += sound->pcm.size();
    entry.sound = std::move(sound);
}

// Drops the least recently used sounds until the rest fit: with a bound of 100, sounds of 60 and
// then 50 make 110, so the 60 goes. Entries still decoding are passed over. A player holds its own
// shared pointer, so eviction does not cut off a sound being played.
void DecodedSounds::evict()
{
    while (sizeBytes_ > capacityBytes_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->sound && (oldest == entries_.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        // The newest sound stays even when it alone is over the bound: it is about to play.
        if (oldest == entries_.end() || oldest->lastUse == useClock_)
            return;
        sizeBytes_ -= oldest->sound->pcm.size();
        entries_.erase(oldest);
    }
}

// ---------------------------------------------------------------- stopped outputs

StoppedOutputs::StoppedOutputs(int keepMs)
    : keepMs_(keepMs)
{
    freeTimer_.setSingleShot(true);
    connect(&freeTimer_, &QTimer::timeout, this, &StoppedOutputs::freeDue);
}

StoppedOutputs::~StoppedOutputs() = default;

// Each output waits equally long, so kept_ is in order of release and one timer, set for the
// front, is enough.
void StoppedOutputs::keep(std::unique_ptr<QAudioSink> output)
{
    kept_.push_back({std::move(output), QDateTime::currentMSecsSinceEpoch() + keepMs_});
    if (!freeTimer_.isActive())
        freeTimer_.start(keepMs_);
}

void StoppedOutputs::freeDue()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto due = std::find_if(kept_.begin(), kept_.end(), [now](const Kept& k) { return k.freeAtMs > now; });
    kept_.erase(kept_.begin(), due);
    // At least 1 ms, and an output not yet due stays for the next round, so an early timeout frees
    // nothing too soon.
    if (!kept_.empty())
        freeTimer_.start(int(std::max<qint64>(kept_.front().freeAtMs - now, 1)));
}

// ---------------------------------------------------------------- player

QtAudioPlayer::QtAudioPlayer(std::shared_ptr<DecodedSounds> sounds, std::shared_ptr<StoppedOutputs> stoppedOutputs)
    : sounds_(std::move(sounds))
    , stoppedOutputs_(std::move(stoppedOutputs))
{
    // The feeder repeats while samples remain; the other two timers fire once, for a sound without
    // a device and for an output that does not drain.
    feeder_.setTimerType(Qt::PreciseTimer);
    connect(&feeder_, &QTimer::timeout, this, &QtAudioPlayer::feed);
    silentEnd_.setSingleShot(true);
    silentEnd_.setTimerType(Qt::PreciseTimer);
    connect(&silentEnd_, &QTimer::timeout, this, &QtAudioPlayer::completeIfPlaying);
    drainGuard_.setSingleShot(true);
    connect(&drainGuard_, &QTimer::timeout, this, &QtAudioPlayer::onDrainOverdue);
}

QtAudioPlayer::~QtAudioPlayer()
{
    stopOutput();
}

void QtAudioPlayer::playBytes(const QByteArray& bytes, const QString& sourceName)
{
    if (state_ == PlayerState::Disposed)
        return;
    stopOutput();
    // Taken before stateChanged goes out. If sound A (1) is still decoding when B (2) is played,
    // A's answer finds 1 != 2 and is dropped; the same holds when a slot stops the player during
    // setState().
    const quint64 generation = ++generation_;
    setState(PlayerState::Playing);
    sounds_->get(bytes, this, [this, generation, sourceName](std::shared_ptr<const PcmSound> sound) {
        if (generation != generation_ || state_ != PlayerState::Playing)
            return;
        if (!sound) {
            fail(QStringLiteral("Audio player could not read the sound ") + sourceName);
            return;
        }
        start(std::move(sound));
    });
}

void QtAudioPlayer::playAsset(const QString& asset)
{
    QFile file(QStringLiteral(":/assets/") + asset);
    if (!file.open(QIODevice::ReadOnly)) {
        if (state_ == PlayerState::Disposed)
            return;
        stopOutput();
        // An earlier sound still being decoded must not start after this failure.
        ++generation_;
        setState(PlayerState::Playing);
        fail(QStringLiteral("Audio asset not found: ") + asset);
        return;
    }
    playBytes(file.readAll(), asset);
}

void QtAudioPlayer::start(std::shared_ptr<const PcmSound> sound)
{
    sound_ = std::move(sound);
    written_ = 0;
    // Without an output device the sound still takes its time, so whoever waits for Completed goes
    // on as usual.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        silentEnd_.start(int(sound_->durationMs()));
        return;
    }
    sink_ = std::make_unique<QAudioSink>(device, sound_->format);
    sink_->setBufferSize(sound_->format.bytesForDuration(qint64(outputBufferMs) * 1000));
    connect(sink_.get(), &QAudioSink::stateChanged, this, &QtAudioPlayer::onOutputState);
    // start() may signal a state that ends the sound and moves sink_ away; the raw pointer shows
    // whether that happened.
    QAudioSink* sink = sink_.get();
    QIODevice* output = sink->start();
    if (sink_.get() != sink)
        return; // it ended while starting
    output_ = output;
    if (!output_ || sink_->error() != QAudio::NoError) {
        fail(QStringLiteral("Audio player error: the audio output did not open (%1)").arg(int(sink_->error())));
        return;
    }
    // Started before the first feed(): a short sound may be written whole in that call, and feed()
    // arms the drain guard only while the feeder is active.
    feeder_.start(feedIntervalMs);
    feed();
}

// Writes as much as the sink has room for and leaves the rest to the next tick. written_ is the
// position in the PCM, moved by what the sink accepted, not by what was offered.
void QtAudioPlayer::feed()
{
    if (!sink_ || !output_ || !sound_)
        return;
    const QByteArray& pcm = sound_->pcm;
    while (written_ < pcm.size()) {
        const qsizetype room = std::min(sink_->bytesFree(), pcm.size() - written_);
        if (room <= 0)
            break;
        const qint64 n = output_->write(pcm.constData() + written_, room);
        if (n <= 0)
            break;
        written_ += n;
    }
    // A write may have ended the output already.
    if (sink_ && sound_ && written_ >= sound_->pcm.size() && feeder_.isActive()) {
        // From here the sink's idle state should end the sound. The guard waits for a full buffer
        // to play, plus a grace: 19200 bytes of 48 kHz 16-bit stereo are 100 ms.
        feeder_.stop();
        drainPushed_ = false;
        drainGuard_.start(int(sound_->format.durationForBytes(sink_->bufferSize()) / 1000) + drainGraceMs);
    }
}

// A sound server that ran dry (a late refill on a busy machine) waits for a full pre-buffer before
// it plays on, so a tail shorter than that is never played and the output never goes idle: the
// sound would never end. Silence after the tail fills the buffer, the tail plays and the output
// drains; an output that still does not is ended.
void QtAudioPlayer::onDrainOverdue()
{
    if (!sink_ || !output_)
        return;
    if (!drainPushed_) {
        // One push for each sound; the next timeout ends it.
        drainPushed_ = true;
        const qsizetype room = sink_->bytesFree();
        if (room > 0)
            output_->write(QByteArray(room - room % sound_->format.bytesPerFrame(), '\0'));
        drainGuard_.start(drainLimitMs);
        return;
    }
    Log::write(QStringLiteral("Audio player: the output did not finish the sound; it is ended"));
    stopOutput();
    completeIfPlaying();
}

// Idle means the end only when all has been written. An idle state signalled from within start()
// finds output_ still null, so feed() returns without writing.
void QtAudioPlayer::onOutputState(QAudio::State state)
{
    if (!sink_)
        return;
    if (state == QAudio::IdleState) {
        // The output has played all it was given: the end, or a refill came too late.
        if (sound_ && written_ < sound_->pcm.size()) {
            feed();
            return;
        }
        stopOutput();
        completeIfPlaying();
    } else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        fail(QStringLiteral("Audio player error: the audio output stopped (%1)").arg(int(sink_->error())));
    }
}

// Silences the player without touching state_ or generation_; callers set those themselves. May be
// called with nothing playing.
void QtAudioPlayer::stopOutput()
{
    feeder_.stop();
    silentEnd_.stop();
    drainGuard_.stop();
    output_ = nullptr;
    sound_.reset();
    if (!sink_)
        return;
    // sink_ is emptied and the signals are cut before stop(), or the sink's own stop would come
    // back through onOutputState().
    std::unique_ptr<QAudioSink> sink = std::move(sink_);
    sink->disconnect(this);
    sink->stop();
    // This may run inside the sink's own signal, and the sound server may still answer it.
    stoppedOutputs_->keep(std::move(sink));
}

// The output ends now, but the state stays Playing until the queued call runs; a new play, stop or
// release in between raises the generation and the failure is not told.
void QtAudioPlayer::fail(const QString& why)
{
    Log::write(why);
    stopOutput();
    // Never from inside playBytes(): whoever plays has set up its answer to a failure first.
    QMetaObject::invokeMethod(this, [this, generation = generation_] {
        if (generation != generation_ || state_ != PlayerState::Playing)
            return;
        // A slot of failed() may destroy this player, so no member is touched before this is
        // checked.
        const QPointer<QtAudioPlayer> alive(this);
        emit failed();
        // Unless the failure was answered on this player (another sound, a mark, a stop).
        if (alive && generation == generation_ && state_ == PlayerState::Playing)
            setState(PlayerState::Stopped);
    }, Qt::QueuedConnection);
}

// Only a sound still playing can complete; a late timer does not turn Stopped into Completed.
void QtAudioPlayer::completeIfPlaying()
{
    if (state_ == PlayerState::Playing)
        setState(PlayerState::Completed);
}

void QtAudioPlayer::stop()
{
    if (state_ == PlayerState::Disposed)
        return;
    // Drops a sound still being decoded and a failure still queued.
    ++generation_;
    stopOutput();
    setState(PlayerState::Stopped);
}

// Final: play, stop, mark and a second release all return early once the state is Disposed.
void QtAudioPlayer::release()
{
    if (state_ == PlayerState::Disposed)
        return;
    ++generation_;
    stopOutput();
    setState(PlayerState::Disposed);
}

// Unlike completeIfPlaying(), tells Completed from any state but Disposed, even after a stop.
void QtAudioPlayer::markCompleted()
{
    if (state_ == PlayerState::Disposed)
        return;
    // Ended from outside: the sound is no longer heard either, or it would go on under the next.
    ++generation_;
    stopOutput();
    setState(PlayerState::Completed);
}

// Signals even when the state is unchanged, so a second sound in a row tells Playing again. The
// state is set first, as a slot may act on the player at once.
void QtAudioPlayer::setState(PlayerState state)
{
    state_ = state;
    emit stateChanged(state);
}

// ---------------------------------------------------------------- factory

QtAudioPlayerFactory::QtAudioPlayerFactory()
    : sounds_(std::make_shared<DecodedSounds>())
    , stoppedOutputs_(std::make_shared<StoppedOutputs>())
{
}

// All players of this factory share one cache and one holder of stopped outputs; the shared
// pointers keep both alive for a player that outlives the factory.
std::unique_ptr<AudioPlayer> QtAudioPlayerFactory::create()
{
    return std::make_unique<QtAudioPlayer>(sounds_, stoppedOutputs_);
}

void QtAudioPlayerFactory::preload(const QByteArray& bytes, const QString&)
{
    // The cache goes by the bytes alone, so playBytes() with equal bytes finds this sound whatever
    // its name.
    sounds_->preload(bytes);
}
