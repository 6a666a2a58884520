#pragma once

// Watches one PulseAudio sink from the side: the playback streams that come and go on it (with
// their reported latency) and the first audio that the sink renders after a given moment, read
// from the sink's monitor. Everything runs on libpulse's own thread; times are steady-clock times,
// comparable with the times the benchmark takes on the UI thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct pa_sink_input_info;
struct pa_sink_info;
struct pa_mainloop_api;

using Clock = std::chrono::steady_clock;

class SoundLatencyProbe {
public:
    struct Stream {
        uint32_t index = 0;
        Clock::time_point created;
        std::optional<Clock::time_point> removed;
        std::string application;
        std::string name;
        // The stream's own figure: what it holds in the server plus the sink's latency, the
        // largest seen while it was running in its first 300 ms.
        double latencyMs = -1;
    };

    SoundLatencyProbe(std::string server, std::string sink);
    ~SoundLatencyProbe();
    SoundLatencyProbe(const SoundLatencyProbe&) = delete;
    SoundLatencyProbe& operator=(const SoundLatencyProbe&) = delete;

    // Connects, subscribes and starts recording the monitor; false (with the reason) on failure.
    bool start(std::string& error);

    // The first sound the sink rendered at or after `from` that follows at least 10 ms of silence.
    std::optional<Clock::time_point> firstSoundAfter(Clock::time_point from) const;
    // When the sink last rendered anything that was not silence.
    Clock::time_point lastSound() const;
    // Streams created in [from, to], oldest first.
    std::vector<Stream> streamsCreated(Clock::time_point from, Clock::time_point to) const;
    // The sink's own latency (rendered but not yet played), the latest reading.
    double sinkLatencyMs() const;

private:
    static void onContextState(pa_context* context, void* self);
    static void onSubscription(pa_context* context, int type, uint32_t index, void* self);
    static void onSinkInput(pa_context* context, const pa_sink_input_info* info, int eol, void* self);
    static void onSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, size_t bytes, void* self);
    static void onPoll(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);
    void scan(const int16_t* frames, size_t count, Clock::time_point arrived);

    std::string server_;
    std::string sink_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* monitor_ = nullptr;
    pa_time_event* poll_ = nullptr;

    mutable std::mutex mutex_;
    std::map<uint32_t, Stream> streams_;
    std::vector<Clock::time_point> onsets_;
    Clock::time_point lastSound_;
    double silentMs_ = 1e9;
    double sinkLatencyMs_ = 0;
};
