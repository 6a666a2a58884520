/*
 * Drives a SoundDesk through a fake platform: a test asks for speech or a recording, moves the
 * fake scheduler on by hand, and compares the transcript and the callbacks with what the desk
 * should have let through at that moment. The timings rest on a few numbers: a settle of 50 ms,
 * one second for a fake utterance, and 100 ms more after a single character. Tables of cases cover
 * timing, bursts and typed characters; separate tests cover cuts, failures, repeats, idle prompts,
 * decoding ahead, release and covering. Reading the transcript empties it, so the order of checks
 * within a test matters. One test puts the Qt player in place of the fake and waits on the event
 * loop instead.
 */
#include "home/presentation/logic/sound/sound_desk.h"

#include "core/platform/audio_player.h"
#include "core/platform/log.h"
#include "core/platform/qt_audio_player.h"
#include "core/util/constant.h"
#include "support/busy_machine.h"
#include "support/damaged_sounds.h"
#include "support/fakes.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/components/dialog_voice.h"

#include <optional>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QSignalSpy>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class SoundDeskTest : public ::testing::Test {
protected:
    // Runs after both members below are built, so the desk already exists when the language
    // changes. The spoken lines expected in the tests carry hi-IN.
    SoundDeskTest() { LocalSfStorage().changeCourseLanguage(QStringLiteral("MR")); }

    // Leaves the style at the request's default and attaches no player. Tests that need plain or
    // game speech, or a player to be marked, build their own request.
    SpeechRequest lesson(const QString& text, bool carries = false)
    {
        SpeechRequest request;
        request.text = text;
        request.carriesLesson = carries;
        return request;
    }
    // Taking empties the transcript, so each call sees just the lines since the last one, and
    // lines of playing and stopping are lost with it. A test that needs those as well takes the
    // transcript itself.
    QStringList said() { return fake.transcript.take().filter(QStringLiteral("say ")); }
    // A recording in a folder of the fake platform's content.
    QString recording(const QString& name)
    {
        const QString folder = fake.dir.path() + QStringLiteral("/recordings/");
        // Succeeds when the folder is already there, so a test can add several recordings one
        // after another.
        QDir().mkpath(folder);
        QFile file(folder + name);
        // The bytes are no audio. The fake player does not need any: a test names the files that
        // shall fail in the unplayable list.
        if (file.open(QIODevice::WriteOnly))
            file.write("sound");
        // Ends in a slash, since names are appended to it directly, as in the expected play line
        // of the typed recording.
        return folder;
    }

    // Declared before the desk, so it is built first and destroyed last: the desk has its platform
    // for its whole life.
    FakePlatform fake;
    SoundDesk desk {ScreenPart::lesson};
};

// The cases share one desk, so each must run to its end: a line cut by the next case would add a
// settle to the carrying cases, which expect none.
TEST_F(SoundDeskTest, theLessonsSpeechSettlesSetsRateByLengthAndPausesAfterOneCharacter)
{
    struct Case {
        QString text;
        bool carries;
        QString rate;
        // For "k" that does not carry the lesson: silent at 49 ms, said at 50, not done at 1149,
        // done at 1150, which is 50 + 1000 + 100. With three characters the pause falls away and
        // it is done at 1050.
        qint64 settleMs; // on a quiet desk, speech that carries the lesson begins at the end of its turn
        qint64 completesAfterMs; // from the request: the settle, 1 s speech, 100 ms after one character
    };
    // Three characters are still said at 0.3 and four at 0.5, so "abc" and "abcd" stand on both
    // sides of the change of rate.
    for (const Case& c : {Case {QStringLiteral("k"), false, QStringLiteral("0.3"), 50, 1150},
             Case {QStringLiteral("abc"), false, QStringLiteral("0.3"), 50, 1050},
             Case {QStringLiteral("abcd"), false, QStringLiteral("0.5"), 50, 1050},
             Case {QStringLiteral("k"), true, QStringLiteral("0.3"), 0, 1100},
             Case {QStringLiteral("abcd"), true, QStringLiteral("0.5"), 0, 1000}}) {
        SCOPED_TRACE(c.text.toStdString() + (c.carries ? " carrying" : ""));
        int done = 0;
        desk.speak(lesson(c.text, c.carries), [&] { ++done; });
        EXPECT_TRUE(said().isEmpty()) << "nothing is said before the turn has ended";
        if (c.settleMs > 0) {
            fake.scheduler.advance(c.settleMs - 1);
            EXPECT_TRUE(said().isEmpty());
        }
        // A step of 0 ms still runs what is due now. That is how the end of the turn comes about
        // for speech that carries the lesson.
        fake.scheduler.advance(c.settleMs > 0 ? 1 : 0);
        EXPECT_EQ(said(), QStringList {QStringLiteral("say hi-IN %1 \"%2\"").arg(c.rate, c.text)});
        // Takes off the settle already spent and stops one millisecond short, so that a completion
        // that comes too early is caught as well as one that comes too late.
        fake.scheduler.advance(c.completesAfterMs - c.settleMs - 1);
        EXPECT_EQ(done, 0);
        fake.scheduler.advance(1);
        EXPECT_EQ(done, 1);
    }
}

