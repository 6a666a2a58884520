/*
 * Collects timings about one sink on libpulse's event thread and lets other threads query them.
 * start() connects, subscribes to sink-input events, opens the monitor for recording and arms a
 * repeating timer. From then on events create stream entries, timer polls fill in their latency,
 * and recorded chunks go from onRead to scan, which turns samples into onset times. Two locks are
 * in play: the mainloop lock covers calls into libpulse from outside its thread, while mutex_
 * guards the collected results. The query methods take mutex_ alone, so they never have to wait
 * for the server.
 */
#include "sound_latency_probe.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t monitorRate = 44100;
constexpr uint8_t monitorChannels = 2;
// About -40 dBFS: quieter than any sound the program plays, louder than dither.
constexpr int soundThreshold = 330;
// A gap this long separates two sounds; shorter quiet stretches, such as a waveform crossing zero,
// belong to the sound around them. At 44100 Hz it is about 441 frames.
constexpr double silenceBeforeOnsetMs = 10;
constexpr pa_usec_t pollUs = 10'000;
// A stream's age limit for latency readings: older streams are no longer polled, and late replies
// about them are ignored.
constexpr auto latencyWindow = std::chrono::milliseconds(300);

Clock::time_point now()
{
    return Clock::now();
}

} // namespace

SoundLatencyProbe::SoundLatencyProbe(std::string server, std::string sink)
    : server_(std::move(server))
    , sink_(std::move(sink))
{
}

// Also cleans up after a start() that failed halfway, which is why each pointer is tested. The
// timer, stream and context must go while the loop still exists and under its lock, because the
// event thread may be using them.
SoundLatencyProbe::~SoundLatencyProbe()
{
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (poll_)
        pa_threaded_mainloop_get_api(loop_)->time_free(poll_);
    if (monitor_) {
        pa_stream_disconnect(monitor_);
        pa_stream_unref(monitor_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    // Stopping waits for the event thread to finish, and that thread needs the lock to do so;
    // stopping with the lock held would deadlock.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

// Blocks until both the context and the monitor stream are ready. On failure the objects made so
// far stay in the members for the destructor to release. Meant to be called once per object, since
// it overwrites those pointers.
bool SoundLatencyProbe::start(std::string& error)
{
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "korumbela latency probe");
    pa_context_set_state_callback(context_, &SoundLatencyProbe::onContextState, this);
    if (pa_context_connect(context_, server_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = pa_strerror(pa_context_errno(context_));
        return false;
    }
    // Taken before the thread starts, so no state change can be signalled between reading the
    // state and waiting for it. The wait releases the lock while it sleeps and holds it again on
    // return, and the loop then reads the state afresh.
    pa_threaded_mainloop_lock(loop_);
    pa_threaded_mainloop_start(loop_);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            error = pa_strerror(pa_context_errno(context_));
            pa_threaded_mainloop_unlock(loop_);
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }

    pa_context_set_subscribe_callback(
        context_,
        [](pa_context* c, pa_subscription_event_type_t t, uint32_t i, void* self) { onSubscription(c, int(t), i, self); },
        this);
    pa_operation_unref(pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));

    // The monitor in small fragments, so each chunk is stamped close to when it was rendered.
    const pa_sample_spec format {PA_SAMPLE_S16LE, monitorRate, monitorChannels};
    monitor_ = pa_stream_new(context_, "korumbela latency monitor", &format, nullptr);
    pa_stream_set_state_callback(monitor_, &SoundLatencyProbe::onStreamState, this);
    pa_stream_set_read_callback(monitor_, &SoundLatencyProbe::onRead, this);
    // For recording, the server looks at maxlength and fragsize; the zeroed fields concern
    // playback. The value -1 asks for the largest buffer the server allows. Five milliseconds come
    // to 220 whole frames of 4 bytes, so fragsize is 880.
    pa_buffer_attr attr {};
    attr.maxlength = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(5000, &format));
    const std::string monitorName = sink_ + ".monitor";
    if (pa_stream_connect_record(monitor_, monitorName.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        error = pa_strerror(pa_context_errno(context_));
        pa_threaded_mainloop_unlock(loop_);
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(monitor_);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state)) {
            error = pa_strerror(pa_context_errno(context_));
            pa_threaded_mainloop_unlock(loop_);
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    // The timer fires once; onPoll arms it again each time.
    poll_ = pa_context_rttime_new(context_, pa_rtclock_now() + pollUs, &SoundLatencyProbe::onPoll, this);
    pa_threaded_mainloop_unlock(loop_);
    return true;
}

void SoundLatencyProbe::onContextState(pa_context*, void* self)
{
    // Runs on the event thread with the mainloop lock held and wakes the wait in start(), which
    // then checks the state itself.
    pa_threaded_mainloop_signal(static_cast<SoundLatencyProbe*>(self)->loop_, 0);
}

void SoundLatencyProbe::onStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<SoundLatencyProbe*>(self)->loop_, 0);
}

