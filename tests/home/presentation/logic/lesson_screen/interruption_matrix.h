#pragma once

// What the interruption matrices share: a screen driven by keys as on screen, the interruptions a
// learner makes in the middle of a wait, and what a learner relies on after each of them. A matrix
// walks its screens through their own sequence, takes each moment something happens as the start of
// a wait, injects every interruption into every wait and hands the screen to interruptAndWatch().

#include "core/platform/key_event.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/route_names.h"
#include "core/resource/audios.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/shortcut_key_implementation.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace interruption_matrix {

constexpr quint64 enterKey = LogicalKeys::enter;
constexpr char16_t strayLetter = u'x';

// One key as the learner presses it: down, then up.
struct Stroke {
    quint64 key = 0;
    QString label {};
    bool shift = false;
    bool control = false;
    // The key comes up this much later.
    int heldMs = 0;
};

inline Stroke typed(QChar character)
{
    const quint64 key = character.isLetter() ? quint64(character.toLower().unicode()) : quint64(character.unicode());
    return {key, QString(character), character.isUpper(), false};
}

inline Stroke function(int n, bool shift = false)
{
    return {LogicalKeys::function(n), {}, shift, false};
}

// A screen under the matrix. Its keys go through the keyboard hub, to whatever handler the screen
// has on it; what it is on and what it says are the screen's own.
class ScreenOnTest {
public:
    explicit ScreenOnTest(FakePlatform& fake)
        : fake_(fake)
        , startMs_(fake.scheduler.nowMs())
    {
        fake.scheduler.stepObserver = [this] { noteSoundsAtOnce(); };
    }
    virtual ~ScreenOnTest() { fake_.scheduler.stepObserver = {}; }

