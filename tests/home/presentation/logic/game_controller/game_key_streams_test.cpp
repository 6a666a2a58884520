// The four games under seeded streams of keys: every class of key (the lone modifiers, Caps Lock,
// F1 to F12, Escape, Backspace, the arrows, Enter, letters, a right and a wrong answer) at random
// moments, tapped, held with auto-repeat, rolled over one another and in bursts, with the games
// list opened and left. After every key event and at every step of the fake clock, what a learner
// relies on:
//  - at most one sound of the game at a time (its clock aside), and none behind the list;
//  - never silent longer than the game's own bound: in the instruction phase a second or two
//    while something is owed (the instructions, the prompt), in a step its time and the picture;
//  - a key is judged at most once, and only Enter judges;
//  - a command is carried out: Enter starts the steps, F5 goes back to the first instruction,
//    F10 opens the games list, F4 and F9 twice leave and restart, F3 has the step heard again.
// A stream that ever failed is kept by its seed in keptStreams() and runs first.

#include "game_fixture.h"

#include "core/platform/log.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"
#include "support/sanitized_build.h"

#include <QRegularExpression>

#include <iostream>

#include <map>
#include <optional>
#include <random>

namespace {

// ---------------------------------------------------------------- what the explorer needs of a screen

// A game as the explorer drives it: how it opens, its clock (the fake scheduler), how long it may
// be silent where it stands, and what a right and a wrong answer are. The explorer below knows
// nothing else of the games.
struct StreamKey {
    quint64 key;
    QString label;
};

class GameOnStream {
public:
    GameOnStream(FakePlatform& fake, std::unique_ptr<GameController>& controller, GameType type,
        std::function<void()> open)
        : fake_(fake)
        , controller_(controller)
        , type_(type)
        , open_(std::move(open))
    {
    }

    void open() { open_(); }
    GameController& controller() { return *controller_; }
    bool hasKeys() const { return Platform::current().keyboard->hasHandler(controller_.get()); }
    bool isCovered() const { return routeOnTop() == ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName; }
    // As the list does when the learner leaves it with F4 twice.
    void leaveTheList()
    {
        Constants::navigationState = NavigationState::before_f10_f11;
        fake_.navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
    }
    static bool isBackground(const QString& source) { return source.endsWith(QLatin1String("/clock.mp3")); }
    // The step's time: the clock's length (every sound of the stream plays soundMs) or the fall.
    qint64 stepTimeMs() const { return type_ == GameType::character_falling ? GameController::fallDurationMs : soundMs; }
    // How long the learner may hear nothing where the game stands; none: it waits on the learner.
    std::optional<qint64> silenceBoundMs(bool instructionsOwed)
    {
        if (controller().viewState().instructionPhase)
            return instructionsOwed ? std::optional<qint64>(2500) : std::nullopt;
        return stepTimeMs() + GameController::pictureMs + 2000;
    }
    std::vector<StreamKey> rightAnswer()
    {
        std::vector<StreamKey> keys;
        for (const QChar c : controller().stepList().value(controller().viewState().stepIndex).expectedInput)
            keys.push_back({quint64(c.unicode()), QString(c)});
        keys.push_back({LogicalKeys::enter, {}});
        return keys;
    }
    static std::vector<StreamKey> wrongAnswer() { return {{'x', QStringLiteral("x")}, {LogicalKeys::enter, {}}}; }
    // A line that is the start of the step's instruction.
    bool isStepInstruction(const QString& line)
    {
        const auto step = controller().stepList().value(controller().viewState().stepIndex);
        return line.contains(u'"' + step.instruction + u'"') || line.endsWith(QLatin1String("/step.mp3"));
    }
    // The prompt at START, played or spoken.
    static bool isPrompt(const QString& heard)
    {
        return heard.endsWith(QLatin1String("press_enter.mp3"))
            || heard == QStringLiteral("say ") + Constants::pressEnterTextMap.value(Audios::courseLanguage.toUpper());
    }