void SoundLatencyProbe::onSubscription(pa_context* context, int type, uint32_t index, void* raw)
{
    auto* self = static_cast<SoundLatencyProbe*>(raw);
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // Read before taking the mutex, so waiting for a query to finish does not shift the recorded
    // time.
    const auto at = now();
    std::lock_guard lock(self->mutex_);
    if (kind == PA_SUBSCRIPTION_EVENT_NEW) {
        Stream stream;
        stream.index = index;
        stream.created = at;
        // Replaces any earlier entry, so an index the server reuses starts again with empty names
        // and no latency. Removal just stamps the entry, which keeps ended streams visible to
        // streamsCreated.
        self->streams_[index] = stream;
        // The reply arrives later on this same thread, after the mutex is released. Dropping the
        // operation reference does not cancel the request.
        pa_operation_unref(pa_context_get_sink_input_info(context, index, &SoundLatencyProbe::onSinkInput, raw));
    } else if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        const auto found = self->streams_.find(index);
        if (found != self->streams_.end())
            found->second.removed = at;
    }
}

void SoundLatencyProbe::onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* raw)
{
    // A list reply ends with a call that has eol set and no info; an error, such as a stream that
    // has already gone, arrives the same way.
    if (eol || !info)
        return;
    auto* self = static_cast<SoundLatencyProbe*>(raw);
    std::lock_guard lock(self->mutex_);
    const auto found = self->streams_.find(info->index);
    if (found == self->streams_.end())
        return;
    Stream& stream = found->second;
    if (stream.application.empty()) {
        if (const char* name = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_NAME))
            stream.application = name;
        if (const char* name = pa_proplist_gets(info->proplist, PA_PROP_MEDIA_NAME))
            stream.name = name;
    }
    // A corked stream is paused, so its figures are skipped. With 20,000 us buffered and 15,000 us
    // in the sink the reading is 35 ms, kept if it beats the earlier ones. Without a usable
    // reading latencyMs stays at -1.
    if (!info->corked && now() - stream.created <= latencyWindow)
        stream.latencyMs = std::max(stream.latencyMs, double(info->buffer_usec + info->sink_usec) / 1000.0);
}

void SoundLatencyProbe::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* raw)
{
    if (eol || !info)
        return;
    auto* self = static_cast<SoundLatencyProbe*>(raw);
    std::lock_guard lock(self->mutex_);
    self->sinkLatencyMs_ = double(info->latency) / 1000.0;
}