    // From now on, what is heard to its end counts for endedSinceWatch().
    void beginWatch()
    {
        spokenSince_ = fake_.speech.spokenToTheEnd.size();
        playedSince_ = fake_.audio.playedToTheEnd.size();
        soundingBehind.clear();
        soundsAtOnce.clear();
        faults.clear();
        coveredSinceWatch = false;
        askedAgain = false;
    }
    // The text was spoken to its end, or its recording (a file name, "null" for none) played to its
    // end, since beginWatch().
    bool endedSinceWatch(const QString& text, const QString& recording) const
    {
        if (!text.isEmpty() && fake_.speech.spokenToTheEnd.mid(spokenSince_).contains(text))
            return true;
        if (recording.isEmpty() || recording.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            return false;
        const QStringList played = fake_.audio.playedToTheEnd.mid(playedSince_);
        return std::any_of(played.begin(), played.end(), [&](const QString& source) { return source.endsWith(u'/' + recording); });
    }
    // The "press Enter" prompt of a START button, played or spoken, ended since beginWatch().
    bool promptEndedSinceWatch() const
    {
        return endedSinceWatch(Constants::pressEnterTextMap.value(Audios::courseLanguage.toUpper()),
            QFileInfo(Constants::getAudioPathPressEnterToMoveForward()).fileName());
    }

    qint64 elapsedMs() const { return fake_.scheduler.nowMs() - startMs_; }
    void advance(qint64 ms)
    {
        noteSoundBehindACover();
        fake_.scheduler.advance(ms);
        noteSoundBehindACover();
    }
    void advanceTo(qint64 elapsed)
    {
        if (elapsed > elapsedMs())
            advance(elapsed - elapsedMs());
    }

    void press(const Stroke& stroke)
    {
        pressOnly(stroke);
        if (stroke.heldMs > 0)
            advance(stroke.heldMs);
        releaseOnly(stroke);
    }
    void pressOnly(const Stroke& stroke)
    {
        const KeyEvent down {KeyEvent::Type::Down, stroke.key, 0, stroke.label, stroke.shift, stroke.control};
        Platform::current().keyboard->dispatch(down);
        afterKeyDown(down);
        noteSoundBehindACover();
        noteSoundsAtOnce();
    }
    void releaseOnly(const Stroke& stroke)
    {
        stepAtLastRelease_ = currentStep();
        Platform::current().keyboard->dispatch(
            KeyEvent {KeyEvent::Type::Up, stroke.key, 0, stroke.label, stroke.shift, stroke.control});
        noteSoundBehindACover();
        noteSoundsAtOnce();
    }

    // A key went down through the keyboard hub by another road (the key explorer's).
    void keyWentDown(const KeyEvent& down) { afterKeyDown(down); }

    // The learner is still on this screen.
    virtual bool isOnScreen() const = 0;
    // What the learner is on (a sub-task, a game's instruction or step); it changes when the screen
    // moves on.
    virtual QString currentStep() const = 0;
    // Whether the learner has heard what they are to hear now (the instruction of the step, the
    // result) to its end since the interruption (endedSinceWatch()).
    virtual bool heardCurrentInFull() const = 0;
    // The strokes of the right and of a wrong answer to the step the learner is on.
    virtual std::vector<Stroke> rightAnswer() const { return {}; }
    virtual std::vector<Stroke> wrongAnswer() const { return {{strayLetter, QStringLiteral("x"), false, false, 120}}; }
    // F6 would play the instruction again now.
    virtual bool repeatsOnF6() const { return false; }
    // A line that is an instruction: heard twice in a row, it was played twice.
    virtual bool isInstruction(const QString& line) const = 0;
    // A line that is the screen's idle prompt, which it gives by itself.
    virtual bool isIdlePrompt(const QString&) const { return false; }
    // The screen has said all it had to and waits for a key: silence after a key that means
    // nothing here is no fault.
    virtual bool waitsOnTheLearner() const { return false; }
    // The screen has nothing left to say until the next key: silence then is no fault. An
    // instruction a key cut waits for F6, unless the learner asked for it again (F6, the return
    // from a covering screen): then it is owed.
    virtual bool owesNothing(bool /*cutInstructionOwed*/) const { return false; }
    // The learner has reached the end of the sub-lesson: a completed row may be written.
    virtual bool reachedTheEnd() const = 0;
    // The "completed" rows of the sub-lesson; none for a screen that writes no progress.
    virtual int completedRows() const { return 0; }
    // A dialog or picture of the screen's own (the keys may wait for it).
    virtual bool isOwnDialogUp() const
    {
        return !fake_.dialogs.feedbackPicture().isEmpty() || fake_.dialogs.isHumanHelpNoticeOpen();
    }

    // The help keys or a games or tests list is over the screen.
    bool isCovered() const
    {
        const QStringList screens = fake_.navigator.routeStack();
        return fake_.dialogs.areHelpKeysOpen()
            || (!screens.isEmpty() && screens.last() == ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName);
    }
    bool isSomethingUp() const { return isCovered() || isOwnDialogUp(); }
    bool isSomethingHeard() const { return isSpeaking() || fake_.audio.playingPlayers() > 0; }
    // The text of another part's speech over the screen (an alert's): not the screen's.
    QString othersSpeech;
    // The screen's own speech is heard now.
    bool isSpeaking() const
    {
        return fake_.speech.isSpeaking() && (othersSpeech.isEmpty() || fake_.speech.lastText() != othersSpeech);
    }
    // The screen has its keys: its handler is on the keyboard.
    virtual bool hasKeys() const = 0;
    // A sound the screen plays under the others by design (a game's clock): not a second voice.
    virtual bool isBackgroundSound(const QString& /*source*/) const { return false; }
    // What the learner hears now, the background aside: the sources playing and the speech.
    QStringList soundsHeard() const
    {
        QStringList heard;
        for (const QString& source : fake_.audio.playingSources())
            if (!isBackgroundSound(source))
                heard << QFileInfo(source).fileName();
        if (isSpeaking())
            heard << QStringLiteral("speech \"%1\"").arg(fake_.speech.lastText());
        return heard;
    }

    // Each judging of a key, with the step its key was released on and the one it was judged
    // against: the screen calls noteJudged() when it judges.
    struct Judging {
        QString releasedOn;
        QString judgedAgainst;
    };
    std::vector<Judging> judged;
    // What was still heard while another screen covered this one, since beginWatch(): a sound
    // that began before the cover and went on behind it, or one that began behind it.
    QStringList soundingBehind;
    // The moments, since beginWatch(), at which the learner heard two sounds of the screen at once.
    QStringList soundsAtOnce;
    // What an interruption itself found wrong, since beginWatch().
    QStringList faults;
    // Another screen covered this one since beginWatch().
    bool coveredSinceWatch = false;
    // Since beginWatch(), the learner asked for the instruction again and the screen took the key
    // (F6, or a covering screen they came back from): the instruction is owed until heard in full.
    bool askedAgain = false;

protected:
    // A key went down after the screen's handler saw it: where a field of the screen takes it.
    virtual void afterKeyDown(const KeyEvent&) {}
    void noteJudged() { judged.push_back({stepAtLastRelease_, currentStep()}); }
    // At every step of the clock and after every key: one sound at a time.
    void noteSoundsAtOnce()
    {
        const QStringList heard = soundsHeard();
        if (heard.size() > 1 && soundsAtOnce.size() < 3)
            soundsAtOnce << QStringLiteral("%1 at %2 ms").arg(heard.join(QStringLiteral(" with ")), QString::number(elapsedMs()));
    }
    void noteSoundBehindACover()
    {
        if (!isCovered())
            return;
        coveredSinceWatch = true;
        if (isSpeaking())
            soundingBehind << QStringLiteral("speech \"%1\"").arg(fake_.speech.lastText());
        if (const int playing = fake_.audio.playingPlayers())
            soundingBehind << QStringLiteral("%1 playing").arg(playing);
    }

    FakePlatform& fake_;

private:
    const qint64 startMs_;
    QString stepAtLastRelease_;
    qsizetype spokenSince_ = 0;
    qsizetype playedSince_ = 0;
};

// One interruption, and how many of its keys a screen may judge.
struct Interruption {
    std::string name;
    std::function<void(ScreenOnTest&)> make;
    // Its keys that may be judged as answers where the shortcut keys are shortcuts.
    int judgeable;
    // Its keys, all answers where the shortcut keys are none.
    int releases;
    // It asks for the last instruction again.
    bool repeats;
    // It is the answer to the step shown, given early or late: each of its keys may be judged.
    bool answers = false;
    // Its key was pressed on another screen: the screen does nothing with its release.
    bool pressedElsewhere = false;
    // It asks for the instruction again and then presses a key: unless the key's own judgement
    // moves the screen on, the instruction is heard in full (ScreenOnTest::askedAgain).
    bool owesTheInstruction = false;
    // That key's strokes (each may be judged, besides the request's own key where it is refused).
    std::function<std::vector<Stroke>(const ScreenOnTest&)> keyAfter {};
};

inline const std::string shiftF2Name = "Shift+F2";
inline const std::string letterName = "a letter";

// Back from a list the way a learner leaves it, when it opened.
inline void leaveTheList(FakePlatform& fake, ScreenOnTest& run)
{
    if (run.isCovered()) {
        run.advance(3000);
        fake.navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
    }
}

// F10 as a learner presses it for the games list: again when the first press opened nothing.
inline void pressF10ForTheGamesList(ScreenOnTest& run)
{
    run.press(function(10));
    run.advance(200);
    if (!run.isCovered())
        run.press(function(10));
}

// Every interruption a learner makes, but an answer (a screen with answers adds its own).
inline std::vector<Interruption> interruptions(FakePlatform& fake)
{
    return {
        {"F6", [](ScreenOnTest& run) { run.press(function(6)); }, 0, 1, true},
        {"F1 and back",
            [&fake](ScreenOnTest& run) {
                run.press(function(1));
                if (fake.dialogs.areHelpKeysOpen()) {
                    run.advance(3000);
                    fake.dialogs.returnFromHelpKeys();
                }
            },
            1, 1, true},
        {"F10 twice and back from the list",
            [&fake](ScreenOnTest& run) {
                pressF10ForTheGamesList(run);
                leaveTheList(fake, run);
            },
            1, 2, true},
        {"F11 twice and back from the list",
            [&fake](ScreenOnTest& run) {
                run.press(function(11));
                run.advance(200);
                run.press(function(11));
                leaveTheList(fake, run);
            },
            1, 2, true},
        {shiftF2Name, [](ScreenOnTest& run) { run.press(function(2, true)); }, 0, 1, false},
        {letterName, [](ScreenOnTest& run) { run.press({strayLetter, QStringLiteral("x"), false, false, 120}); }, 1, 1,
            false},
        {"Enter", [](ScreenOnTest& run) { run.press({enterKey}); }, 1, 1, false},
        {"Enter pressed on the screen before", [](ScreenOnTest& run) { run.releaseOnly({enterKey}); }, 0, 0, false, false,
            true},
        {"Enter pressed here, released on the next screen", [](ScreenOnTest& run) { run.pressOnly({enterKey}); }, 0, 0,
            false},
        {"F4 twice",
            [](ScreenOnTest& run) {
                run.press(function(4));
                run.advance(300);
                run.press(function(4));
            },
            0, 2, false},
    };
}

// A line of the transcript as a wait's name: the content paths say nothing here; the file name does.
inline QString shortLine(const QString& line)
{
    if (line.startsWith(QLatin1String("play ")) && line.contains(u'/'))
        return QStringLiteral("play ") + line.mid(line.lastIndexOf(u'/') + 1);
    return line;
}

// A step of a walk: what the learner does, afterMs after the step before. Its keys (none for a
// step that only waits) are read when the step comes and pressed strokeGapMs apart.
struct WalkStep {
    qint64 afterMs;
    const char* name;
    std::function<std::vector<Stroke>()> keys {};
};
constexpr qint64 strokeGapMs = 150;

// ---------------------------------------------------------------- keys after asking again

// The moments after the learner asked for the instruction again, found on the screen's own clock:
// when its keys come back and when the repeat sounds are the screen's to say (the repeat may
// start before or after the keys are back).
enum class Moment { beforeTheKeysAreBack, betweenTheKeysAndTheRepeat, duringTheRepeat, afterTheRepeat };

inline const char* nameOf(Moment moment)
{
    switch (moment) {
    case Moment::beforeTheKeysAreBack:
        return "before the keys are back";
    case Moment::betweenTheKeysAndTheRepeat:
        return "between the keys back and the repeat";
    case Moment::duringTheRepeat:
        return "during the repeat";
    case Moment::afterTheRepeat:
        return "after the repeat";
    }
    return "";
}

// How long a moment is looked for after the screen came back.
constexpr qint64 momentSearchMs = 8000;

// Advances from the learner's return to the moment; false when this screen, after this
// interruption, has no such moment (the repeat begins before the keys are back, F6 takes no keys
// away).
inline bool reach(ScreenOnTest& run, Moment moment)
{
    bool heardSinceTheReturn = run.isSomethingHeard();
    const auto advanceUntil = [&](const std::function<bool()>& condition) {
        for (qint64 spent = 0; !condition(); spent += 10) {
            if (spent >= momentSearchMs)
                return false;
            run.advance(10);
            heardSinceTheReturn = heardSinceTheReturn || run.isSomethingHeard();
        }
        return true;
    };
    switch (moment) {
    case Moment::beforeTheKeysAreBack:
        if (run.hasKeys())
            return false;
        run.advance(100);
        return !run.hasKeys();
    case Moment::betweenTheKeysAndTheRepeat:
        return !run.hasKeys() && advanceUntil([&] { return run.hasKeys(); }) && !heardSinceTheReturn;
    case Moment::duringTheRepeat:
        if (!advanceUntil([&] { return run.hasKeys() && run.isSomethingHeard(); }))
            return false;
        run.advance(20);
        return run.isSomethingHeard();
    case Moment::afterTheRepeat:
        if (!advanceUntil([&] { return run.hasKeys() && run.heardCurrentInFull() && !run.isSomethingHeard(); }))
            return false;
        run.advance(200);
        return true;
    }
    return false;
}

// A way of asking for the instruction again, and the moments after it. make() leaves the screen
// at the learner's return, with ScreenOnTest::askedAgain set when the screen took the request.
struct AskingAgain {
    std::string name;
    std::vector<Moment> moments;
    std::function<void(ScreenOnTest&)> make;
};

inline std::vector<AskingAgain> waysOfAskingAgain(FakePlatform& fake, bool withHelpKeysAndF6)
{
    const std::vector<Moment> afterACover {Moment::beforeTheKeysAreBack, Moment::betweenTheKeysAndTheRepeat,
        Moment::duringTheRepeat, Moment::afterTheRepeat};
    // Back from a list, which asked for the instruction again when it opened.
    const auto backFromTheList = [&fake](ScreenOnTest& run) {
        if (run.isCovered())
            run.askedAgain = true;
        leaveTheList(fake, run);
    };
    std::vector<AskingAgain> ways {
        {"F10 and back from the games list", afterACover,
            [backFromTheList](ScreenOnTest& run) {
                pressF10ForTheGamesList(run);
                backFromTheList(run);
            }},
        {"F11 twice and back from the tests list", afterACover,
            [backFromTheList](ScreenOnTest& run) {
                run.press(function(11));
                run.advance(200);
                run.press(function(11));
                backFromTheList(run);
            }},
    };
    if (!withHelpKeysAndF6)
        return ways;
    ways.push_back({"F1 and back", afterACover, [&fake](ScreenOnTest& run) {
                        run.press(function(1));
                        if (!fake.dialogs.areHelpKeysOpen())
                            return;
                        run.askedAgain = true;
                        run.advance(1500);
                        fake.dialogs.returnFromHelpKeys();
                    }});
    ways.push_back({"F6", {Moment::duringTheRepeat, Moment::afterTheRepeat}, [](ScreenOnTest& run) {
                        run.askedAgain = run.repeatsOnF6();
                        run.press(function(6));
                    }});
    return ways;
}

// Every class of key a learner may press once back: the lone modifiers, the answers to the step,
// and the keys with a meaning of their own.
struct KeyClass {
    std::string name;
    std::function<std::vector<Stroke>(const ScreenOnTest&)> strokes;
};

inline std::vector<KeyClass> keyClasses()
{
    const auto alone = [](quint64 key) {
        return [key](const ScreenOnTest&) { return std::vector<Stroke> {{key}}; };
    };
    return {
        {"a lone Control", alone(LogicalKeys::controlLeft)},
        {"a lone Shift", alone(LogicalKeys::shiftLeft)},
        {"a lone Alt", alone(LogicalKeys::altLeft)},
        {"a lone Meta", alone(LogicalKeys::metaLeft)},
        {"the right answer", [](const ScreenOnTest& run) { return run.rightAnswer(); }},
        {"a wrong answer", [](const ScreenOnTest& run) { return run.wrongAnswer(); }},
        {"Enter", alone(enterKey)},
        {"Backspace", alone(LogicalKeys::backspace)},
        {"Right", alone(LogicalKeys::arrowRight)},
        {"F6", alone(LogicalKeys::function(6))},
    };
}

// The rows of one way of asking again: each class of key at each of its moments. A key that
// judges may judge once per stroke; the request's own key once more, where it is judged instead.
inline std::vector<Interruption> keysAfterAskingAgain(const AskingAgain& way)
{
    std::vector<Interruption> rows;
    for (const KeyClass& key : keyClasses()) {
        for (const Moment moment : way.moments) {
            Interruption row {way.name + ", then " + key.name + " " + nameOf(moment),
                [make = way.make, strokes = key.strokes, moment](ScreenOnTest& run) {
                    make(run);
                    if (!reach(run, moment))
                        return;
                    for (const Stroke& stroke : strokes(run)) {
                        run.press(stroke);
                        run.advance(strokeGapMs);
                    }
                },
                1, 1, true};
            row.owesTheInstruction = true;
            row.keyAfter = key.strokes;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}


inline qint64 lengthOf(const std::vector<WalkStep>& walk)
{
    qint64 end = 0;
    for (const WalkStep& step : walk)
        end += step.afterMs;
    return end;
}

// Plays the walk up to `until` ms after the start of the screen, closing the human-help notice
// when a step comes while it is open; returns when the walk last pressed a key. `note`, when given,
// sees every 10 ms of it, and what the learner does, with its moment.
inline qint64 playWalk(FakePlatform& fake, ScreenOnTest& run, const std::vector<WalkStep>& walk, qint64 until,
    const std::function<void(qint64, const QString&)>& note = {})
{
    const auto goTo = [&](qint64 moment) {
        if (!note) {
            run.advanceTo(moment);
            return;
        }
        while (run.elapsedMs() < moment) {
            run.advanceTo(std::min(moment, run.elapsedMs() + 10));
            note(run.elapsedMs(), {});
        }
    };
    qint64 at = 0;
    qint64 lastKeyAt = -100'000;
    for (const WalkStep& step : walk) {
        at += step.afterMs;
        if (at > until)
            break;
        goTo(at);
        if (fake.dialogs.isHumanHelpNoticeOpen()) {
            fake.dialogs.closeHumanHelpNotice(true);
            if (note)
                note(at, QStringLiteral("the learner closes the notice"));
        }
        if (!step.keys || !run.isOnScreen())
            continue;
        qint64 strokeAt = at;
        for (const Stroke& stroke : step.keys()) {
            if (strokeAt > until)
                break;
            goTo(strokeAt);
            run.press(stroke);
            lastKeyAt = strokeAt;
            if (note)
                note(strokeAt, QStringLiteral("%1: key %2").arg(QString::fromLatin1(step.name)).arg(stroke.key));
            strokeAt += strokeGapMs;
        }
    }
    goTo(until);
    return lastKeyAt;
}

// The whole walk, timed to 10 ms: what the screen said, played, showed and opened, and what the
// learner did, by moment, until the learner left the screen. onLeft runs as they leave it.
inline std::map<qint64, QStringList> momentsOf(
    FakePlatform& fake, ScreenOnTest& run, const std::vector<WalkStep>& walk, const std::function<void()>& onLeft = {})
{
    std::map<qint64, QStringList> moments;
    moments[0] << QStringLiteral("the start");
    bool left = false;
    playWalk(fake, run, walk, lengthOf(walk), [&](qint64 at, const QString& done) {
        if (left)
            return;
        if (!done.isEmpty())
            moments[at] << done;
        for (const QString& line : fake.transcript.take())
            if (!line.startsWith(QLatin1String("stop")))
                moments[at] << shortLine(line);
        if (!run.isOnScreen()) {
            left = true;
            if (onLeft)
                onLeft();
        }
    });
    return moments;
}

// What a screen allows after an interruption.
struct Allowance {
    // The keys that may be judged.
    int judgings = 0;
    // A completed row may come now (Shift+F2 where it skips).
    bool completedRow = false;
    // How long the screen may keep the keys while nothing plays.
    qint64 longestSilentBlockMs = 3500;
    // How soon after the interruption the learner hears what they are on: the screen's own
    // timings (a repeat's delay, the instructions' speaking time and a margin), well under the
    // idle prompt, so that a silence the screen does not make itself is not rescued by the prompt.
    qint64 heardWithinMs = 40'000;
    // When the screen's own idle prompt comes within that bound, what the screen does after it
    // (the replay's delay and the instructions) is of its own timings too.
    qint64 afterIdlePromptMs = 0;
};

// What the learner heard and met after an interruption.
struct Watched {
    QStringList lines;
    bool stillHere = true;
    bool movedOn = false;
};

// The moments of a walk, each the start of a wait that lasts until the next, as points to inject
// at: in each kind of wait once (a kind is what began it, after what began the one before), in its
// middle and, when long, just before its end.
struct Wait {
    QString name;
    qint64 startMs;
    qint64 endMs;
};
inline std::vector<std::pair<Wait, qint64>> injectionPoints(const std::map<qint64, QStringList>& moments)
{
    std::vector<Wait> waits;
    for (const auto& [time, lines] : moments) {
        if (!waits.empty())
            waits.back().endMs = time;
        waits.push_back({lines.join(QStringLiteral(", ")), time, time});
    }
    std::vector<std::pair<Wait, qint64>> points;
    QSet<QString> seen;
    QString before = QStringLiteral("-");
    for (const Wait& wait : waits) {
        const QString key = before + QStringLiteral(" | ") + wait.name;
        before = wait.name;
        const qint64 length = wait.endMs - wait.startMs;
        if (length <= 0 || seen.contains(key))
            continue;
        seen.insert(key);
        points.push_back({wait, wait.startMs + std::min<qint64>(500, length / 2)});
        if (length > 150)
            points.push_back({wait, wait.endMs - 50});
    }
    return points;
}

// Injects the interruption, lets the learner wait watchMs (closing the human-help notice as a
// learner does) and reports through fail each thing a learner relies on that did not hold:
//  - within the row's bound after the interruption the learner hears what they are on, or the
//    screen moves on; after a key of their own that asked for nothing, a screen that owes nothing
//    more may stay silent;
//  - the keyboard is never blocked for long while nothing plays and nothing is up;
//  - nothing of the screen is heard while another screen covers it, neither a sound that began
//    behind it nor one that went on from before it;
//  - a key is judged at most as often as the interruption allows, and only against the step it
//    was released on;
//  - no "completed" row for a sub-lesson the learner has not finished;
//  - no instruction twice in a row, unless the learner asked for it again.
constexpr qint64 watchMs = 40'000;
constexpr qint64 owedWatchAfterBoundMs = 8000;
constexpr qint64 sampleMs = 100;

// What the learner heard and met while waiting, and the keys' blocks while nothing played.
struct Listening {
    QStringList lines;
    qint64 silentBlockedMs = 0;
    qint64 longestSilentBlockedMs = 0;
    qint64 noticeOpenMs = 0;
};

// The learner waits forMs, closing the human-help notice as a learner closes it.
inline void listen(FakePlatform& fake, ScreenOnTest& run, qint64 forMs, Listening& heard)
{
    for (qint64 spent = 0; spent < forMs; spent += sampleMs) {
        run.advance(sampleMs);
        heard.lines << fake.transcript.take();
        if (fake.dialogs.isHumanHelpNoticeOpen()) {
            heard.noticeOpenMs += sampleMs;
            if (heard.noticeOpenMs >= 2000) {
                fake.dialogs.closeHumanHelpNotice(true);
                heard.noticeOpenMs = 0;
            }
        }
        if (InputFlags::isKeyboardBlocked() && !run.isSomethingHeard() && !run.isSomethingUp()) {
            heard.silentBlockedMs += sampleMs;
            heard.longestSilentBlockedMs = std::max(heard.longestSilentBlockedMs, heard.silentBlockedMs);
        } else {
            heard.silentBlockedMs = 0;
        }
    }
}

// The learner waits watchMs; returns what was heard and met meanwhile.
inline QStringList waitAndListen(FakePlatform& fake, ScreenOnTest& run)
{
    Listening heard;
    listen(fake, run, watchMs, heard);
    return heard.lines;
}

// What was said and played, as the learner heard it (a recording by its file name).
inline QString heardIn(const QStringList& lines)
{
    QStringList heard;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("say ")) || line.startsWith(QLatin1String("play ")))
            heard << shortLine(line);
    return heard.join(QStringLiteral(" / "));
}

inline bool leftBy(const ScreenOnTest& run, const QStringList& lines)
{
    return !run.isOnScreen() || !lines.filter(QRegularExpression(QStringLiteral("^(replace|popUntil) "))).isEmpty();
}

inline Watched interruptAndWatch(FakePlatform& fake, ScreenOnTest& run, const Interruption& interruption,
    const Allowance& allowance, const std::function<void(const QString&)>& fail)
{
    fake.transcript.clear();
    const int rowsBefore = run.completedRows();
    const QString stepAtKey = run.currentStep();
    const bool waitedOnTheLearner = run.waitsOnTheLearner();
    run.judged.clear();
    run.beginWatch();
    // A blocked keyboard refuses F6 and F1: the learner asked for nothing.
    const bool shortcutsRefused = InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning();

    // The fake help keys and lists say nothing of their own: whatever is heard while they cover
    // the screen is the screen's.
    QStringList heardBehind;
    fake.transcript.setObserver([&](const QString& line) {
        if ((line.startsWith(QLatin1String("say ")) || line.startsWith(QLatin1String("play "))) && run.isCovered())
            heardBehind << line;
    });
    interruption.make(run);

    Listening heard;
    heard.lines = fake.transcript.take();
    qint64 bound = std::min(allowance.heardWithinMs, watchMs);
    listen(fake, run, bound, heard);
    const auto isIdlePrompt = [&run](const QString& line) { return run.isIdlePrompt(line); };
    if (std::any_of(heard.lines.begin(), heard.lines.end(), isIdlePrompt)) {
        const qint64 more = std::min(allowance.afterIdlePromptMs, watchMs - bound);
        listen(fake, run, more, heard);
        bound += more;
    }
    {
        // By the bound, the learner hears the step they are on now in full, or the screen has left;
        // after a key of their own that asked for nothing, a screen that owes nothing more may stay
        // silent, but not one that owes the instruction the learner asked for again.
        const bool left = leftBy(run, heard.lines);
        const bool owed = interruption.owesTheInstruction && run.askedAgain;
        const bool waited = !owed && waitedOnTheLearner && run.currentStep() == stepAtKey;
        const bool askedAgain = interruption.owesTheInstruction
            ? run.askedAgain
            : interruption.repeats && (run.coveredSinceWatch || !shortcutsRefused);
        const bool owesNothing = !owed && run.owesNothing(askedAgain);
        if (!left && !waited && !owesNothing && !run.heardCurrentInFull())
            fail(QStringLiteral("within %1 ms the learner neither hears what they are on (%2) in full nor does the screen move on; heard: %3")
                     .arg(bound)
                     .arg(run.currentStep(), heardIn(heard.lines)));
    }
    // A row that asked again is watched a while past its bound; the others to the end of watchMs.
    const qint64 watch = interruption.owesTheInstruction ? std::min(watchMs, bound + owedWatchAfterBoundMs) : watchMs;
    listen(fake, run, watch - bound, heard);
    fake.transcript.setObserver({});

    Watched watched;
    watched.lines = heard.lines;
    watched.stillHere = run.isOnScreen();
    watched.movedOn = !watched.stillHere || run.currentStep() != stepAtKey
        || !watched.lines.filter(QRegularExpression(QStringLiteral("^(replace|popUntil) "))).isEmpty();

    if (heard.longestSilentBlockedMs > allowance.longestSilentBlockMs)
        fail(QStringLiteral("the keyboard stays blocked for %1 ms while nothing plays").arg(heard.longestSilentBlockedMs));
    if (watched.stillHere && InputFlags::isKeyboardBlocked() && !run.isSomethingHeard() && !run.isSomethingUp())
        fail(QStringLiteral("the keyboard is blocked at the end while nothing plays"));
    if (!heardBehind.isEmpty())
        fail(QStringLiteral("heard behind a covering screen: ") + heardBehind.join(QStringLiteral(" / ")));
    if (!run.soundingBehind.isEmpty())
        fail(QStringLiteral("sounding behind a covering screen: ") + run.soundingBehind.join(QStringLiteral(" / ")));
    for (const QString& fault : run.faults)
        fail(fault);
    if (!run.soundsAtOnce.isEmpty())
        fail(QStringLiteral("two sounds at once: ") + run.soundsAtOnce.join(QStringLiteral(" / ")));
    if (int(run.judged.size()) > allowance.judgings)
        fail(QStringLiteral("%1 keys judged").arg(run.judged.size()));
    for (const ScreenOnTest::Judging& judging : run.judged)
        if (judging.releasedOn != judging.judgedAgainst)
            fail(QStringLiteral("a key released on %1 is judged against %2").arg(judging.releasedOn, judging.judgedAgainst));
    if (run.completedRows() > rowsBefore && !allowance.completedRow && !run.reachedTheEnd())
        fail(QStringLiteral("a progress row was saved for the unfinished sub-lesson"));
    if (!interruption.repeats) {
        QString last;
        for (const QString& line : watched.lines) {
            if (!line.startsWith(QLatin1String("say ")) && !line.startsWith(QLatin1String("play ")))
                continue;
            if (line == last && run.isInstruction(line))
                fail(QStringLiteral("heard twice in a row: ") + line);
            last = line;
        }
    }
    return watched;
}

using Fail = std::function<void(const QString&)>;

// One screen of a matrix: how a run of it opens, what the learner does on it, what a run leaves
// behind goes (close), what it allows after an interruption (asked just before it, with the time
// since the walk's last key) and what else it checks after one.
template <typename Screen>
struct MatrixRow {
    QString name;
    std::function<std::unique_ptr<Screen>()> open;
    std::function<std::vector<WalkStep>(Screen&)> walk;
    std::function<void()> close;
    std::function<Allowance(Screen&, const Interruption&, qint64 sinceLastWalkKeyMs)> allowance;
    std::function<void(Screen&, const Interruption&, const Watched&, const Fail&)> alsoCheck {};
};

// Walks the screen once to find its waits (the walk must leave the screen; reachesTheEnd says
// whether it must leave it at the end), then injects every interruption into every wait.
template <typename Screen>
void runMatrix(FakePlatform& fake, const MatrixRow<Screen>& row, const std::vector<Interruption>& all)
{
    std::map<qint64, QStringList> moments;
    {
        std::unique_ptr<Screen> run = row.open();
        bool leftAtTheEnd = false;
        moments = momentsOf(fake, *run, row.walk(*run), [&] { leftAtTheEnd = run->reachedTheEnd(); });
        run.reset();
        row.close();
        ASSERT_TRUE(leftAtTheEnd) << row.name.toStdString() << ": the walk does not reach the end of the screen";
    }
    int failures = 0;
    int told = 0;
    // Rows run and rows failed, by interruption, for the summary.
    std::map<std::string, std::pair<int, int>> rows;
    for (const auto& [wait, injectAtMs] : injectionPoints(moments)) {
        for (const Interruption& interruption : all) {
            // After asking again, what matters is the wait that was cut, not where in it: its middle.
            if (interruption.owesTheInstruction && injectAtMs != wait.startMs + std::min<qint64>(500, (wait.endMs - wait.startMs) / 2))
                continue;
            const QString where = row.name + QStringLiteral(" / ") + QString::fromStdString(interruption.name)
                + QStringLiteral(" at %1 ms into the wait that began with: ").arg(injectAtMs - wait.startMs) + wait.name;
            std::pair<int, int>& counts = rows[interruption.name];
            ++counts.first;
            bool rowFailed = false;
            // The first failures of each interruption are told in full; the summary counts the rest.
            const Fail fail = [&](const QString& what) {
                if (!rowFailed)
                    ++counts.second;
                rowFailed = true;
                ++failures;
                if (counts.second <= 2 && ++told <= 120)
                    ADD_FAILURE() << where.toStdString() << ": " << what.toStdString();
            };
            // A release whose press the screen never saw changes nothing of what follows: the
            // same as waiting without it.
            QStringList withoutIt;
            if (interruption.pressedElsewhere) {
                std::unique_ptr<Screen> control = row.open();
                playWalk(fake, *control, row.walk(*control), injectAtMs);
                fake.transcript.clear();
                withoutIt = waitAndListen(fake, *control);
                control.reset();
                row.close();
            }
            std::unique_ptr<Screen> run = row.open();
            const qint64 lastWalkKeyAt = playWalk(fake, *run, row.walk(*run), injectAtMs);
            if (run->isOnScreen()) {
                const Allowance allowance = row.allowance(*run, interruption, injectAtMs - lastWalkKeyAt);
                const Watched watched = interruptAndWatch(fake, *run, interruption, allowance, fail);
                if (interruption.pressedElsewhere && watched.lines != withoutIt)
                    fail(QStringLiteral("a release whose press the screen never saw changes what follows: %1 instead of %2")
                             .arg(watched.lines.join(QStringLiteral(" / ")), withoutIt.join(QStringLiteral(" / "))));
                if (row.alsoCheck)
                    row.alsoCheck(*run, interruption, watched, fail);
            }
            run.reset();
            row.close();
        }
    }
    if (failures > told)
        ADD_FAILURE() << failures - told << " more failures";
    if (failures > 0) {
        std::string summary;
        int total = 0;
        int failedRows = 0;
        for (const auto& [name, counts] : rows) {
            total += counts.first;
            failedRows += counts.second;
            if (counts.second > 0)
                summary += "\n  " + name + ": " + std::to_string(counts.second) + " of " + std::to_string(counts.first);
        }
        ADD_FAILURE() << row.name.toStdString() << ": " << failedRows << " of " << total
                      << " rows failed; by interruption:" << summary;
    }
}

// A screen known to the navigator by its route: the learner is on it while it is in the stack.
class RouteScreen : public ScreenOnTest {
public:
    RouteScreen(FakePlatform& fake, const QString& route, const QString& endsOn)
        : ScreenOnTest(fake)
        , route_(route + QStringLiteral(" under test"))
        , endsOn_(endsOn)
    {
        fake.navigator.replaceAll(RouteNames::lessonList);
        // A name of its own: a screen of the same kind that takes its place is another.
        fake.navigator.push(Route(route_), nullptr, {});
        previousSink_ = Log::setSink([this](const QString& line) {
            onLog(line);
            if (previousSink_)
                previousSink_(line);
        });
    }
    ~RouteScreen() override { Log::setSink(previousSink_); }