    static constexpr qint64 soundMs = 4000;

private:
    QString routeOnTop() const
    {
        const QStringList stack = fake_.navigator.routeStack();
        return stack.isEmpty() ? QString() : stack.last();
    }

    FakePlatform& fake_;
    std::unique_ptr<GameController>& controller_;
    GameType type_;
    std::function<void()> open_;
};

// ---------------------------------------------------------------- the learner's hand

// One thing the learner does, after waiting afterMs.
struct Action {
    enum class Kind { tap, hold, x11Hold, roll, burst, answer, wrongAnswer, doubleTap, leaveList };
    Kind kind;
    qint64 afterMs;
    std::vector<StreamKey> keys;
    qint64 holdMs = 0;
};

QString nameOf(const StreamKey& key)
{
    if (!key.label.isEmpty())
        return key.label;
    if (key.key >= LogicalKeys::f1 && key.key < LogicalKeys::f1 + 12)
        return QStringLiteral("F%1").arg(key.key - LogicalKeys::f1 + 1);
    static const QHash<quint64, QString> names {{LogicalKeys::enter, QStringLiteral("Enter")},
        {LogicalKeys::backspace, QStringLiteral("Backspace")}, {LogicalKeys::escape, QStringLiteral("Escape")},
        {LogicalKeys::capsLock, QStringLiteral("CapsLock")}, {LogicalKeys::arrowLeft, QStringLiteral("Left")},
        {LogicalKeys::arrowRight, QStringLiteral("Right")}, {LogicalKeys::arrowUp, QStringLiteral("Up")},
        {LogicalKeys::arrowDown, QStringLiteral("Down")}, {LogicalKeys::controlLeft, QStringLiteral("Control")},
        {LogicalKeys::shiftLeft, QStringLiteral("Shift")}, {LogicalKeys::altLeft, QStringLiteral("Alt")},
        {LogicalKeys::metaLeft, QStringLiteral("Super")}, {LogicalKeys::tab, QStringLiteral("Tab")}};
    return names.value(key.key, QString::number(key.key));
}

QString describe(const Action& action)
{
    static const char* kinds[] {"tap", "hold", "x11-hold", "roll", "burst", "answer", "wrong", "double", "leave-list"};
    QStringList keys;
    for (const StreamKey& key : action.keys)
        keys << nameOf(key);
    return QStringLiteral("+%1 %2 %3%4")
        .arg(action.afterMs)
        .arg(QString::fromLatin1(kinds[int(action.kind)]), keys.join(u' '),
            action.holdMs ? QStringLiteral(" %1ms").arg(action.holdMs) : QString());
}

// The keys of every class, each as likely as the others.
std::vector<StreamKey> everyClassOfKey()
{
    std::vector<StreamKey> keys {{LogicalKeys::controlLeft, {}}, {LogicalKeys::shiftLeft, {}}, {LogicalKeys::altLeft, {}},
        {LogicalKeys::metaLeft, {}}, {LogicalKeys::capsLock, {}}, {LogicalKeys::escape, {}}, {LogicalKeys::backspace, {}},
        {LogicalKeys::arrowLeft, {}}, {LogicalKeys::arrowRight, {}}, {LogicalKeys::arrowUp, {}},
        {LogicalKeys::arrowDown, {}}, {LogicalKeys::enter, {}}, {LogicalKeys::tab, {}}, {'k', QStringLiteral("k")},
        {'l', QStringLiteral("l")}, {'x', QStringLiteral("x")}};
    for (int n = 1; n <= 12; ++n)
        keys.push_back({LogicalKeys::function(n), {}});
    return keys;
}

// A stream of actions drawn from the seed: mostly short waits, some long ones, every kind of
// action. What the learner does about a list that opened is decided as the stream runs.
std::vector<Action> drawStream(quint32 seed, int length)
{
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const auto between = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); };
    const std::vector<StreamKey> keys = everyClassOfKey();
    const auto anyKey = [&] { return keys.at(pick(int(keys.size()))); };
    std::vector<Action> stream;
    for (int i = 0; i < length; ++i) {
        const int wait = pick(10);
        const qint64 afterMs = wait < 4 ? between(0, 300) : wait < 8 ? between(300, 2500) : between(2500, 9000);
        const int kind = pick(20);
        Action action {Action::Kind::tap, afterMs, {}};
        if (kind < 8) {
            action.keys = {anyKey()};
        } else if (kind < 10) {
            action.kind = pick(2) ? Action::Kind::hold : Action::Kind::x11Hold;
            action.keys = {anyKey()};
            action.holdMs = between(600, 2500);
        } else if (kind < 12) {
            action.kind = Action::Kind::roll;
            action.keys = {anyKey(), anyKey()};
        } else if (kind < 14) {
            action.kind = Action::Kind::burst;
            for (int n = int(between(3, 6)); n > 0; --n)
                action.keys.push_back(anyKey());
        } else if (kind < 17) {
            action.kind = Action::Kind::answer;
        } else if (kind < 18) {
            action.kind = Action::Kind::wrongAnswer;
        } else {
            action.kind = Action::Kind::doubleTap;
            action.keys = {{LogicalKeys::function(pick(3) ? 9 : 4), {}}};
        }
        // The same key twice in a roll is no roll.
        if (action.kind == Action::Kind::roll && action.keys[0].key == action.keys[1].key)
            action.keys.pop_back();
        stream.push_back(std::move(action));
    }
    return stream;
}