// Speech that carries the lesson waits only for what the desk has just cut: the rest of the settle
// after a sound that was heard was cut (by this request or before it), else nothing. When it
// begins, it is the only sound of the desk.
TEST_F(SoundDeskTest, speechThatCarriesTheLessonSettlesOnlyAfterACutSound)
{
    const QString folder = recording(QStringLiteral("a.mp3"));
    // Makes a recording last as long as a fake utterance, so that 1000 ms in the table means its
    // own end for both kinds of sound.
    fake.audio.playDurationMs = 1000;
    const auto advance = [this](qint64 ms) { fake.scheduler.advance(ms); };
    // What sounded on the desk before the request.
    enum class Before { nothing, recording, carriedRecording, speech, settlingSpeech };
    struct Case {
        const char* name;
        Before before;
        qint64 soundMs; // how long it ran (1000: to its own end)
        // An empty value means that nobody stopped the sound, so it either ended by itself or is
        // cut by the request.
        std::optional<qint64> stoppedMsAgo; // stopped by hand this long before the request
        qint64 settleMs;
    };
    // The settle counts from the cut, not from the request: a recording stopped 20 ms before
    // leaves 50 - 20 = 30 ms, so the speech is missing at 29 and said at 30. Stopped 50 ms before,
    // nothing is left to wait for.
    const Case cases[] = {
        {"a quiet desk", Before::nothing, 0, {}, 0},
        {"a recording that ended by itself", Before::recording, 1000, {}, 0},
        {"speech that ended by itself", Before::speech, 1000, {}, 0},
        {"speech overtaken before it began is no cut", Before::settlingSpeech, 20, {}, 0},
        {"a recording this request cuts", Before::recording, 100, {}, 50},
        {"a recording that carries the screen, ended by this request", Before::carriedRecording, 100, {}, 50},
        {"speech this request cuts", Before::speech, 100, {}, 50},
        {"a recording stopped 20 ms before", Before::recording, 100, 20, 30},
        {"speech stopped 30 ms before", Before::speech, 100, 30, 20},
        {"a cut a whole settle before", Before::recording, 100, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desk for each case, so that no cut of the case before is remembered.
        SoundDesk fresh {ScreenPart::lesson};
        AudioPlayer* player = fresh.createPlayer();
        SpeechRequest instruction;
        instruction.text = QStringLiteral("instruction");
        // Plain speech begins without the settle, so it is over after exactly 1000 ms. Lesson
        // speech would still have 50 ms to go then, and the request would cut it.
        instruction.style = SpeechStyle::plain;
        switch (c.before) {
        case Before::nothing: break;
        case Before::recording: fresh.playFile(player, folder, QStringLiteral("a.mp3")); break;
        // The last argument marks the playback as one that carries the screen on. Silenced, it
        // counts as ended, but it was heard being cut, so the settle of 50 ms still applies.
        case Before::carriedRecording: fresh.playFile(player, folder, QStringLiteral("a.mp3"), {}, {}, true); break;
        case Before::speech: fresh.speak(instruction); break;
        // Lesson speech needs 50 ms before it begins and gets 20 here, so it is overtaken unheard
        // and leaves nothing to settle after.
        case Before::settlingSpeech: fresh.speak(lesson(QStringLiteral("typed"))); break;
        }
        advance(c.soundMs);
        if (c.stoppedMsAgo) {
            if (c.before == Before::speech)
                fresh.stopSpeech();
            else
                fresh.stop(player);
            advance(*c.stoppedMsAgo);
        }
        // Drops the line of the sound before. Speech that was still settling has no line yet, so
        // if it began after all it would show up in the checks below.
        fake.transcript.clear();
        fresh.speak(lesson(QStringLiteral("k"), true));
        if (c.settleMs > 0) {
            advance(c.settleMs - 1);
            EXPECT_TRUE(said().isEmpty()) << "said before the settle was over";
        }
        advance(c.settleMs > 0 ? 1 : 0);
        EXPECT_EQ(said(), QStringList {QStringLiteral("say hi-IN 0.3 \"k\"")});
        // One voice: the cut sound is silent as the speech begins.
        EXPECT_EQ(fake.audio.playingPlayers(), 0);
        // Releases the desk and lets what is still scheduled run out, so that the next case finds
        // a quiet platform.
        fresh.releaseAll();
        advance(5000);
    }
}

// Both desks speak through the one speech output of the platform, so a desk that goes may stop it
// only if the utterance is its own.
TEST_F(SoundDeskTest, aDeskThatGoesLeavesTheSpeechOfTheScreenThatTookItsPlace)
{
    // The screen that was left spoke last; the new screen on top speaks now.
    auto left = std::make_unique<SoundDesk>(ScreenPart::lesson);
    left->speak(lesson(QStringLiteral("Good 4991")));
    // The settle and the whole second of speech: the old desk's line has ended by itself before
    // the new desk asks for its own.
    fake.scheduler.advance(50 + 1000);
    int done = 0;
    desk.speak(lesson(QStringLiteral("Test Score : Good")), [&] { ++done; });
    // Two milliseconds into the new line. 998 ms of it are left, so the later step of 1000 reaches
    // its end if nothing stopped it.
    fake.scheduler.advance(50 + 2);
    fake.transcript.clear();
    // Release and destruction are both gone through, since either could stop speech that belongs
    // to the other desk.
    left->releaseAll();
    left.reset();
    fake.scheduler.advance(1000);
    EXPECT_FALSE(fake.transcript.contains(QStringLiteral("stop speech")));
    EXPECT_EQ(done, 1) << "the new screen's utterance is heard to its end";
}

TEST_F(SoundDeskTest, anotherVoiceSpeakingInItsPlaceEndsTheLineAndWhatWaitsForItGoesOn)
{
    // An alert of another part says its text while the screen's line is said: the speech replaces
    // the line, and reports no end of it.
    struct Case {
        QString text;
        bool carries;
        // After the other voice began: the pause after one character.
        qint64 goesOnAfterMs;
    };
    for (const Case& c : {Case {QStringLiteral("k"), true, 100}, Case {QStringLiteral("Type k"), true, 0},
             Case {QStringLiteral("Type k"), false, 0}}) {
        SCOPED_TRACE(c.text.toStdString() + (c.carries ? " carrying" : ""));
        int done = 0;
        desk.speak(lesson(c.text, c.carries), [&] { ++done; });
        // Past the settle and 300 ms into a line that does not carry the lesson; one that carries
        // it began at once and is 350 ms in. In both cases it is being said when the alert comes.
        fake.scheduler.advance(50 + 300);
        // Without the desk's own line in the speech output there is nothing to replace, and the
        // rest of the case would prove nothing.
        ASSERT_EQ(fake.speech.lastText(), c.text);
        DialogVoice alert;
        alert.say(QStringLiteral("Progress cannot be saved on this computer"));
        if (c.goesOnAfterMs > 0) {
            fake.scheduler.advance(c.goesOnAfterMs - 1);
            EXPECT_EQ(done, 0);
        }
        // Completes the 100 ms for a single character. For longer text it allows the line to be
        // given up within one millisecond rather than inside the alert's own call.
        fake.scheduler.advance(1);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(desk.isCarryingLesson());
        // The alert's own end is none of the desk's.
        fake.scheduler.advance(5000);
        EXPECT_EQ(done, 1);
    }
}

// The caller's step must come before the signal that marks the player, so that whoever listens to
// the signal finds the step already done. Both write into one list, which keeps their order.
TEST_F(SoundDeskTest, theGamesSpeechStartsAtOnceRunsItsStepBeforeThePlayerIsMarked)
{
    AudioPlayer* player = desk.createPlayer();
    QStringList order;
    // The signal tells which player ended, so marks for other players of the desk are left out of
    // the order.
    QObject::connect(&desk, &SoundDesk::playerCompleted, &desk, [&](AudioPlayer* completed) {
        if (completed == player)
            order << QStringLiteral("player");
    });
    for (const auto& [text, rate] : {std::pair {QStringLiteral("abc"), QStringLiteral("0.3")},
             std::pair {QStringLiteral("abcd"), QStringLiteral("0.5")}}) {
        SCOPED_TRACE(text.toStdString());
        order.clear();
        SpeechRequest request;
        request.text = text;
        request.style = SpeechStyle::game;
        request.player = player;
        // The line is looked for without any step of the scheduler: game speech begins inside this
        // call, while speech that carries the lesson still waits for the end of its turn.
        desk.speak(std::move(request), [&] { order << QStringLiteral("done"); });
        // No settle.
        EXPECT_EQ(said(), QStringList {QStringLiteral("say hi-IN %1 \"%2\"").arg(rate, text)});
        fake.scheduler.advance(1000);
        EXPECT_EQ(order, (QStringList {QStringLiteral("done"), QStringLiteral("player")}));
    }
    // Nothing to say only marks the player.
    order.clear();
    SpeechRequest empty;
    empty.style = SpeechStyle::game;
    empty.player = player;
    desk.speak(std::move(empty), [&] { order << QStringLiteral("done"); });
    // Checked without a step of the scheduler, so the player is marked within the call, and the
    // caller's step is not run for an empty text.
    EXPECT_EQ(order, QStringList {QStringLiteral("player")});
}

// Lesson speech settles 50 ms, even on a quiet desk, so that a burst of requests collapses to the
// last; speech that carries the lesson settles to the end of its turn only. An overtaken utterance
// stays silent and never completes, unless it carries the lesson: then it completes once, right away.
TEST_F(SoundDeskTest, aBurstOfLessonSpeechCollapsesToTheLastAndOnlyTheNewestCompletes)
{
    struct Request {
        qint64 atMs; // from the first request
        QString text; // empty: a stop
        bool carries = false;
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;
        QStringList said;
        // A stop takes up a place as well, and that place stays 0: "a" stopped at 10 ms gives {1,
        // 0}.
        QList<int> completions; // per request, in order (stops count none)
    };
    // Empty text marks a stop, so no case can ask for empty speech.
    const auto stop = [](qint64 atMs) { return Request {atMs, QString()}; };
    // The case with three requests: "a" begins at 0 and is cut at 1 by "b", which has to settle
    // until 51. At 50 "c" overtakes "b" unheard and waits for the 1 ms that is left. Just "a" and
    // "c" are said, yet all three complete because they carry the lesson.
    const Case cases[] = {
        {"30 ms apart: only the second", {{0, "a"}, {30, "b"}}, {"b"}, {0, 1}},
        {"the settle's last moment", {{0, "a"}, {49, "b"}}, {"b"}, {0, 1}},
        {"past the settle the first began", {{0, "a"}, {50, "b"}}, {"a", "b"}, {0, 1}},
        {"carrying speech waits for nothing but its turn", {{0, "a", true}, {1, "b"}}, {"a", "b"}, {1, 1}},
        {"carrying speech overtaken in its turn", {{0, "a", true}, {0, "b"}}, {"b"}, {1, 1}},
        {"a turn's burst collapses to its last", {{0, "a", true}, {0, "b"}, {0, "c", true}}, {"c"}, {1, 0, 1}},
        {"carrying speech overtakes settling speech at once", {{0, "a"}, {20, "b", true}}, {"b"}, {0, 1}},
        {"carrying speech that cuts speech settles", {{0, "a", true}, {1, "b", true}, {50, "c", true}},
            {"a", "c"}, {1, 1, 1}},
        {"carrying speech stopped in its turn", {{0, "a", true}, stop(0)}, {}, {1, 0}},
        {"settling speech is left to begin by a stop", {{0, "a"}, stop(10)}, {"a"}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDesk fresh {ScreenPart::lesson};
        // Empties the transcript, so that lines from earlier do not count for this case.
        said();
        // One counter per request, not a flag, so that a second completion shows as 2. The index
        // is captured by value, since the loop goes on before the callbacks run.
        QList<int> completions(c.requests.size(), 0);
        qint64 now = 0;
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            const Request& r = c.requests[i];
            // Requests at the same moment are asked for in one turn.
            if (r.atMs > now)
                fake.scheduler.advance(r.atMs - now);
            // Kept as the time of the last request, so each step is the difference only: requests
            // at 0, 1 and 50 advance by 1 and then by 49.
            now = r.atMs;
            if (r.text.isEmpty())
                fresh.stopSpeech();
            else
                fresh.speak(lesson(r.text, r.carries), [&completions, i] { ++completions[qsizetype(i)]; });
        }
        // Far beyond the last request at 50 ms with its settle, speech and pause, so a late or
        // doubled completion is counted too.
        fake.scheduler.advance(5000);
        // The rate is fixed at 0.3 because every text in these cases is a single character.
        QStringList expected;
        for (const QString& text : c.said)
            expected << QStringLiteral("say hi-IN 0.3 \"%1\"").arg(text);
        EXPECT_EQ(said(), expected);
        EXPECT_EQ(completions, c.completions);
        EXPECT_FALSE(fresh.isSounding());
    }
}

// A fast typist's characters are each heard whole, in the order typed: one asked for while another
// is heard waits for its end, and begins right after it. Any other sound cuts them and drops those
// waiting; a stop of the speech (a key's release) does not.
TEST_F(SoundDeskTest, typedCharactersAreEachHeardWholeInTheOrderTyped)
{
    // Both stops are needed: stopSpeech leaves typed characters alone, stopTyped ends the one that
    // is heard and drops those that wait.
    enum class Ask { typed, recorded, unwanted, other, stopSpeech, stopTyped };
    struct Request {
        qint64 atMs; // from the first request
        Ask ask;
        const char* text = "";
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;
        QStringList heard; // what began, and what was stopped
    };
    // Two typed 10 ms apart: "k" begins at 50 and its pause ends at 1150, when "h" begins. A
    // release at 60 or 400 ms therefore falls into "k" while "h" is waiting, and other speech at
    // 500 cuts the one and drops the other.
    const Case cases[] = {
        {"two 10 ms apart", {{0, Ask::typed, "k"}, {10, Ask::typed, "h"}}, {"say k", "say h"}},
        {"three in one turn", {{0, Ask::typed, "s"}, {0, Ask::typed, "a"}, {0, Ask::typed, "t"}},
            {"say s", "say a", "say t"}},
        {"the second asked for while the first is said", {{0, Ask::typed, "k"}, {600, Ask::typed, "h"}},
            {"say k", "say h"}},
        {"a recording, then speech", {{0, Ask::recorded, "r"}, {10, Ask::typed, "h"}}, {"play r.mp3", "say h"}},
        {"speech, then a recording", {{0, Ask::typed, "h"}, {10, Ask::recorded, "r"}}, {"say h", "play r.mp3"}},
        {"a key's release stops none of them", {{0, Ask::typed, "k"}, {10, Ask::typed, "h"}, {60, Ask::stopSpeech},
                                                   {400, Ask::stopSpeech}},
            {"say k", "say h"}},
        {"one no longer wanted when its turn comes", {{0, Ask::typed, "k"}, {10, Ask::unwanted, "x"}, {20, Ask::typed, "h"}},
            {"say k", "say h"}},
        {"other speech cuts them", {{0, Ask::typed, "k"}, {10, Ask::typed, "h"}, {500, Ask::other, "Well done"}},
            {"say k", "stop speech", "say Well done"}},
        {"stopTyped cuts them", {{0, Ask::recorded, "r"}, {10, Ask::typed, "h"}, {500, Ask::stopTyped}},
            {"play r.mp3", "stop audio"}},
    };
    const QString folder = recording(QStringLiteral("r.mp3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDesk fresh {ScreenPart::lesson};
        AudioPlayer* player = fresh.createPlayer();
        fake.transcript.clear();
        qint64 now = 0;
        for (const Request& r : c.requests) {
            if (r.atMs > now)
                fake.scheduler.advance(r.atMs - now);
            now = r.atMs;
            // Built for each request, also for those that do not use it, so that the kinds of
            // request below differ only in what they add.
            SoundDesk::TypedCharacter typed;
            typed.player = player;
            typed.spoken.text = QString::fromLatin1(r.text);
            typed.spoken.typed = true;
            typed.spoken.player = player;
            switch (r.ask) {
            // A recorded character is a typed one with a file added, so it fills in the file and
            // goes on into the next case. The text "r" gives r.mp3, the one recording that was
            // written.
            case Ask::recorded:
                typed.folder = folder;
                typed.recording = QString::fromLatin1(r.text) + QStringLiteral(".mp3");
                [[fallthrough]];
            case Ask::typed:
                fresh.sayTyped(std::move(typed));
                break;
            case Ask::unwanted:
                // The answer is always no, so "x" is passed over when its turn comes, and "h"
                // follows "k" as if it had not been typed.
                typed.stillWanted = [] { return false; };
                fresh.sayTyped(std::move(typed));
                break;
            case Ask::other:
                fresh.speak(lesson(QString::fromLatin1(r.text)));
                break;
            case Ask::stopSpeech:
                fresh.stopSpeech();
                break;
            case Ask::stopTyped:
                fresh.stopTyped();
                break;
            }
        }
        // Three characters take 50 + 3 x 1100 = 3350 ms, so the longest row has ended well before
        // this.
        fake.scheduler.advance(10'000);
        // Brings the transcript into the short form of the table: the text between the quotation
        // marks for speech, the bare file name for a recording, and a stop as it stands. Voice,
        // rate and folder are left out here.
        QStringList heard;
        for (const QString& line : fake.transcript.take()) {
            if (line.startsWith(QLatin1String("say ")))
                heard << QStringLiteral("say ") + line.section(u'"', 1, -2);
            else if (line.startsWith(QLatin1String("play ")))
                heard << QStringLiteral("play ") + QFileInfo(line).fileName();
            else if (line.startsWith(QLatin1String("stop ")))
                heard << line;
        }
        EXPECT_EQ(heard, c.heard);
        EXPECT_FALSE(fresh.isSounding());
    }
}

// The first typed character begins as it always has (speech after the settle, a recording at
// once); the next one begins as the one before it ends, with no settle of its own.
TEST_F(SoundDeskTest, aTypedCharacterAddsNothingToTheFirstsWaitAndFollowsTheOneBeforeAtItsEnd)
{
    AudioPlayer* player = desk.createPlayer();
    const auto typed = [player](const char* text) {
        SoundDesk::TypedCharacter character;
        character.player = player;
        character.spoken.text = QString::fromLatin1(text);
        return character;
    };
    desk.sayTyped(typed("k"));
    fake.scheduler.advance(10);
    // Asked for at 10 ms, while "k" is still settling. It must neither start the settle again nor
    // overtake "k", which is still said at 50.
    desk.sayTyped(typed("h"));
    fake.scheduler.advance(39);
    EXPECT_TRUE(said().isEmpty());
    fake.scheduler.advance(1);
    EXPECT_EQ(said(), QStringList {QStringLiteral("say hi-IN 0.3 \"k\"")});
    // One second of speech, and the pause after one character.
    fake.scheduler.advance(1000 + 100 - 1);
    EXPECT_TRUE(said().isEmpty());
    // The second character begins at exactly 1150 ms. A settle of its own would move it to 1200.
    fake.scheduler.advance(1);
    EXPECT_EQ(said(), QStringList {QStringLiteral("say hi-IN 0.3 \"h\"")});

    const QString folder = recording(QStringLiteral("r.mp3"));
    // Lets "h" end, so that the recording is a first character again and has nothing to wait for.
    fake.scheduler.advance(5000);
    fake.transcript.clear();
    SoundDesk::TypedCharacter recorded = typed("r");
    recorded.folder = folder;
    recorded.recording = QStringLiteral("r.mp3");
    desk.sayTyped(std::move(recorded));
    // Compared with the whole transcript and without a step of the scheduler: the recording starts
    // inside the call, and there was nothing to stop before it.
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("play ") + folder + QStringLiteral("r.mp3")});
}

TEST_F(SoundDeskTest, aStopSilencesWhatIsSpokenAndCompletesOnlySpeechThatCarriesTheLesson)
{
    for (const bool carries : {false, true}) {
        SCOPED_TRACE(carries);
        int done = 0;
        desk.speak(lesson(QStringLiteral("spoken"), carries), [&] { ++done; });
        // Well into the second of speech, so the stop meets an utterance that is heard and not one
        // that is settling.
        fake.scheduler.advance(500);
        EXPECT_EQ(desk.isCarryingLesson(), carries);
        desk.stopSpeech();
        // Longer than the utterance would have run, so an end that is still reported after the
        // stop would be counted.
        fake.scheduler.advance(5000);
        EXPECT_EQ(done, carries ? 1 : 0);
        EXPECT_FALSE(desk.isCarryingLesson());
        // A second stop changes nothing.
        desk.stopSpeech();
        EXPECT_EQ(done, carries ? 1 : 0);
    }
    // Speech still settling is left to begin, unless it carries the lesson.
    int settling = 0;
    desk.speak(lesson(QStringLiteral("settling")), [&] { ++settling; });
    desk.stopSpeech();
    fake.scheduler.advance(5000);
    EXPECT_EQ(settling, 1);
}

// The follow-up belongs to one playback, not to the player: the stop drops it, and the same player
// takes a new one afterwards.
TEST_F(SoundDeskTest, aFollowUpRunsAtItsPlaybacksEndOnlyAndAHostileNamePlaysNothing)
{
    const QString folder = recording(QStringLiteral("a.mp3"));
    AudioPlayer* player = desk.createPlayer();
    int done = 0;
    ASSERT_TRUE(desk.playFile(player, folder, QStringLiteral("a.mp3"), [&] { ++done; }));
    desk.stop(player);
    fake.scheduler.advance(5000);
    EXPECT_EQ(done, 0) << "a stopped playback has no end";
    ASSERT_TRUE(desk.playFile(player, folder, QStringLiteral("a.mp3"), [&] { ++done; }));
    fake.scheduler.advance(1000);
    EXPECT_EQ(done, 1);
    // The first name would lead back to the existing a.mp3, so it is refused for its path and not
    // for a missing file. The last one is a proper bare name with no file behind it.
    for (const QString& name : {QStringLiteral("../recordings/a.mp3"), QStringLiteral("/etc/hostname"), QStringLiteral("null"),
             QString(), QStringLiteral("missing.mp3")})
        EXPECT_FALSE(desk.playFile(player, folder, name)) << name.toStdString();
}

// One voice: a sound that starts silences the rest of the desk but its background; what a silenced
// sound was to lead to is dropped, and an utterance that was not yet heard never is.
TEST_F(SoundDeskTest, oneSoundAtATimeWhatStartsSilencesTheRestButTheBackground)
{
    const QString folder = recording(QStringLiteral("a.mp3"));
    recording(QStringLiteral("b.mp3"));
    recording(QStringLiteral("clock.mp3"));
    AudioPlayer* instruction = desk.createPlayer();
    AudioPlayer* other = desk.createPlayer();
    AudioPlayer* clock = desk.createPlayer();
    desk.setBackground(clock);
    // Long enough that no recording ends by itself between the checks; what falls silent there was
    // silenced.
    fake.audio.playDurationMs = 3000;
    // File names are sorted because the order of the players does not matter, and speech is added
    // after the sort, so it comes last in each expected list.
    const auto heard = [this] {
        QStringList names;
        for (const QString& source : fake.audio.playingSources())
            names << QFileInfo(source).fileName();
        names.sort();
        if (fake.speech.isSpeaking())
            names << QStringLiteral("speech");
        return names;
    };
    QStringList ran;
    desk.playFile(clock, folder, QStringLiteral("clock.mp3"));
    desk.playFile(instruction, folder, QStringLiteral("a.mp3"), [&] { ran << QStringLiteral("after a"); });
    EXPECT_EQ(heard(), (QStringList {QStringLiteral("a.mp3"), QStringLiteral("clock.mp3")})) << "the clock is no voice";
    // The recording must stop on the request, not when the speech begins 50 ms later, so the next
    // check comes without a step of the scheduler.
    desk.speak(lesson(QStringLiteral("typed")), [&] { ran << QStringLiteral("after typed"); });
    EXPECT_EQ(heard(), QStringList {QStringLiteral("clock.mp3")}) << "the recording falls silent as the speech settles";
    EXPECT_TRUE(desk.isSounding());
    fake.scheduler.advance(100);
    EXPECT_EQ(heard(), (QStringList {QStringLiteral("clock.mp3"), QStringLiteral("speech")}));
    desk.playFile(other, folder, QStringLiteral("b.mp3"));
    EXPECT_EQ(heard(), (QStringList {QStringLiteral("b.mp3"), QStringLiteral("clock.mp3")}));
    // Speech asked for and overtaken by a recording before it began is never heard.
    desk.speak(lesson(QStringLiteral("late")));
    // Given no follow-up this time, so "after a" in the list could come only from the first
    // playback, which was cut.
    desk.playFile(instruction, folder, QStringLiteral("a.mp3"));
    fake.scheduler.advance(10'000);
    EXPECT_TRUE(ran.isEmpty()) << "a silenced sound's follow-up is dropped";
    EXPECT_FALSE(said().join(u'\n').contains(QStringLiteral("late")));
    EXPECT_FALSE(desk.isSounding());
}

// A silenced sound that carries the screen on counts as ended, as a stopped utterance that carries
// the lesson does; when what it leads to sounds, the sound that silenced it yields and is not heard.
TEST_F(SoundDeskTest, aSilencedSoundThatCarriesTheScreenOnCountsAsEndedAndWhatItLeadsToIsHeard)
{
    const QString folder = recording(QStringLiteral("message.mp3"));
    AudioPlayer* message = desk.createPlayer();
    AudioPlayer* beep = desk.createPlayer();
    AudioPlayer* instruction = desk.createPlayer();
    QStringList ran;
    fake.audio.playDurationMs = 3000;
    desk.playFile(message, folder, QStringLiteral("message.mp3"),
        [&] {
            ran << QStringLiteral("message ended");
            desk.speak(lesson(QStringLiteral("next instruction")));
        },
        {}, true);
    // Removes the message's own play line, so that what is left was caused by the beep.
    fake.transcript.clear();
    desk.playAsset(beep, QStringLiteral("sound/beep.mp3"));
    EXPECT_EQ(ran, QStringList {QStringLiteral("message ended")});
    // Past the settle of 50 ms, so the next instruction has begun and its line is in the
    // transcript.
    fake.scheduler.advance(100);
    const QStringList lines = fake.transcript.take();
    EXPECT_FALSE(lines.contains(QStringLiteral("play asset sound/beep.mp3"))) << "the key's beep yields";
    EXPECT_EQ(lines.filter(QStringLiteral("say ")).size(), 1);
    EXPECT_EQ(beep->state(), PlayerState::Stopped);

    // Speech that carries the lesson, silenced by a recording, completes once.
    desk.speak(lesson(QStringLiteral("carried"), true), [&] { ran << QStringLiteral("carried ended"); });
    fake.scheduler.advance(100);
    desk.playFile(instruction, folder, QStringLiteral("message.mp3"));
    EXPECT_EQ(ran.count(QStringLiteral("carried ended")), 1);
    // Lets the recording run to its end, so that a second completion of the speech it silenced
    // would show.
    fake.scheduler.advance(10'000);
    EXPECT_EQ(ran.count(QStringLiteral("carried ended")), 1);
}

// A playback has two ways out that exclude each other: the follow-up at its end, or the caller's
// answer if it cannot be played. The signal for a completed player goes with the first only.
TEST_F(SoundDeskTest, aSoundThatCannotBePlayedRunsTheCallersAnswerInsteadOfItsFollowUp)
{
    const QString folder = recording(QStringLiteral("good.mp3"));
    recording(QStringLiteral("damaged.mp3"));
    // The file exists, so playFile accepts it and returns true; the failure comes later, from the
    // player.
    fake.audio.unplayable = {QStringLiteral("damaged.mp3")};
    struct Case {
        const char* name;
        QString fileName;
        bool startsPlaying;
    };
    const Case cases[] {
        {"no such file: answered at once", QStringLiteral("missing.mp3"), false},
        {"a file that cannot be decoded: answered when the player finds out", QStringLiteral("damaged.mp3"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioPlayer* player = desk.createPlayer();
        int followedUp = 0;
        int answered = 0;
        int completions = 0;
        // Refers to variables of this pass of the loop, so it is disconnected before they go.
        const auto connection = QObject::connect(&desk, &SoundDesk::playerCompleted, [&](AudioPlayer* p) {
            if (p == player)
                ++completions;
        });
        EXPECT_EQ(desk.playFile(player, folder, c.fileName, [&] { ++followedUp; }, [&] { ++answered; }), c.startsPlaying);
        // A missing file is answered inside the call, before the scheduler moves. For the damaged
        // one the count is still 0 here and becomes 1 after the step.
        EXPECT_EQ(answered, c.startsPlaying ? 0 : 1);
        fake.scheduler.advance(5000);
        QObject::disconnect(connection);
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(followedUp, 0);
        EXPECT_EQ(completions, 0) << "a sound that did not play did not end";
        EXPECT_NE(player->state(), PlayerState::Completed);
    }

    // Without an answer of its own, the caller's follow-up still runs: nobody waits for an end
    // that cannot come.
    AudioPlayer* player = desk.createPlayer();
    int followedUp = 0;
    ASSERT_TRUE(desk.playFile(player, folder, QStringLiteral("damaged.mp3"), [&] { ++followedUp; }));
    fake.scheduler.advance(5000);
    EXPECT_EQ(followedUp, 1);

    // A stop drops the answer with the playback; a newer playback on the player is its own.
    int answered = 0;
    ASSERT_TRUE(desk.playFile(player, folder, QStringLiteral("damaged.mp3"), {}, [&] { ++answered; }));
    desk.stop(player);
    fake.scheduler.advance(5000);
    ASSERT_TRUE(desk.playFile(player, folder, QStringLiteral("damaged.mp3"), {}, [&] { answered += 10; }));
    // Starts before the player has reported the damaged file, so a late failure of the old
    // playback must not be taken for one of the new.
    ASSERT_TRUE(desk.playFile(player, folder, QStringLiteral("good.mp3"), [&] { answered += 100; }, [&] { answered += 1000; }));
    fake.scheduler.advance(5000);
    EXPECT_EQ(answered, 100);
}

// The fake decides by name which file fails; here Qt has to find out from the bytes, in its own
// time.
TEST_F(SoundDeskTest, onTheRealPlayerADamagedRecordingIsAnsweredByTheCallerAndNeverFollowedUp)
{
    std::unique_ptr<AudioPlayerFactory> real = std::make_unique<QtAudioPlayerFactory>();
    // Players made from now on come from Qt, and the local variable keeps the fake factory until
    // the swap at the end.
    std::swap(fake.platform.audio, real);
    // Discards log messages while the damaged files are tried, and keeps the sink that was set
    // before.
    const auto previous = Log::setSink([](const QString&) {});
    const QString folder = fake.dir.path() + QStringLiteral("/damaged/");
    QDir().mkpath(folder);
    for (const DamagedSound& sound : damagedSounds()) {
        SCOPED_TRACE(sound.description);
        QFile file(folder + sound.fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sound.bytes);
        // Closed before playing, so that the bytes are on disk when the player opens the file.
        file.close();
        AudioPlayer* player = desk.createPlayer();
        int followedUp = 0;
        int answered = 0;
        int completions = 0;
        const auto connection = QObject::connect(&desk, &SoundDesk::playerCompleted, [&](AudioPlayer* p) {
            if (p == player)
                ++completions;
        });
        EXPECT_TRUE(desk.playFile(player, folder, sound.fileName, [&] { ++followedUp; }, [&] { ++answered; }))
            << "the file was read; only the player can tell it is no sound";
        QElapsedTimer clock;
        clock.start();
        // The real player reports through the event loop, which the fake scheduler does not move.
        // The time limit turns a missing answer into a failed check instead of an endless wait.
        while (answered == 0 && clock.elapsed() < busyMachineLimitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QObject::disconnect(connection);
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(followedUp, 0);
        EXPECT_EQ(completions, 0);
    }
    Log::setSink(previous);
    // Comes before the swap, so that the desk lets go of the Qt players while their factory still
    // exists. That factory ends with this test's body, earlier than the desk.
    desk.releaseAll();
    std::swap(fake.platform.audio, real);
}

TEST_F(SoundDeskTest, aRepeatOrAnIdlePromptWhoseRecordingCannotBeDecodedIsSpoken)
{
    const QString folder = recording(QStringLiteral("st.mp3"));
    recording(QStringLiteral("prompt.mp3"));
    fake.audio.unplayable = {QStringLiteral("st.mp3"), QStringLiteral("prompt.mp3")};
    AudioPlayer* player = desk.createPlayer();
    desk.speak(lesson(QStringLiteral("Type k")));
    fake.scheduler.advance(5000);
    // The recording is now what a repeat plays, while "Type k" stays known as the last text and
    // can take its place.
    desk.rememberPlayback(player, folder, QStringLiteral("st.mp3"));
    int after = 0;
    fake.transcript.clear();
    desk.repeatLast([&] { ++after; });
    fake.scheduler.advance(5000);
    EXPECT_EQ(said(), QStringList {QStringLiteral("say hi-IN 0.5 \"Type k\"")});
    EXPECT_EQ(after, 1) << "what follows the repeat follows the text spoken in its place";

    int ended = 0;
    desk.playIdlePrompt(folder, QStringLiteral("prompt.mp3"), QStringLiteral("Press a key"), [&] { ++ended; },
        QStringLiteral("no prompt "));
    fake.scheduler.advance(100);
    // By now the recording has been started and found unplayable. If its failure counted as the
    // prompt's end, the count would already be 1.
    EXPECT_EQ(ended, 0);
    fake.scheduler.advance(5000);
    EXPECT_EQ(ended, 1) << "the spoken prompt's end is the prompt's end";
    EXPECT_EQ(said().size(), 1);
}

TEST_F(SoundDeskTest, theRepeatSaysTheLastTextOrPlaysTheLastRecordingAndThenWhatFollowsIt)
{
    // Spoken: the text again, and what follows the repeat at its end.
    int repeated = 0;
    desk.speak(lesson(QStringLiteral("Type k")));
    // The line is still being said, so the repeat cuts it and settles again: from the repeat it
    // takes 50 + 1000 ms, not done at 1049 and done at 1050.
    fake.scheduler.advance(500);
    desk.repeatLast([&] { ++repeated; });
    fake.scheduler.advance(50 + 999);
    EXPECT_EQ(repeated, 0);
    fake.scheduler.advance(1);
    EXPECT_EQ(repeated, 1);
    EXPECT_EQ(said(), (QStringList {QStringLiteral("say hi-IN 0.5 \"Type k\""), QStringLiteral("say hi-IN 0.5 \"Type k\"")}));

    // Recorded: played again on its player; the playback it cut has no end of its own.
    const QString folder = recording(QStringLiteral("st.mp3"));
    AudioPlayer* player = desk.createPlayer();
    desk.rememberPlayback(player, folder, QStringLiteral("st.mp3"));
    QStringList order;
    desk.playFile(player, folder, QStringLiteral("st.mp3"), [&] { order << QStringLiteral("instruction ended"); });
    fake.scheduler.advance(300);
    // Reuses the player in the middle of its playback, so the first follow-up must be dropped and
    // not run at the end of the repeat.
    desk.repeatLast([&] { order << QStringLiteral("repeat ended"); });
    fake.scheduler.advance(5000);
    EXPECT_EQ(order, QStringList {QStringLiteral("repeat ended")});
    // The first playback and its repeat; the speech lines before them were already taken.
    EXPECT_EQ(fake.transcript.take().filter(QStringLiteral("play ")).size(), 2);
}

TEST_F(SoundDeskTest, aRememberedNameThatIsNotABareFileNameIsRepeatedAsSpeech)
{
    recording(QStringLiteral("a.mp3"));
    AudioPlayer* player = desk.createPlayer();
    // With the folder's "sub" and the ".." taken together, the path leads to the existing a.mp3.
    // The name is refused when it is remembered, so no path is kept for the repeat either.
    desk.rememberPlayback(player, fake.dir.path() + QStringLiteral("/recordings/sub/"), QStringLiteral("../a.mp3"));
    EXPECT_TRUE(desk.lastPlayedPath().isEmpty());
    desk.speak(lesson(QStringLiteral("Type k")));
    fake.scheduler.advance(5000);
    fake.transcript.clear();
    // An empty callback is allowed: nothing follows the repeat.
    desk.repeatLast({});
    fake.scheduler.advance(5000);
    const QStringList lines = fake.transcript.take();
    EXPECT_TRUE(lines.filter(QStringLiteral("play ")).isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral("say ")), QStringList {QStringLiteral("say hi-IN 0.5 \"Type k\"")});
}

TEST_F(SoundDeskTest, afterReleaseNothingSoundsOrCompletes)
{
    const QString folder = recording(QStringLiteral("a.mp3"));
    AudioPlayer* player = desk.createPlayer();
    int done = 0;
    desk.playFile(player, folder, QStringLiteral("a.mp3"), [&] { ++done; });
    // Still waiting for the end of its turn when the desk is released. A stop would complete it
    // because it carries the lesson; a release does not.
    desk.speak(lesson(QStringLiteral("carried"), true), [&] { ++done; });
    int idle = 0;
    desk.setIdleHandler([&] { ++idle; });
    desk.armIdleTimer(1000);
    desk.releaseAll();
    // Lines written up to the release do not count, so a spoken line found at the end came after
    // it.
    fake.transcript.clear();
    fake.scheduler.advance(60'000);
    desk.speak(lesson(QStringLiteral("late")), [&] { ++done; });
    EXPECT_FALSE(desk.playFile(player, folder, QStringLiteral("a.mp3")));
    fake.scheduler.advance(60'000);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(idle, 0);
    EXPECT_TRUE(fake.transcript.take().filter(QStringLiteral("say ")).isEmpty());
    EXPECT_EQ(fake.audio.livePlayers(), 0);
}

TEST_F(SoundDeskTest, theIdlePromptIsSpokenPlainlyWithoutARecordingAndItsEndIsHeardOnlyWhenItEnds)
{
    int ended = 0;
    desk.playIdlePrompt(fake.dir.path() + QStringLiteral("/none/"), QStringLiteral("missing.mp3"), QStringLiteral("Press a key"),
        [&] { ++ended; }, QStringLiteral("no prompt "));
    // Exactly the second of speech, so the spoken prompt began without the 50 ms settle of lesson
    // speech.
    fake.scheduler.advance(1000);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(said().size(), 1);
    // No recording at all is treated like a missing file: the text is spoken.
    desk.playIdlePrompt(fake.dir.path() + QStringLiteral("/none/"), std::nullopt, QStringLiteral("Press a key"), [&] { ++ended; },
        QStringLiteral("no prompt "));
    fake.scheduler.advance(500);
    desk.stopSpeech();
    fake.scheduler.advance(5000);
    EXPECT_EQ(ended, 1) << "a stopped prompt has no end";
}

TEST_F(SoundDeskTest, aSubTaskGetsTheExpectedCharactersRecordingAndTheRightAndWrongSoundsDecodedAhead)
{
    const auto row = [](const char* key, const char* recording) {
        OtherMasterCharactersTableData r;
        r.englishCharacter = QString::fromLatin1(key);
        r.symbol = QString::fromLatin1(key);
        r.translatedAudio = QString::fromLatin1(recording);
        return r;
    };
    // The lists are shared by the whole process. The destructor puts them back also when an ASSERT
    // leaves the test early, and the copies are taken here, before the lists are replaced.
    struct Kept {
        QList<OtherMasterCharactersTableData> rows = Constants::otherMasterCharactersTableData;
        QStringList right = Constants::listOfAppreciationAudio;
        QStringList wrong = Constants::listOfWarningAudio;
        ~Kept()
        {
            Constants::otherMasterCharactersTableData = rows;
            Constants::listOfAppreciationAudio = right;
            Constants::listOfWarningAudio = wrong;
        }
    } kept;
    // Only "a" and "s" name a usable recording.
    Constants::otherMasterCharactersTableData = {row("a", "a.mp3"), row("s", "s.mp3"), row("k", "null"), row("l", "../l.mp3")};
    Constants::listOfAppreciationAudio = {QStringLiteral("yes.mp3"), QStringLiteral("null")};
    Constants::listOfWarningAudio = {QStringLiteral("no.mp3"), QStringLiteral("gone.mp3")};
    const QString characters = Constants::getCharacterAudioFilePath();
    const QString messages = Constants::getRightWrongAudioMessagePath();
    // k.mp3 is written although the row for "k" says "null", so a desk that made up the file name
    // from the key would be caught.
    for (const QString& name : {QStringLiteral("a.mp3"), QStringLiteral("s.mp3"), QStringLiteral("k.mp3")}) {
        QDir().mkpath(characters);
        QFile file(characters + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sound");
    }
    for (const QString& name : {QStringLiteral("yes.mp3"), QStringLiteral("no.mp3")}) {
        QDir().mkpath(messages);
        QFile file(messages + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sound");
    }
    // Of the four names in the two lists these remain: "null" is no recording, and gone.mp3 has no
    // file.
    const QStringList feedback {messages + QStringLiteral("yes.mp3"), messages + QStringLiteral("no.mp3")};

    struct Case {
        const char* name;
        std::optional<QString> expected;
        QStringList characterSounds;
        bool released = false;
    };
    const std::vector<Case> cases {
        {"the expected character's recording", QStringLiteral("a"), {characters + QStringLiteral("a.mp3")}},
        {"a row whose recording is \"null\"", QStringLiteral("k"), {}},
        {"a row whose recording is no bare file name", QStringLiteral("l"), {}},
        {"a key without a row", QStringLiteral("b"), {}},
        {"any home-row key: each one's recording", QStringLiteral("Any(list_of_home_row_key)"),
            {characters + QStringLiteral("a.mp3"), characters + QStringLiteral("s.mp3")}},
        {"no sub-task", std::nullopt, {}},
        {"a released desk", QStringLiteral("a"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDesk one {ScreenPart::lesson};
        if (c.released)
            one.releaseAll();
        fake.audio.preloaded.clear();
        std::optional<SubTaskTableData> subTask;
        if (c.expected) {
            subTask.emplace();
            subTask->expectedInput = *c.expected;
        }
        one.preloadForSubTask(subTask);
        // The right and wrong sounds are expected even when the key has no recording: "b" gives
        // just yes.mp3 and no.mp3. Without a sub-task, or on a released desk, nothing is decoded
        // at all.
        const QStringList expected = (!subTask || c.released) ? QStringList() : c.characterSounds + feedback;
        QStringList preloaded = fake.audio.preloaded;
        QStringList sortedExpected = expected;
        // Both lists are sorted because the order of decoding is no part of the rule; a sound
        // decoded twice would still show.
        preloaded.sort();
        sortedExpected.sort();
        EXPECT_EQ(preloaded, sortedExpected);
    }
    EXPECT_TRUE(fake.transcript.take().filter(QStringLiteral("play ")).isEmpty()) << "decoding ahead plays nothing";
}

} // namespace

namespace {

// A cover drops what was sounding as a release does, but the desk can be used again after resume.
TEST_F(SoundDeskTest, aCoveredDeskIsSilentAndCompletesNothingUntilItResumes)
{
    const QString folder = recording(QStringLiteral("a.mp3"));
    AudioPlayer* player = desk.createPlayer();
    QStringList ran;
    desk.playFile(player, folder, QStringLiteral("a.mp3"), [&] { ran << QStringLiteral("after the recording"); });
    desk.speak(lesson(QStringLiteral("carried"), true), [&] { ran << QStringLiteral("after the speech"); });
    // The speech cut the recording, settled for 50 ms and is now being said, so the cover meets
    // speech that carries the lesson in the middle.
    fake.scheduler.advance(100);
    fake.transcript.clear();
    desk.suspend();
    fake.scheduler.advance(60'000);
    EXPECT_TRUE(ran.isEmpty()) << "a stop by the cover is no end, not even of speech that carries the lesson";
    EXPECT_FALSE(desk.playFile(player, folder, QStringLiteral("a.mp3")));
    desk.speak(lesson(QStringLiteral("behind")), [&] { ran << QStringLiteral("behind"); });
    fake.scheduler.advance(5000);
    // Anchored at the start of the line, so the stop that the cover itself causes is allowed and
    // only a new sound fails.
    EXPECT_TRUE(fake.transcript.take().filter(QRegularExpression(QStringLiteral("^(say|play) "))).isEmpty());
    EXPECT_TRUE(ran.isEmpty());

    desk.resume();
    desk.speak(lesson(QStringLiteral("back")), [&] { ran << QStringLiteral("back"); });
    fake.scheduler.advance(50 + 1000);
    // Resuming brings back neither the sounds cut by the cover nor the request made behind it;
    // only what is asked for afterwards is heard and completes.
    EXPECT_EQ(ran, QStringList {QStringLiteral("back")});
}

} // namespace
