// Key-to-sound latency through a real audio server: what the learner hears after a key, measured
// at the sink. The program runs in this process on the real platform (its players, its speech
// service, its timers, its window on the offscreen display) against the local content server
// with the sample course, and a character practice of it is driven by key events. It starts its
// own PulseAudio with a null sink and its own speech-dispatcher that speaks into it, so it needs
// no sound card; the probe watches the sink's streams and its monitor.
//
// Run by hand (scripts/benchmark-latency installs what it needs, builds and runs it):
//   build/benchmarks/sound_latency_benchmark [rounds] [--keep]
//
// The sample course has no recorded character and no recorded warning; this run serves it with a
// recording added for each, so that a right key and a wrong key each play one: a short tone (WAV)
// for the character "k" and the program's beep (MP3, read by Qt's decoder) for the warning. "l"
// stays without a recording and is spoken.

#include "content_server/sample_content_server.h"
#include "app_services.h"
#include "core/platform/content_folders.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/qt_audio_player.h"
#include "core/platform/qt_key_adapter.h"
#include "core/platform/qt_navigator.h"
#include "core/platform/qt_scheduler.h"
#include "core/platform/qt_speech_service.h"
#include "core/platform/qt_system_services.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "home/presentation/view/route_generator.h"
#include "my_app.h"
#include "sound_latency_probe.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QApplication>
#include <QAudioSink>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

const QString sinkName = QStringLiteral("korumbela_bench");
const QString practiceRoute = QStringLiteral("LessonTypeName.CHARACTER_PRACTICE");

// Signed: the result is negative when `to` lies before `from`, which measure() relies on and then
// clamps to 0.
double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the event loop until condition holds; false when timeoutMs passed first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    // The condition runs on a 1 ms timer inside a nested event loop, so sockets, players and
    // timers go on being served while the caller waits. The polling step does not blur the latency
    // figures, because measure() uses the onset time the probe hands back and not the moment the
    // wait ended.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more instead of remembering why the loop ended, so a condition that comes true
    // right at the timeout still counts. A condition must therefore be repeatable, and one that
    // stores a result, as in measure(), leaves the value of this last call.
    return condition();
}

// Waits with the event loop running. A plain sleep would stop the lesson's timers, the players and
// the feeder of the push sinks for as long as it lasted.
void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

// ---------------------------------------------------------------- the audio servers

// PulseAudio with one null sink and speech-dispatcher speaking into it, both on sockets in a
// folder of their own, stopped with the benchmark.
class AudioServers {
public:
    explicit AudioServers(const QString& folder)
        : folder_(folder)
    {
    }