// ---------------------------------------------------------------- the explorer

class StreamExplorer {
public:
    static constexpr qint64 sampleMs = 50;

    StreamExplorer(FakePlatform& fake, GameOnStream& game)
        : fake_(fake)
        , game_(game)
    {
        previousSink_ = Log::setSink([this](const QString& line) {
            onLog(line);
            if (previousSink_)
                previousSink_(line);
        });
        fake.transcript.setObserver([this](const QString& line) { onLine(line); });
        fake.scheduler.stepObserver = [this] { observe(); };
    }
    ~StreamExplorer()
    {
        fake_.scheduler.stepObserver = {};
        fake_.transcript.setObserver({});
        Log::setSink(previousSink_);
    }

    // Everything heard, shown and done is printed as it comes, with its moment.
    void tell() { telling_ = true; }

    // Runs the stream; returns what went wrong, with the actions up to there.
    QStringList run(const std::vector<Action>& stream)
    {
        game_.open();
        instructionsOwed_ = true;
        observe();
        for (const Action& action : stream) {
            done_ << describe(action);
            if (telling_)
                std::cout << "action " << describe(action).toStdString() << "\n";
            wait(action.afterMs);
            if (left_ || !faults_.isEmpty())
                break;
            if (game_.isCovered()) {
                // The list is up: the learner leaves it, back to the game.
                done_ << QStringLiteral("leave the list");
                game_.leaveTheList();
                observe();
                continue;
            }
            act(action);
            if (left_ || !faults_.isEmpty())
                break;
        }
        if (!left_ && faults_.isEmpty())
            wait(15'000);
        if (faults_.isEmpty())
            return {};
        return faults_ + QStringList {QStringLiteral("after: ") + done_.join(QStringLiteral(" | "))};
    }

private:
    void act(const Action& action)
    {
        switch (action.kind) {
        case Action::Kind::tap:
            tap(action.keys[0]);
            return;
        case Action::Kind::hold:
        case Action::Kind::x11Hold:
            hold(action.keys[0], action.holdMs, action.kind == Action::Kind::x11Hold);
            return;
        case Action::Kind::roll: {
            down(action.keys[0]);
            wait(40);
            if (action.keys.size() > 1)
                down(action.keys[1]);
            wait(40);
            up(action.keys[0]);
            wait(40);
            if (action.keys.size() > 1)
                up(action.keys[1]);
            return;
        }
        case Action::Kind::burst:
            for (const StreamKey& key : action.keys) {
                tap(key);
                wait(30);
            }
            return;
        case Action::Kind::answer:
        case Action::Kind::wrongAnswer: {
            const std::vector<StreamKey> keys
                = action.kind == Action::Kind::answer ? game_.rightAnswer() : GameOnStream::wrongAnswer();
            for (const StreamKey& key : keys) {
                tap(key);
                wait(120);
            }
            return;
        }
        case Action::Kind::doubleTap: {
            // Within the window of a double press of the same key, a third and fourth press make
            // none: only a pair after a pause is a double press.
            const quint64 key = action.keys[0].key;
            const bool keys = hasTheKeys() && (!lastRelease_.contains(key) || nowMs() - lastRelease_[key] > 1500);
            tap(action.keys[0]);
            wait(300);
            const bool stillKeys = keys && hasTheKeys() && !left_;
            tap(action.keys[0]);
            if (!stillKeys || left_)
                return;
            if (key == LogicalKeys::function(4))
                expect(left_, QStringLiteral("F4 twice does not leave the game"));
            else if (!game_.isCovered())
                expect(game_.controller().viewState().instructionPhase && game_.controller().scoreModel().score == 0,
                    QStringLiteral("F9 twice does not restart the game"));
            return;
        }
        case Action::Kind::leaveList:
            return;
        }
    }

    bool hasTheKeys() { return game_.hasKeys() && !game_.isCovered() && !left_; }

    void tap(const StreamKey& key)
    {
        down(key);
        wait(60);
        up(key);
    }
    void hold(const StreamKey& key, qint64 ms, bool asX11)
    {
        down(key);
        wait(500);
        for (qint64 held = 500; held < ms && !left_; held += 33) {
            // X11 repeats a held key as a release and a press, both marked as repeats: the release
            // comes to the screen as one, the press as a repeat.
            if (asX11)
                release(key);
            send(KeyEvent::Type::Repeat, key);
            wait(33);
        }
        up(key);
    }
    void down(const StreamKey& key)
    {
        pressedWithKeys_[key.key] = hasTheKeys();
        judgingsOfPress_[key.key] = 0;
        send(KeyEvent::Type::Down, key);
        if (key.key == LogicalKeys::shiftLeft)
            shift_ = true;
        if (key.key == LogicalKeys::controlLeft)
            control_ = true;
    }
    void up(const StreamKey& key)
    {
        release(key);
        if (key.key == LogicalKeys::shiftLeft)
            shift_ = false;
        if (key.key == LogicalKeys::controlLeft)
            control_ = false;
    }
    // A release as the game gets it; the commands of the press it ends are checked once, at the
    // first release after the press (a held key's first repeat on X11).
    void release(const StreamKey& key)
    {
        const bool withKeys = std::exchange(pressedWithKeys_[key.key], false) && hasTheKeys();
        const GameViewState before = game_.controller().viewState();
        const bool modified = shift_ || control_;
        if (withKeys)
            lastRelease_[key.key] = nowMs();
        // F3's step may begin within the release itself.
        if (withKeys && !modified && key.key == LogicalKeys::function(3) && !before.instructionPhase) {
            stepAskedAt_ = nowMs();
            stepAsked_ = before.stepIndex;
        }
        releasing_ = key.key;
        send(KeyEvent::Type::Up, key);
        releasing_.reset();
        if (withKeys && !left_)
            checkCommand(key, before, modified);
    }
    // A modifier's own press comes without its flag, its release with it (as X11 reports them).
    void send(KeyEvent::Type type, const StreamKey& key)
    {
        const KeyEvent event {type, key.key, 0, key.label, shift_, control_};
        Platform::current().keyboard->dispatch(event);
        if (type == KeyEvent::Type::Down && !left_)
            game_.controller().answerField().applyKeyDown(event);
        observe();
    }

    void checkCommand(const StreamKey& key, const GameViewState& before, bool modified)
    {
        GameController& game = game_.controller();
        if (key.key == LogicalKeys::enter && before.instructionPhase && !game.stepList().isEmpty())
            expect(!game.viewState().instructionPhase, QStringLiteral("Enter at the instructions does not start the game"));
        if (modified)
            return;
        if (key.key == LogicalKeys::function(5))
            expect(game.viewState().instructionPhase && game.viewState().instructionIndex == 0
                    && (before.instructionPhase || game.scoreModel().score == 0),
                QStringLiteral("F5 does not go back to the first instruction"));
        if (key.key == LogicalKeys::function(10))
            expect(game_.isCovered(), QStringLiteral("F10 does not open the games list"));
    }

    void wait(qint64 ms)
    {
        for (qint64 spent = 0; spent < ms && !left_; spent += sampleMs) {
            const qint64 step = std::min(sampleMs, ms - spent);
            fake_.scheduler.advance(step);
            observe();
            noteSilence(step);
        }
    }

    void noteSilence(qint64 ms)
    {
        if (left_)
            return;
        const bool silent = heard().isEmpty() && fake_.dialogs.feedbackPicture().isEmpty() && !game_.isCovered();
        silentMs_ = silent ? silentMs_ + ms : 0;
        if (!silent)
            return;
        const std::optional<qint64> bound = game_.silenceBoundMs(instructionsOwed_);
        if (bound && silentMs_ > *bound && !toldSilence_) {
            toldSilence_ = true;
            fault(QStringLiteral("silent for %1 ms on %2 (%3)")
                      .arg(silentMs_)
                      .arg(game_.controller().viewState().instructionPhase ? "the instructions" : "a step")
                      .arg(instructionsOwed_ ? "owed" : "nothing owed"));
        }
    }

    // What the learner hears now, the clock aside.
    QStringList heard()
    {
        QStringList now;
        for (const QString& source : fake_.audio.playingSources())
            if (!GameOnStream::isBackground(source))
                now << source;
        if (fake_.speech.isSpeaking())
            now << QStringLiteral("say ") + fake_.speech.lastText();
        return now;
    }

    void observe()
    {
        if (left_)
            return;
        const bool owedBefore = instructionsOwed_;
        const QStringList now = heard();
        if (now.size() > 1)
            fault(QStringLiteral("two sounds at once: ") + now.join(QStringLiteral(" with ")));
        const GameViewState& state = game_.controller().viewState();
        if (game_.isCovered()) {
            wasCovered_ = true;
            // The step asked for again: the return starts it again anyway.
            stepAskedAt_.reset();
            if (!now.isEmpty() || fake_.audio.playingPlayers() > 0)
                fault(QStringLiteral("heard behind the games list: ") + now.join(QStringLiteral(", ")));
        } else if (std::exchange(wasCovered_, false)) {
            instructionsOwed_ = true;
        }
        if (state.instructionPhase != wasInInstructions_) {
            wasInInstructions_ = state.instructionPhase;
            // Back to the instructions, or on to the steps: F3's step is no longer where the learner is.
            stepAskedAt_.reset();
            if (state.instructionPhase)
                instructionsOwed_ = true;
        }
        // What the instruction phase owes: one of its sounds that stopped before its end; the
        // prompt heard to its end settles it.
        for (const QString& was : heardBefore_) {
            if (now.contains(was))
                continue;
            const bool ended = was.startsWith(QLatin1String("say "))
                ? fake_.speech.spokenToTheEnd.mid(spokenSeen_).contains(was.mid(4))
                : fake_.audio.playedToTheEnd.mid(playedSeen_).contains(was);
            if (state.instructionPhase && !ended)
                instructionsOwed_ = true;
            if (state.instructionPhase && ended && GameOnStream::isPrompt(was))
                instructionsOwed_ = false;
        }
        // The bound counts from the moment something is owed, not from a wait on the learner before.
        if (instructionsOwed_ && !owedBefore)
            silentMs_ = 0;
        heardBefore_ = now;
        spokenSeen_ = fake_.speech.spokenToTheEnd.size();
        playedSeen_ = fake_.audio.playedToTheEnd.size();
        if (stepAskedAt_ && nowMs() - *stepAskedAt_ > 8000) {
            if (state.stepIndex == stepAsked_)
                fault(QStringLiteral("F3 is not carried out: the step is not heard again"));
            stepAskedAt_.reset();
        }
    }

    void onLine(const QString& line)
    {
        if (telling_)
            std::cout << nowMs() - startMs_ << " " << line.toStdString() << "\n";
        if (line.startsWith(QLatin1String("replace ")) || line.startsWith(QLatin1String("popUntil ")))
            left_ = true;
        if (line.startsWith(QLatin1String("push ")) || line.startsWith(QLatin1String("replace "))
            || line.startsWith(QLatin1String("popUntil ")))
            done_ << line;
        if (stepAskedAt_ && !left_ && game_.isStepInstruction(line))
            stepAskedAt_.reset();
    }
    void onLog(const QString& line)
    {
        if (line != QLatin1String("success") && line != QLatin1String("failure"))
            return;
        if (releasing_ != LogicalKeys::enter)
            fault(QStringLiteral("judged without an Enter"));
        else if (++judgingsOfPress_[LogicalKeys::enter] > 1)
            fault(QStringLiteral("one Enter judged twice"));
    }

    void expect(bool holds, const QString& what)
    {
        if (!holds)
            fault(what);
    }
    void fault(const QString& what)
    {
        if (faults_.size() < 3)
            faults_ << QStringLiteral("%1 at %2 ms").arg(what).arg(nowMs() - startMs_);
    }
    qint64 nowMs() const { return fake_.scheduler.nowMs(); }

    FakePlatform& fake_;
    GameOnStream& game_;
    Log::Sink previousSink_;
    const qint64 startMs_ = fake_.scheduler.nowMs();
    QStringList faults_;
    QStringList done_;
    std::map<quint64, bool> pressedWithKeys_;
    std::map<quint64, int> judgingsOfPress_;
    QHash<quint64, qint64> lastRelease_;
    bool shift_ = false;
    bool control_ = false;
    bool left_ = false;
    bool wasCovered_ = false;
    bool wasInInstructions_ = true;
    bool instructionsOwed_ = true;
    bool toldSilence_ = false;
    bool telling_ = false;
    qint64 silentMs_ = 0;
    QStringList heardBefore_;
    qsizetype spokenSeen_ = 0;
    qsizetype playedSeen_ = 0;
    std::optional<quint64> releasing_;
    std::optional<qint64> stepAskedAt_;
    int stepAsked_ = -1;
};

// ---------------------------------------------------------------- the streams

enum class Voice { spoken, recorded };

struct StreamCase {
    const char* name;
    GameType type;
    Voice voice;
};
void PrintTo(const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

// Streams that failed once, by game, voice and seed, with what they found.
struct KeptStream {
    const char* found;
    GameType type;
    Voice voice;
    quint32 seed;
};
const std::vector<KeptStream>& keptStreams()
{
    static const std::vector<KeptStream> kept {
        {"F10 held after a wait at START and the list left at once: the wait counted as silence owed",
            GameType::character_input, Voice::spoken, 721},
    };
    return kept;
}

class GameKeyStreams : public GameTest, public ::testing::WithParamInterface<StreamCase> {
protected:
    // Plain suite: streams enough to meet every key in every state many times; under the
    // sanitizers the same streams, fewer of them.
    static constexpr int streams = sanitizedBuild ? 80 : 800;
    static constexpr int actionsPerStream = 40;

    GameKeyStreams()
    {
        fake().audio.playDurationMs = GameOnStream::soundMs;
        Constants::navigationState = NavigationState::before_f10_f11;
        // Spoken, the prompt is spoken too, as in a course without its recording.
        if (GetParam().voice == Voice::recorded) {
            usePressEnterPrompt();
            const QString support = Platform::current().folders->applicationSupport();
            writeFile(support + Audios::gameInstructionAudiosPath(), QStringLiteral("rule.mp3"));
            writeFile(support + Audios::gameStepAudiosPath(), QStringLiteral("step.mp3"));
        }
    }

    QStringList explore(quint32 seed, bool tell = false)
    {
        controller.reset();
        fake().transcript.clear();
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().dialogs.closeFeedbackPicture();
        Constants::navigationState = NavigationState::before_f10_f11;
        log.clear();
        // A game of its own for each stream: no engine of an earlier stream shares its rows.
        gameId = QStringLiteral("gs%1").arg(seed);
        const bool recorded = GetParam().voice == Voice::recorded;
        addGame({QStringLiteral("Catch the letters"), QStringLiteral("Mind the clock")},
            {{QStringLiteral("k"), QStringLiteral("l")}, {QStringLiteral("kl")}},
            recorded ? QStringLiteral("rule.mp3") : QStringLiteral("null"),
            recorded ? QStringLiteral("step.mp3") : QStringLiteral("null"));
        GameOnStream game(fake(), controller, GetParam().type, [this] { start(GetParam().type); });
        StreamExplorer explorer(fake(), game);
        if (tell)
            explorer.tell();
        const QStringList faults = explorer.run(drawStream(seed, actionsPerStream));
        controller.reset();
        return faults;
    }
};

TEST_P(GameKeyStreams, everyKeyAtAnyMomentIsJudgedOnceCarriedOutOrChangesNothing)
{
    const StreamCase& c = GetParam();
    // KORUMBELA_GAME_STREAM=<seed>: that stream alone, told as it runs (where its game and voice are).
    if (const QByteArray told = qgetenv("KORUMBELA_GAME_STREAM"); !told.isEmpty()) {
        const quint32 seed = told.toUInt();
        if (seed / 100'000 != quint32(c.type) || seed / 10'000 % 10 != quint32(c.voice))
            GTEST_SKIP();
        const QStringList faults = explore(seed, true);
        EXPECT_EQ(faults, QStringList()) << faults.join(u'\n').toStdString();
        return;
    }
    int failed = 0;
    const auto tryStream = [&](quint32 seed, const QString& kept) {
        const QStringList faults = explore(seed);
        if (faults.isEmpty())
            return;
        ++failed;
        ADD_FAILURE() << c.name << " stream " << seed << (kept.isEmpty() ? "" : " (kept: ") << kept.toStdString()
                      << (kept.isEmpty() ? "" : ")") << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    };
    for (const KeptStream& kept : keptStreams())
        if (kept.type == c.type && kept.voice == c.voice)
            tryStream(kept.seed, QString::fromUtf8(kept.found));
    // The seeds of a game and voice are their own, the same in every run.
    const quint32 first = quint32(c.type) * 100'000 + quint32(c.voice) * 10'000;
    for (quint32 seed = first; seed < first + streams && failed < 5; ++seed)
        tryStream(seed, {});
}

INSTANTIATE_TEST_SUITE_P(Games, GameKeyStreams,
    ::testing::Values(StreamCase {"CharacterInput_Spoken", GameType::character_input, Voice::spoken},
        StreamCase {"CharacterInput_Recorded", GameType::character_input, Voice::recorded},
        StreamCase {"CharacterFalling_Spoken", GameType::character_falling, Voice::spoken},
        StreamCase {"CharacterFalling_Recorded", GameType::character_falling, Voice::recorded},
        StreamCase {"WordInput_Spoken", GameType::word_input, Voice::spoken},
        StreamCase {"WordInput_Recorded", GameType::word_input, Voice::recorded},
        StreamCase {"WordPuzzle_Spoken", GameType::word_puzzle, Voice::spoken},
        StreamCase {"WordPuzzle_Recorded", GameType::word_puzzle, Voice::recorded}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

} // namespace