    bool isOnScreen() const override { return fake_.navigator.routeStack().contains(route_); }
    bool hasKeys() const override { return keysOwner_ && Platform::current().keyboard->hasHandler(keysOwner_); }
    // The screen went on to where its end leads.
    bool reachedTheEnd() const override
    {
        const QStringList screens = fake_.navigator.routeStack();
        return !isOnScreen() && !screens.isEmpty() && screens.last() == endsOn_;
    }

protected:
    virtual void onLog(const QString&) {}
    // The owner of the screen's key handler, once the screen has made it.
    void setKeysOwner(const QObject* owner) { keysOwner_ = owner; }

private:
    const QString route_;
    const QString endsOn_;
    Log::Sink previousSink_;
    QPointer<const QObject> keysOwner_;
};

// What a run of a screen left open closes without reaching anybody; the next run starts on the
// lesson list as the learner left it.
inline void leaveNothingBehind(FakePlatform& fake)
{
    fake.dialogs.returnFromHelpKeys();
    fake.dialogs.closeHumanHelpNotice(false);
    fake.dialogs.closeFeedbackPicture();
    fake.navigator.replaceAll(RouteNames::lessonList);
    fake.transcript.clear();
    InputFlags::reset();
    Constants::navigationState = NavigationState::before_f10_f11;
}

// A result: what the learner must not miss is its score ("Test Score : " and the grade), heard to
// its end at least once since the screen opened.
class ScoreOnScreen : public RouteScreen {
public:
    ScoreOnScreen(FakePlatform& fake, const QString& route, const QString& endsOn)
        : RouteScreen(fake, route, endsOn)
    {
        spokenBefore_ = fake.speech.spokenToTheEnd.size();
    }