    ~AudioServers()
    {
        // Speech-dispatcher goes first because it is a client of the PulseAudio stopped after it.
        // Each process gets 3 s to end on its own before it is killed, and the last wait collects
        // the killed one; one that is not running is passed over, so a failed start() is cleaned
        // up too.
        for (QProcess* process : {&speechd_, &pulse_}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
    }

    // The path must stay the one the PulseAudio script gives its socket module and the one start()
    // waits for, since all three spell it out separately.
    QString pulseServer() const { return QStringLiteral("unix:") + folder_ + QStringLiteral("/pulse/native"); }
    QString speechAddress() const { return QStringLiteral("unix_socket:") + folder_ + QStringLiteral("/speechd.sock"); }

    bool start(QString& error)
    {
        // Creates pulse on the way to pulse/runtime; the script and the log opened below lie in
        // pulse and need it to exist.
        QDir(folder_).mkpath(QStringLiteral("pulse/runtime"));
        QFile script(folder_ + QStringLiteral("/pulse/bench.pa"));
        if (!script.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write the PulseAudio script");
            return false;
        }
        // The null sink becomes the default, so outputs that name no device land on the sink the
        // probe watches. Anonymous access lets clients connect without a shared cookie. The
        // two-argument arg() fills both places in one pass, so a folder name containing a percent
        // sign and a digit is not substituted again.
        script.write(QStringLiteral("load-module module-null-sink sink_name=%1 format=s16le rate=44100 channels=2\n"
                                    "load-module module-native-protocol-unix auth-anonymous=1 socket=%2/pulse/native\n"
                                    "set-default-sink %1\n")
                .arg(sinkName, folder_)
                .toUtf8());
        script.close();

        // The changes go into a copy for the two child processes. Home and runtime folders inside
        // the benchmark's folder keep these servers apart from a sound server the user already
        // runs; main sets this process's own variables later.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_ + QStringLiteral("/pulse/runtime"));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder_ + QStringLiteral("/pulse/runtime"));
        env.insert(QStringLiteral("PULSE_SERVER"), pulseServer());
        pulse_.setProcessEnvironment(env);
        pulse_.setStandardOutputFile(folder_ + QStringLiteral("/pulse/log"));
        pulse_.setStandardErrorFile(folder_ + QStringLiteral("/pulse/log"));
        // No default script is loaded, just the one written above. Staying in the foreground keeps
        // the QProcess tied to the server itself, which the destructor needs to stop it, and an
        // idle time of -1 keeps the server up while no client is connected.
        pulse_.start(QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(), QStringLiteral("--daemonize=no"),
                QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"), QStringLiteral("--realtime=no")});
        if (!pulse_.waitForStarted(5000)) {
            error = QStringLiteral("pulseaudio did not start (is the package installed?)");
            return false;
        }
        // A started process is not yet a listening one: clients that came before the socket
        // existed would fail, speech-dispatcher below among them.
        if (!waitForSocket(folder_ + QStringLiteral("/pulse/native"))) {
            error = QStringLiteral("pulseaudio opened no socket; see ") + folder_ + QStringLiteral("/pulse/log");
            return false;
        }

        // speech-dispatcher with the system's configuration, speaking through this PulseAudio.
        const QString config = folder_ + QStringLiteral("/speechd");
        // Works on a copy so that the system's configuration stays untouched. If there is nothing
        // to copy, the folder is not created either, and opening speechd.conf in it then fails
        // with the message below.
        copyFolder(QStringLiteral("/etc/speech-dispatcher"), config);
        QFile conf(config + QStringLiteral("/speechd.conf"));
        if (!conf.open(QIODevice::Append)) {
            error = QStringLiteral("cannot write the speech-dispatcher configuration");
            return false;
        }
        conf.write("\nAudioOutputMethod \"pulse\"\n");
        conf.close();
        // The same environment as PulseAudio's, so its PULSE_SERVER entry leads the speech output
        // to the null sink. This is why PulseAudio has to be up before this process starts.
        speechd_.setProcessEnvironment(env);
        speechd_.setStandardOutputFile(folder_ + QStringLiteral("/speechd.out"));
        speechd_.setStandardErrorFile(folder_ + QStringLiteral("/speechd.out"));
        QDir(folder_).mkpath(QStringLiteral("speechd-log"));
        // Runs in the foreground for the same reason as PulseAudio, with a timeout of 0 so that it
        // does not end itself while no client is connected. The socket path is the one
        // speechAddress() gives to clients.
        speechd_.start(QStringLiteral("speech-dispatcher"),
            {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("unix_socket"),
                QStringLiteral("-S"), folder_ + QStringLiteral("/speechd.sock"), QStringLiteral("-C"), config,
                QStringLiteral("-L"), folder_ + QStringLiteral("/speechd-log")});
        if (!speechd_.waitForStarted(5000) || !waitForSocket(folder_ + QStringLiteral("/speechd.sock"))) {
            error = QStringLiteral("speech-dispatcher did not start; see ") + folder_ + QStringLiteral("/speechd.out");
            return false;
        }
        return true;
    }

private:
    static bool waitForSocket(const QString& path)
    {
        // Each attempt takes a fresh socket and may block for up to 50 ms; attempts repeat for
        // about 10 s. A successful connection is dropped at once, as it just proves that somebody
        // listens.
        return waitUntil([&] {
            QLocalSocket socket;
            socket.connectToServer(path);
            return socket.waitForConnected(50);
        }, 10000);
    }

    static void copyFolder(const QString& from, const QString& to)
    {
        QDirIterator files(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // Keeps the part of the path below `from`: /etc/speech-dispatcher/modules/a.conf
            // becomes the target folder followed by /modules/a.conf. Subfolders are made as files
            // need them, so empty ones are not carried over.
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }

    QString folder_;
    QProcess pulse_;
    QProcess speechd_;
};

// ---------------------------------------------------------------- the course

// A short tone as a WAV file: mono, 16 bit, sound from the first sample on.
QByteArray toneWave(double hz, int ms)
{
    constexpr int rate = 22050;
    // Whole frames, rounded down: 250 ms at 22050 Hz is 5512 frames, or 11024 bytes of samples.
    const int frames = rate * ms / 1000;
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        // Fades out over the last 5 ms, about 110 frames, to end without a click: 55 frames before
        // the end the factor is about 0.5. The start has no fade, since a slow rise would push
        // back the onset that is being measured.
        const double fade = std::min({1.0, (frames - i) / (rate * 0.005)});
        const auto sample = qint16(std::lround(12000.0 * fade * std::sin(2.0 * M_PI * hz * i / rate)));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    QByteArray wave;
    // WAV fields are little-endian whatever the machine, so each number is converted before its
    // bytes are appended.
    const auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); wave.append(b, 4); };
    const auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); wave.append(b, 2); };
    wave.append("RIFF");
    // Counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
    // chunk's header and the samples. With the 8 bytes before it the header is 44 bytes long,
    // which main cuts off to get bare samples.
    u32(36 + quint32(pcm.size()));
    wave.append("WAVEfmt ");
    u32(16);
    // Format tag 1 is uncompressed PCM, followed by one channel. The byte rate and the 2-byte
    // frame below follow from mono 16 bit and must change along with either.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wave.append("data");
    u32(quint32(pcm.size()));
    wave.append(pcm);
    return wave;
}