void SoundLatencyProbe::onPoll(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* raw)
{
    auto* self = static_cast<SoundLatencyProbe*>(raw);
    // Indexes are gathered under the mutex and the requests sent after it is released, so queries
    // are not held up by calls into libpulse.
    std::vector<uint32_t> live;
    {
        std::lock_guard lock(self->mutex_);
        const auto at = now();
        for (const auto& [index, stream] : self->streams_)
            if (!stream.removed && at - stream.created <= latencyWindow)
                live.push_back(index);
    }
    for (const uint32_t index : live)
        pa_operation_unref(pa_context_get_sink_input_info(self->context_, index, &SoundLatencyProbe::onSinkInput, raw));
    pa_operation_unref(pa_context_get_sink_info_by_name(self->context_, self->sink_.c_str(), &SoundLatencyProbe::onSinkInfo, raw));
    // Counted from now rather than from the previous due time, so a late poll is not followed by a
    // burst of catch-up polls.
    pa_context_rttime_restart(self->context_, event, pa_rtclock_now() + pollUs);
}

void SoundLatencyProbe::onRead(pa_stream* stream, size_t, void* raw)
{
    auto* self = static_cast<SoundLatencyProbe*>(raw);
    const auto arrived = now();
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const size_t frames = bytes / (sizeof(int16_t) * monitorChannels);
        // Null data with a nonzero size is a hole in the recording. It counts as silence for its
        // length and still has to be dropped, or the next peek would return it again.
        if (data) {
            self->scan(static_cast<const int16_t*>(data), frames, arrived);
        } else {
            std::lock_guard lock(self->mutex_);
            self->silentMs_ += 1000.0 * double(frames) / monitorRate;
        }
        // Must follow scan, because the drop invalidates the data pointer.
        pa_stream_drop(stream);
    }
}

// Silence is added up in silentMs_ across chunks, so a gap may span several calls. One channel
// above the threshold is enough to make a frame loud.
void SoundLatencyProbe::scan(const int16_t* samples, size_t frames, Clock::time_point arrived)
{
    std::lock_guard lock(mutex_);
    const double frameMs = 1000.0 / monitorRate;
    for (size_t f = 0; f < frames; ++f) {
        bool loud = false;
        for (int c = 0; c < monitorChannels; ++c)
            loud = loud || std::abs(int(samples[f * monitorChannels + c])) > soundThreshold;
        if (!loud) {
            silentMs_ += frameMs;
            continue;
        }
        // The last frame of the chunk was rendered just before it arrived.
        const auto at = arrived - std::chrono::microseconds(std::int64_t(1000.0 * frameMs * double(frames - f)));
        // silentMs_ starts out huge, so the very first loud frame counts as an onset. Resetting it
        // below keeps the rest of the same sound from adding more.
        if (silentMs_ >= silenceBeforeOnsetMs)
            onsets_.push_back(at);
        silentMs_ = 0;
        lastSound_ = at;
    }
}

std::optional<Clock::time_point> SoundLatencyProbe::firstSoundAfter(Clock::time_point from) const
{
    std::lock_guard lock(mutex_);
    // Needs onsets_ in ascending order; an onset exactly at `from` is included.
    const auto found = std::lower_bound(onsets_.begin(), onsets_.end(), from);
    if (found == onsets_.end())
        return std::nullopt;
    return *found;
}

Clock::time_point SoundLatencyProbe::lastSound() const
{
    std::lock_guard lock(mutex_);
    // Still the clock's epoch if no loud frame has been seen.
    return lastSound_;
}

std::vector<SoundLatencyProbe::Stream> SoundLatencyProbe::streamsCreated(Clock::time_point from, Clock::time_point to) const
{
    std::lock_guard lock(mutex_);
    std::vector<Stream> found;
    for (const auto& [index, stream] : streams_)
        if (stream.created >= from && stream.created <= to)
            found.push_back(stream);
    // The map is ordered by index, so the creation order has to be established here. The results
    // are copies, usable without the lock.
    std::sort(found.begin(), found.end(), [](const Stream& a, const Stream& b) { return a.created < b.created; });
    return found;
}

double SoundLatencyProbe::sinkLatencyMs() const
{
    std::lock_guard lock(mutex_);
    // Zero until the first sink reply arrives.
    return sinkLatencyMs_;
}