    QString currentStep() const override { return QStringLiteral("the result"); }
    bool heardCurrentInFull() const override
    {
        const QStringList spoken = fake_.speech.spokenToTheEnd.mid(spokenBefore_);
        return std::any_of(spoken.begin(), spoken.end(),
            [](const QString& text) { return text.startsWith(QLatin1String("Test Score : ")); });
    }
    bool isInstruction(const QString& line) const override { return line.contains(QLatin1String("\"Test Score : ")); }

private:
    qsizetype spokenBefore_ = 0;
};

// After an interruption whose key was pressed on the screen before: an F4 released here whose
// press it never saw, then one F4 pressed here, are no double F4.
inline void checkF4PressedElsewhere(ScreenOnTest& run, const Interruption& interruption, const Fail& fail)
{
    if (!interruption.pressedElsewhere || !run.isOnScreen())
        return;
    run.releaseOnly(function(4));
    run.advance(300);
    run.press(function(4));
    if (!run.isOnScreen())
        fail(QStringLiteral("an F4 pressed on the screen before counts towards a double F4"));
}

// ---------------------------------------------------------------- keys rolled

// A key of a roll: a fast typist's next key goes down before the one before it is up.
struct RolledKey {
    char16_t letter;
    bool down;
    // From the first key down.
    qint64 atMs;
};

struct Roll {
    const char* name;
    std::vector<RolledKey> keys;