// Gives the same bytes to the course archive and to the leading silence printed at the end, so
// that figure describes the recording really played. Empty when the resource cannot be opened.
QByteArray warningRecording()
{
    QFile beep(QStringLiteral(":/assets/sound/beep.mp3"));
    return beep.open(QIODevice::ReadOnly) ? beep.readAll() : QByteArray();
}

// How long a recording is silent before its first sound (an MP3 begins with the encoder's delay),
// or a negative number when it cannot be read.
double leadingSilenceMs(const QByteArray& bytes)
{
    DecodedSounds sounds;
    std::shared_ptr<const PcmSound> sound;
    bool done = false;
    QObject context;
    // The sound arrives through a callback. A separate flag ends the wait, so a null result
    // returns -1 straight away instead of after the full 10 s.
    sounds.get(bytes, &context, [&](std::shared_ptr<const PcmSound> s) {
        sound = std::move(s);
        done = true;
    });
    waitUntil([&] { return done; }, 10000);
    if (!sound)
        return -1;
    const QAudioFormat& f = sound->format;
    // Counts single samples over all channels; dividing the index by the channel count below gives
    // the frame. In stereo at 44100 Hz, sample 4410 is frame 2205, which is 50 ms.
    const qsizetype samples = sound->pcm.size() / f.bytesPerSample();
    for (qsizetype i = 0; i < samples; ++i) {
        const char* at = sound->pcm.constData() + i * f.bytesPerSample();
        double level = 0;
        // Brings each format to a level between -1 and 1, so that one threshold of 1 % of full
        // scale fits them all. Unsigned 8 bit samples rest at 128 and are shifted first.
        switch (f.sampleFormat()) {
        case QAudioFormat::UInt8: level = (quint8(*at) - 128) / 128.0; break;
        case QAudioFormat::Int16: level = qFromLittleEndian<qint16>(at) / 32768.0; break;
        case QAudioFormat::Int32: level = qFromLittleEndian<qint32>(at) / 2147483648.0; break;
        case QAudioFormat::Float: level = qFromLittleEndian<float>(at); break;
        default: return -1;
        }
        if (std::abs(level) > 0.01)
            return 1000.0 * double(i / f.channelCount()) / f.sampleRate();
    }
    return -1;
}

// The sample course, with a recording for the character "k" and one for the warning.
bool prepareCourse(const QString& folder, QString& error)
{
    const QString course = folder + QStringLiteral("/course");
    const QString media = folder + QStringLiteral("/media");
    QDirIterator files(QStringLiteral(KORUMBELA_SAMPLE_COURSE_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Cuts off the source folder's own path, so each file keeps its place below the course
        // folder.
        const QString target = course + file.mid(int(qstrlen(KORUMBELA_SAMPLE_COURSE_DIR)));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
    QFile otherMaster(course + QStringLiteral("/MR/other_master.json"));
    if (!otherMaster.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no MR/other_master.json in the sample course");
        return false;
    }
    QJsonObject root = QJsonDocument::fromJson(otherMaster.readAll()).object();
    otherMaster.close();
    QJsonArray characters = root.value(QStringLiteral("characters")).toArray();
    // Iterating a non-const QJsonArray by `auto` yields a reference object, so assigning to `row`
    // writes into the array. Declared as QJsonValue it would be a plain copy and the change would
    // be lost. The loops over categories, groups and details below rest on the same behaviour.
    for (auto row : characters) {
        QJsonObject character = row.toObject();
        if (character.value(QStringLiteral("english_character")).toString() == QLatin1String("k"))
            character.insert(QStringLiteral("translated_audio"), QStringLiteral("k_mr.wav"));
        row = character;
    }
    // toArray() gave a copy, so the changed array has to be put back into the root to reach the
    // file.
    root.insert(QStringLiteral("characters"), characters);
    QJsonArray categories = root.value(QStringLiteral("message_categories")).toArray();
    for (auto category : categories) {
        // JSON objects and arrays come out as copies at every level. The change is therefore
        // carried back outwards, from detail to group to category, and leaving out one of these
        // steps would drop it without an error.
        QJsonObject c = category.toObject();
        if (c.value(QStringLiteral("name")).toString() != QLatin1String("Warning"))
            continue;
        QJsonArray groups = c.value(QStringLiteral("message_groups")).toArray();
        for (auto group : groups) {
            QJsonObject g = group.toObject();
            QJsonArray details = g.value(QStringLiteral("message_details")).toArray();
            for (auto detail : details) {
                QJsonObject d = detail.toObject();
                // Every message of the warning category gets the same recording, so the figure
                // does not depend on which of them the lesson picks.
                d.insert(QStringLiteral("instruction_audio"), QStringLiteral("warning_mr.mp3"));
                detail = d;
            }
            g.insert(QStringLiteral("message_details"), details);
            group = g;
        }
        c.insert(QStringLiteral("message_groups"), groups);
        category = c;
    }
    root.insert(QStringLiteral("message_categories"), categories);
    if (!otherMaster.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("cannot write the course copy");
        return false;
    }
    otherMaster.write(QJsonDocument(root).toJson());
    otherMaster.close();

    QDir().mkpath(media);
    const QString archive = media + QStringLiteral("/MR.zip");
    if (!QFile::copy(QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR "/MR.zip"), archive)) {
        error = QStringLiteral("no sample media archive MR.zip (build the korumbela_sample_media target)");
        return false;
    }
    // A copy takes over the permissions of its source. If the built archive is read-only, entries
    // could not be added without this.
    QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
    QuaZip zip(archive);
    // The add mode keeps the entries already in the archive; a create mode would leave the course
    // without its other media.
    if (!zip.open(QuaZip::mdAdd)) {
        error = QStringLiteral("cannot add to the media archive");
        return false;
    }
    // The file names at the end of these paths must match the ones written into the JSON above, or
    // the course would name recordings the archive does not hold.
    const std::pair<const char*, QByteArray> added[] = {
        {"marathi/characters/audios/translated/k_mr.wav", toneWave(660, 250)},
        {"marathi/messages/audios/instructions/warning_mr.mp3", warningRecording()},
    };
    for (const auto& [name, bytes] : added) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)))) {
            error = QStringLiteral("cannot add ") + QString::fromLatin1(name);
            return false;
        }
        entry.write(bytes);
        entry.close();
    }
    // Closing writes the archive's central directory, without which the new entries could not be
    // found. Each entry has to be closed before that and before the next one is opened.
    zip.close();
    return true;
}

// ---------------------------------------------------------------- the program's platform

// The real speech service, noting when each utterance was asked for.
class TimedSpeech final : public SpeechService {
public:
    explicit TimedSpeech(std::unique_ptr<SpeechService> inner)
        : inner_(std::move(inner))
    {
        connect(inner_.get(), &SpeechService::utteranceEnded, this, [this] {
            // Cleared before the signal goes on, because a listener may start the next utterance
            // from its slot; clearing afterwards would mark that utterance as finished.
            speaking_ = false;
            emit utteranceEnded();
        });
    }
    bool isLanguageAvailable(const QString& language) override { return inner_->isLanguageAvailable(language); }
    void speak(const QString& text, const SpeechSettings& settings) override
    {
        // Noted before the engine is called, so that time spent inside its speak() counts towards
        // the latency. Entries are appended and stay in place, which lets main remember the size
        // and find the next request at that index.
        requests.push_back({Clock::now(), text});
        speaking_ = true;
        inner_->speak(text, settings);
    }
    void stop() override
    {
        // Cleared here as well, so that waiting for silence does not depend on the engine
        // reporting an end for an utterance that was cut off.
        speaking_ = false;
        inner_->stop();
    }
    bool isSpeaking() const { return speaking_; }

    struct Request {
        Clock::time_point at;
        QString text;
    };
    std::vector<Request> requests;

private:
    std::unique_ptr<SpeechService> inner_;
    bool speaking_ = false;
};