    // The letters, in the order their keys went down.
    QStringList letters() const
    {
        QStringList pressed;
        for (const RolledKey& key : keys)
            if (key.down)
                pressed << QString(QChar(key.letter));
        return pressed;
    }
};

inline const std::vector<Roll>& rolls()
{
    constexpr bool down = true;
    constexpr bool up = false;
    static const std::vector<Roll> all {
        {"two keys, the second down before the first is heard",
            {{u'k', down, 0}, {u'h', down, 15}, {u'k', up, 60}, {u'h', up, 80}}},
        {"two keys, each up while the first is heard",
            {{u'k', down, 0}, {u'h', down, 90}, {u'k', up, 150}, {u'h', up, 400}}},
        {"three keys down before the first is up",
            {{u's', down, 0}, {u'a', down, 20}, {u't', down, 40}, {u's', up, 90}, {u'a', up, 110}, {u't', up, 130}}},
        {"three keys in a chain",
            {{u'c', down, 0}, {u'a', down, 50}, {u'c', up, 100}, {u't', down, 150}, {u'a', up, 200}, {u't', up, 260}}},
    };
    return all;
}

inline void PrintTo(const Roll& roll, std::ostream* out)
{
    *out << roll.name;
}

// The rows of the characters' table for the letters of every roll, each recorded as "<letter>.mp3".
inline QList<OtherMasterCharactersTableData> recordedLetters()
{
    QList<OtherMasterCharactersTableData> rows;
    QSet<QString> seen;
    for (const Roll& roll : rolls())
        for (const QString& letter : roll.letters()) {
            if (seen.contains(letter))
                continue;
            seen.insert(letter);
            OtherMasterCharactersTableData row {};
            row.englishCharacter = letter;
            row.symbol = letter;
            row.translatedCharacter = letter;
            row.translatedAudio = letter + QStringLiteral(".mp3");
            rows << row;
        }
    return rows;
}

// Plays the roll on the screen, from now on.
inline void roll(ScreenOnTest& run, const Roll& roll)
{
    const qint64 start = run.elapsedMs();
    for (const RolledKey& key : roll.keys) {
        run.advanceTo(start + key.atMs);
        const Stroke stroke = typed(QChar(key.letter));
        if (key.down)
            run.pressOnly(stroke);
        else
            run.releaseOnly(stroke);
    }
}

// What the learner heard of typed letters in the transcript's lines and since the counts of what
// ended (spokenToTheEnd, playedToTheEnd) were taken: each letter's sound as it began (said, or its
// recording "<letter>.mp3" played) and as it was heard to its end, in order.
struct TypedHearing {
    QStringList begun;
    QStringList ended;
};

inline TypedHearing typedHearing(const FakePlatform& fake, const QStringList& lines, const QStringList& letters,
    qsizetype spokenSince, qsizetype playedSince)
{
    const auto letterOfFile = [&letters](const QString& source) -> std::optional<QString> {
        const QString name = QFileInfo(source).fileName();
        for (const QString& letter : letters)
            if (name == letter + QStringLiteral(".mp3"))
                return letter;
        return std::nullopt;
    };
    TypedHearing heard;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("say "))) {
            const QString text = line.section(u'"', 1, -2);
            if (letters.contains(text))
                heard.begun << text;
        } else if (line.startsWith(QLatin1String("play "))) {
            if (const std::optional<QString> letter = letterOfFile(line.mid(5)))
                heard.begun << *letter;
        }
    }
    for (const QString& text : fake.speech.spokenToTheEnd.mid(spokenSince))
        if (letters.contains(text))
            heard.ended << text;
    for (const QString& source : fake.audio.playedToTheEnd.mid(playedSince))
        if (const std::optional<QString> letter = letterOfFile(source))
            heard.ended << *letter;
    return heard;
}

} // namespace interruption_matrix