// Keeps secrets for the life of the process and writes none to disk. A key that was not written
// gives no value, which callers can tell from a stored empty string.
class MemorySecrets final : public SecretStore {
public:
    std::optional<QString> read(const QString& key) const override
    {
        const auto found = values_.constFind(key);
        return found == values_.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    void write(const QString& key, const QString& value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }

private:
    QHash<QString, QString> values_;
};

// ---------------------------------------------------------------- figures

struct Sample {
    double atSinkMs = 0;        // the request (key release) to the first audio the sink rendered
    double sinkLatencyMs = 0;   // what the sink reported it holds before that audio is out
    // NaN means not known. percentile() leaves such values out, so a sample with no stream found
    // still counts in n while its stream columns rest on the others.
    double streamMs = NAN;      // the request to the creation of the stream that played it
    double streamLatencyMs = NAN; // that stream's reported latency
    int shortStreams = 0;       // streams opened and closed in between (under 50 ms)
};

double percentile(std::vector<double> values, double p)
{
    // NaN compares false with everything, which breaks the ordering std::sort requires, so these
    // values must go before the sort and not after it.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    // Nearest rank, giving a value that was really measured: of 50 values, p = 95 makes ceil(47.5)
    // = 48, the 48th smallest at index 47, and p = 50 makes the 25th. The clamp keeps p = 0 from
    // going below the first.
    const auto rank = size_t(std::ceil(p / 100.0 * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

struct Series {
    QString name;
    // Printed beside the figures for comparison and not subtracted from them.
    double lessonWaitMs = 0; // the lesson's own timers inside the figure
    std::vector<Sample> samples;
    int misses = 0;
};

void printSeries(const Series& s)
{
    std::vector<double> sink, heard, stream, streamLatency, streamTotal;
    int shortStreams = 0;
    for (const Sample& x : s.samples) {
        sink.push_back(x.atSinkMs);
        // Added up sample by sample before the percentiles are taken, since the 95th percentile of
        // a sum is not the sum of two 95th percentiles. A NaN in either part makes the sum NaN and
        // drops it from that column.
        heard.push_back(x.atSinkMs + x.sinkLatencyMs);
        stream.push_back(x.streamMs);
        streamLatency.push_back(x.streamLatencyMs);
        streamTotal.push_back(x.streamMs + x.streamLatencyMs);
        shortStreams += x.shortStreams;
    }
    const auto cell = [](double v) { return std::isnan(v) ? QStringLiteral("    -") : QString::asprintf("%5.0f", v); };
    const auto pair = [&](const std::vector<double>& v) { return cell(percentile(v, 50)) + u' ' + cell(percentile(v, 95)); };
    // The two counts and the short streams are totals over the whole series, unlike the median and
    // p95 pairs between them.
    std::printf("%-44s %3zu %3d | %s | %s | %s | %s | %s | %5.0f | %d\n", qPrintable(s.name), s.samples.size(), s.misses,
        qPrintable(pair(sink)), qPrintable(pair(heard)), qPrintable(pair(stream)), qPrintable(pair(streamLatency)),
        qPrintable(pair(streamTotal)), s.lessonWaitMs, shortStreams);
}

// ---------------------------------------------------------------- the run

class Run {
public:
    explicit Run(SoundLatencyProbe& probe)
        : probe_(probe)
    {
    }

    // What followed a request at `from`: the first sound at the sink and the stream behind it.
    std::optional<Sample> measure(Clock::time_point from, int timeoutMs)
    {
        // The onset is placed within a monitor fragment (5 ms): a sound that began at once may be
        // placed just before the request.
        std::optional<Clock::time_point> onset;
        if (!waitUntil([&] { return (onset = probe_.firstSoundAfter(from - 5ms)).has_value(); }, timeoutMs))
            return std::nullopt;
        Sample sample;
        // An onset placed just before the request counts as no delay: 2.5 ms early gives 0 and not
        // -2.5.
        sample.atSinkMs = std::max(0.0, msBetween(from, *onset));
        sample.sinkLatencyMs = probe_.sinkLatencyMs();
        return sample;
    }

    // The streams' figures once their first 300 ms have passed.
    void settleStreams(Sample& sample, Clock::time_point from, Clock::time_point onset)
    {
        // The search ends 20 ms after the onset, so a stream opened for some later sound is not
        // taken for the one behind this one.
        const auto streams = probe_.streamsCreated(from, onset + 20ms);
        const SoundLatencyProbe::Stream* playing = nullptr;
        for (const auto& stream : streams) {
            // A stream gone within 50 ms and before the sound began cannot have played it and is
            // counted as short; of the rest the last in the list is taken. With an onset at 120
            // ms, a stream living from 10 to 40 ms is short, and one created at 60 ms and still
            // open makes streamMs 60.
            if (stream.removed && *stream.removed - stream.created < 50ms && *stream.removed <= onset)
                ++sample.shortStreams;
            else
                playing = &stream;
        }
        if (playing) {
            sample.streamMs = msBetween(from, playing->created);
            // A negative latency stands for no report and becomes NaN, which keeps it out of the
            // percentiles.
            sample.streamLatencyMs = playing->latencyMs < 0 ? NAN : playing->latencyMs;
        }
    }

private:
    SoundLatencyProbe& probe_;
};

} // namespace

int main(int argc, char* argv[])
{
    // A platform chosen in the environment is respected. Both variables have to be set before
    // QApplication and Qt Multimedia start, as they are read then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Korumbela"));
    QApplication::setApplicationName(QStringLiteral("Korumbela"));

    int rounds = 50;
    bool keep = false;
    for (const QString& arg : QApplication::arguments().mid(1)) {
        // The order of the arguments does not matter. The last positive number gives the rounds;
        // anything else, such as 0 or a word, is passed over and leaves the count as it was.
        if (arg == QLatin1String("--keep"))
            keep = true;
        else if (arg.toInt() > 0)
            rounds = arg.toInt();
    }

    // Declared before the servers so that it is destroyed after them: they have stopped by the
    // time their sockets and logs are removed.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/korumbela-latency-XXXXXX"));
    folder.setAutoRemove(!keep);
    if (keep)
        std::printf("keeping %s\n", qPrintable(folder.path()));

    AudioServers servers(folder.path());
    QString error;
    if (!servers.start(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Before anything of Qt Multimedia or the speech client starts.
    qputenv("PULSE_SERVER", servers.pulseServer().toUtf8());
    qputenv("SPEECHD_ADDRESS", servers.speechAddress().toUtf8());

    // Starts before the first output is opened, so that even the first stream of the run is
    // observed.
    SoundLatencyProbe probe(servers.pulseServer().toStdString(), sinkName.toStdString());
    std::string probeError;
    if (!probe.start(probeError)) {
        std::fprintf(stderr, "the probe cannot watch the sink: %s\n", probeError.c_str());
        return 1;
    }
    if (!prepareCourse(folder.path(), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Run run(probe);

    // ---- the floor: a bare QAudioSink on the same sink
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // Without its header the tone is 4410 frames, or 8820 bytes, in exactly the format set above.
    // The silence has the same length, so both run through a sink alike.
    const QByteArray tone = toneWave(440, 200).mid(44);
    const QByteArray silence(tone.size(), '\0');
    std::vector<Series> floors;
    std::vector<std::unique_ptr<QAudioSink>> stoppedSinks;
    struct FloorKind {
        bool push;
        int bufferMs;
    };
    // Three ways of feeding, each with silence and with a tone, make six series. The silent ones
    // can yield stream figures alone, as nothing reaches the monitor that could be timed.
    for (const FloorKind kind : {FloorKind {false, 0}, FloorKind {true, 0}, FloorKind {true, 40}}) {
        for (const bool audible : {false, true}) {
            Series series {QStringLiteral("floor: QAudioSink %1 %2, %3")
                               .arg(kind.push ? QStringLiteral("push") : QStringLiteral("pull"),
                                   audible ? QStringLiteral("tone") : QStringLiteral("silence"),
                                   kind.bufferMs ? QStringLiteral("%1 ms").arg(kind.bufferMs) : QStringLiteral("default")),
                0, {}, 0};
            for (int i = 0; i < rounds; ++i) {
                const QByteArray& data = audible ? tone : silence;
                QBuffer source;
                source.setData(data);
                source.open(QIODevice::ReadOnly);
                // Kept to the end of the run: the sound server may still call a stopped output.
                stoppedSinks.push_back(std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format));
                QAudioSink& sink = *stoppedSinks.back();
                // bytesForDuration() takes microseconds: 40 ms is 882 frames, or 1764 bytes. The
                // size has to be set before start(), when the buffer is made.
                if (kind.bufferMs)
                    sink.setBufferSize(qsizetype(format.bytesForDuration(kind.bufferMs * 1000)));
                QTimer feeder;
                qsizetype written = 0;
                QIODevice* io = nullptr;
                // Taken before start(), so the cost of opening the output is part of the figure,
                // as it is for a key that opens a player.
                const auto from = Clock::now();
                if (kind.push) {
                    io = sink.start();
                    // Fills whatever room the sink has and leaves the rest to the next 5 ms tick.
                    // The copy held by the timer connection refers to variables of the enclosing
                    // round, so these must stay declared outside this block.
                    const auto feed = [&] {
                        while (io && written < data.size()) {
                            const qsizetype n = io->write(data.constData() + written, std::min(sink.bytesFree(), data.size() - written));
                            if (n <= 0)
                                break;
                            written += n;
                        }
                    };
                    // The first write happens at once; left to the timer, it would add up to 5 ms
                    // of waiting to the floor.
                    feed();
                    QObject::connect(&feeder, &QTimer::timeout, feed);
                    feeder.start(5);
                } else {
                    sink.start(&source);
                }
                Sample sample;
                bool heard = true;
                Clock::time_point onset = from;
                if (audible) {
                    const auto measured = run.measure(from, 2000);
                    heard = measured.has_value();
                    if (heard) {
                        sample = *measured;
                        // measure() returns a distance and not a time, so the onset is rebuilt
                        // from it. An onset clamped to 0 therefore becomes `from` itself.
                        onset = from + std::chrono::microseconds(std::int64_t(sample.atSinkMs * 1000));
                    }
                }
                // Long enough for the 200 ms tone to run out and for the stream's own latency
                // report, which settleStreams() reads afterwards, to settle.
                pause(500);
                feeder.stop();
                // The device handed out by start() belongs to the sink, so it is forgotten before
                // the sink stops; the feeding loop checks it for null.
                io = nullptr;
                sink.stop();
                if (!heard) {
                    ++series.misses;
                    continue;
                }
                // Silence has no onset, so a fixed 200 ms after the start closes the search for
                // its stream.
                run.settleStreams(sample, from, audible ? onset : from + 200ms);
                // Cleared so that the table shows a dash; the default of 0 would read as an
                // instant sound.
                if (!audible)
                    sample.atSinkMs = NAN;
                series.samples.push_back(sample);
                pause(100);
            }
            floors.push_back(series);
        }
    }

    // ---- the program
    LoopbackServer http;
    if (!http.start()) {
        std::fprintf(stderr, "no port for the content server\n");
        return 1;
    }
    SampleContentServer content(http, {folder.path() + QStringLiteral("/course"), folder.path() + QStringLiteral("/media")});
    // Set before the services are built and the course is fetched, so that their requests go to
    // the loopback server.
    ServerSettings::setBaseUrlOverride(http.url());

    Platform platform;
    // The order of these assignments matters in places: the preferences take their path from the
    // folders, and the device id takes a reference to the preferences. The data folder lies in the
    // temporary one, so each run starts without a course or settings from an earlier run.
    platform.folders = std::make_unique<ContentFolders>(folder.path() + QStringLiteral("/data"));
    platform.scheduler = std::make_unique<QtScheduler>();
    platform.audio = std::make_unique<QtAudioPlayerFactory>();
    auto timedSpeech = std::make_unique<TimedSpeech>(std::make_unique<QtSpeechService>());
    // Taken before ownership moves to the factory. Moving the unique_ptr does not move the object,
    // so the reference holds for as long as the platform keeps the factory.
    TimedSpeech& speech = *timedSpeech;
    platform.speech = std::make_unique<SpeechEngineFactory>(std::move(timedSpeech));
    platform.keyboard = std::make_unique<KeyboardHub>();
    platform.preferences = std::make_unique<QtPreferences>(platform.folders->applicationSupport() + QStringLiteral("/preferences.ini"));
    platform.secrets = std::make_unique<MemorySecrets>();
    platform.deviceId = std::make_unique<SystemDeviceId>(*platform.preferences);
    platform.pushToken = std::make_unique<NoPushToken>();
    platform.filePicker = std::make_unique<QtFilePicker>();
    platform.urlLauncher = std::make_unique<DesktopUrlLauncher>();
    platform.http = std::make_unique<QNetworkAccessManager>();
    Platform::setCurrent(&platform);
    // The program's log stays in a file; the figures go to the terminal.
    QFile programLog(folder.path() + QStringLiteral("/program.log"));
    // Unbuffered, so the lines are in the file even if the run is broken off, and can be read when
    // a message points to it.
    programLog.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    Log::setSink([&](const QString& line) {
        programLog.write(QString::number(Clock::now().time_since_epoch().count() / 1000000).toUtf8() + ' ' + line.toUtf8() + '\n');
    });

    // The database, the server client and the use cases, as main builds them.
    AppServices services;
    services.database().userVersion();
    QtKeyEventFilter keyFilter(*platform.keyboard);
    // Events sent with sendEvent() pass the application's filters as well, so the simulated keys
    // take the same way into the keyboard hub as real ones.
    app.installEventFilter(&keyFilter);
    MyApp root;
    platform.window = std::make_unique<QtWindowManager>(root);
    const RouteGenerator routes(services);
    // The navigator keeps a reference to `routes`, a local declared after the platform and
    // destroyed before it, so no route may be opened once main is leaving.
    platform.navigator = std::make_unique<QtNavigator>(root.screens(), [&routes](const Route& route) { return routes.generateRoute(route); });
    platform.dialogs = std::make_unique<NavigatorDialogs>(*platform.navigator, services.useCases(), nullptr);
    auto& navigator = static_cast<QtNavigator&>(*platform.navigator);
    root.resize(1280, 720);
    root.show();
    // As the program does once its window is up: the speech engine starts (seconds on a busy
    // machine) while the course arrives. Started by the first instruction instead, that instruction
    // waited for it, and on a loaded machine past the engine's start limit, after which it ended
    // unsaid: round 0 heard nothing.
    platform.speech->service().prepare();

    // The course from the content server, as a refresh of the program fetches it.
    LocalSfStorage().changeCourseLanguage(QStringLiteral("MR"));
    bool refreshed = false;
    bool refreshEnded = false;
    {
        // The controller lives in this block alone, while the flags its signal writes are declared
        // outside and outlast it. If 120 s pass without an end, `refreshed` is still false and the
        // run stops below.
        ContentRefreshController refresh(ContentRefreshServices::of(services.useCases(), services.database()));
        QObject::connect(&refresh, &ContentRefreshController::finished, [&](const QString&, bool success) {
            refreshed = success;
            refreshEnded = true;
        });
        refresh.fetchDataEitherOnlineOrOffline(QStringLiteral("MR"));
        waitUntil([&] { return refreshEnded; }, 120000);
    }
    const QList<SubLessonTableData> subLessons
        = LessonListUseCases::of(services.useCases()).fetchSubLessons(QStringLiteral("MR"), QStringLiteral("1001"));
    // Both are checked because a successful refresh could still bring no sublesson, and the rounds
    // open the one at index 0.
    if (!refreshed || subLessons.isEmpty()) {
        std::fprintf(stderr, "the sample course did not arrive (see %s/program.log)\n", qPrintable(folder.path()));
        return 1;
    }

    // Rises with each event, so a press and its release, and the same key twice, carry different
    // timestamps in their true order.
    quint64 keyClock = 0;
    const auto release = [&](Qt::Key key, const QString& text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : navigator.currentScreen();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        press.setTimestamp(++keyClock);
        QApplication::sendEvent(target, &press);
        pause(60);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        up.setTimestamp(++keyClock);
        // The clock is read just before the release is sent. sendEvent() returns after the
        // handlers have run, so reading it afterwards would leave their work out of the latency.
        const auto at = Clock::now();
        QApplication::sendEvent(target, &up);
        return at;
    };
    // Ready for the next key when the speech is over, the lesson takes input again and the sink
    // has been silent for 400 ms. The last part matters for recordings: a tail still sounding
    // would be taken for the answer to the next key.
    const auto quiet = [&](int timeoutMs) {
        return waitUntil([&] {
            return !speech.isSpeaking() && !InputFlags::isKeyboardBlocked() && !InputFlags::isEvaluationRunning()
                && Clock::now() - probe.lastSound() > 400ms;
        }, timeoutMs);
    };

    Series firstInstruction {QStringLiteral("first spoken instruction (request)"), 0, {}, 0};
    Series rightKey {QStringLiteral("right key -> recorded character"), 100, {}, 0};
    Series wrongKey {QStringLiteral("wrong key -> recorded warning (MP3)"), 1100, {}, 0};
    Series spokenCharacter {QStringLiteral("right key -> spoken character"), 100, {}, 0};
    // Holds what settleStreams() needs later. The stream figures are read after the last round,
    // when the streams have long passed their settling time, and the series pointer then tells
    // where the sample belongs.
    struct Taken {
        Series* series;
        Clock::time_point from;
        Sample sample;
    };
    std::vector<Taken> taken;
    const auto take = [&](Series& series, Clock::time_point from, int timeoutMs) {
        if (const auto sample = run.measure(from, timeoutMs)) {
            taken.push_back({&series, from, *sample});
            return true;
        }
        ++series.misses;
        return false;
    };

    double coldFirst = NAN;
    // Round 0 warms the caches of the system (files, voices) and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        // Remembered before the practice opens; the first request it makes is then the one at this
        // index.
        const size_t asked = speech.requests.size();
        const size_t takenBefore = taken.size();
        Constants::subLessonList = subLessons;
        Constants::currentSubLessonIndex = 0;
        navigator.replace(practiceRoute);
        // Each step runs only if the ones before it succeeded, so a sound that does not come ends
        // the round's measuring. The request at `asked` may be read because the wait proved it
        // exists. A skipped step counts neither as a sample nor as a miss, so the two can add up
        // to less than the number of rounds.
        bool ok = waitUntil([&] { return speech.requests.size() > asked; }, 15000)
            && take(firstInstruction, speech.requests[asked].at, round == 0 ? 30000 : 5000) && quiet(20000);
        ok = ok && take(wrongKey, release(Qt::Key_J, QStringLiteral("j")), 5000) && quiet(20000);
        // Measured twice in a round, so 50 full rounds give 100 samples here and 50 in each other
        // series.
        ok = ok && take(rightKey, release(Qt::Key_K, QStringLiteral("k")), 3000) && quiet(20000);
        ok = ok && take(rightKey, release(Qt::Key_K, QStringLiteral("k")), 3000) && quiet(20000);
        ok = ok && take(spokenCharacter, release(Qt::Key_L, QStringLiteral("l")), 3000);
        waitUntil([&] { return !speech.isSpeaking(); }, 3000);
        pause(400);
        if (round == 0) {
            // Kept aside before the entries of round 0 are dropped; it stays NaN when no first
            // instruction was heard.
            if (taken.size() > takenBefore && taken[takenBefore].series == &firstInstruction)
                coldFirst = taken[takenBefore].sample.atSinkMs;
            taken.resize(takenBefore);
            for (Series* s : {&firstInstruction, &rightKey, &wrongKey, &spokenCharacter})
                s->misses = 0;
        }
        if (!ok)
            std::fprintf(stderr, "round %d: a sound did not come (see %s/program.log)\n", round, qPrintable(folder.path()));
        // Progress goes to stderr and rewrites its own line, leaving stdout to the table.
        std::fprintf(stderr, "\rround %d/%d", round, rounds);
    }
    std::fprintf(stderr, "\n");
    navigator.replace(QStringLiteral("Error route"));
    pause(500);
    for (Taken& t : taken) {
        const auto onset = t.from + std::chrono::microseconds(std::int64_t(t.sample.atSinkMs * 1000));
        run.settleStreams(t.sample, t.from, onset);
        t.series->samples.push_back(t.sample);
    }

    std::printf("\nKey-to-sound latency, ms (median p95); %d rounds on a PulseAudio null sink\n", rounds);
    std::printf("  at sink: the request to the first audio the sink rendered; heard: plus the sink's reported latency;\n"
                "  stream: to the creation of the stream that played it; its latency; stream+lat: the two added;\n"
                "  lesson: the lesson's own timers inside each figure; short: streams of under 50 ms opened before it\n\n");
    std::printf("%-44s %3s %3s | %-11s | %-11s | %-11s | %-11s | %-11s | %5s | %s\n", "", "n", "mis", "at sink", "heard",
        "stream", "stream lat", "stream+lat", "lesson", "short");
    for (const Series& s : floors)
        printSeries(s);
    for (const Series* s : {&rightKey, &wrongKey, &firstInstruction, &spokenCharacter})
        printSeries(*s);
    // This silence is part of every wrong-key figure, so it has to be kept in mind when that row
    // is compared with the recorded character.
    std::printf("\nthe warning recording (MP3) is silent for its first %.0f ms; the character's tone starts at once\n",
        leadingSilenceMs(warningRecording()));
    // The temporary behind qPrintable() lives until the printf call is complete, so the pointer is
    // valid here; stored in a variable first, it would dangle.
    std::printf("the run's first utterance (speech-dispatcher and its voice cold): %s\n",
        std::isnan(coldFirst) ? "none within 30 s" : qPrintable(QString::number(coldFirst, 'f', 0) + QStringLiteral(" ms at the sink")));

    root.hide();
    // The screens go before the services they were handed.
    closeScreens(platform, navigator);
    // The sink writes to `programLog`, which is destroyed before the platform. Removing it here
    // keeps a late log line from reaching a file object that is gone.
    Log::setSink({});
    Platform::setCurrent(nullptr);
    return 0;
}
