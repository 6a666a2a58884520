// The four games under seeded streams of keys: every class of key (the lone modifiers, Caps Lock,
// F1 to F12, Escape, Backspace, the arrows, Enter, letters, a right and a wrong answer) at random
// moments, tapped, held with auto-repeat, rolled over one another and in bursts, with the games
// list opened and left and an alert of another part raised over the game. After every key event
// and at every step of the fake clock, what a learner relies on:
//  - at most one sound of the game at a time (its clock aside), and none behind the list;
//  - never silent longer than the game's own bound: in the instruction phase a second or two
//    while something is owed (the instructions, the prompt), in a step its time and the picture;
//  - a key is judged at most once, and only Enter judges;
//  - a command is carried out: Enter starts the steps, F5 goes back to the first instruction,
//    F10 opens the games list, F4 and F9 twice leave and restart, F3 has the step heard again;
//  - under the alert: no key pressed while it has the keys reaches the game (not the one that closes
//    it either), the alert's text is heard first and nothing of the game while it is open, and
//    once it closes the game says where the learner is (its instructions, or the step again).
// A stream that ever failed is kept by its seed in keptStreams() and runs first.

#include "game_fixture.h"

#include "core/platform/dialogs.h"
#include "core/platform/log.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"
#include "support/other_part_alert.h"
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
    // alert: an alert of another part, open holdMs before the learner's first key (keys[0]: F4 is
    // pressed twice); keys[1] (Enter or Escape) closes it unless that key did.
    enum class Kind { tap, hold, x11Hold, roll, burst, answer, wrongAnswer, doubleTap, leaveList, alert };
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
    static const char* kinds[] {"tap", "hold", "x11-hold", "roll", "burst", "answer", "wrong", "double", "leave-list", "alert"};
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
        const int kind = pick(21);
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
        } else if (kind < 20) {
            action.kind = Action::Kind::doubleTap;
            action.keys = {{LogicalKeys::function(pick(3) ? 9 : 4), {}}};
        } else {
            action.kind = Action::Kind::alert;
            action.holdMs = pick(3) == 0 ? between(50, 700) : between(800, 5000);
            const int first = pick(10);
            action.keys = {first < 4 ? StreamKey {LogicalKeys::enter, {}}
                    : first < 6      ? StreamKey {LogicalKeys::escape, {}}
                    : first < 7      ? StreamKey {LogicalKeys::function(4), {}}
                                     : anyKey(),
                pick(2) ? StreamKey {LogicalKeys::enter, {}} : StreamKey {LogicalKeys::escape, {}}};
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
        , route_(*Platform::current().keyboard, fake.navigator)
        , alert_(fake)
    {
        previousSink_ = Log::setSink([this](const QString& line) {
            onLog(line);
            if (previousSink_)
                previousSink_(line);
        });
        fake.transcript.setObserver([this](const QString& line) { onLine(line); });
        fake.scheduler.stepObserver = [this] { observe(); };
        // A handler of the screens' window, where the game's is: no key pressed over the alert
        // reaches it.
        Platform::current().keyboard->addHandler(&screensWindow_, [this](const KeyEvent& event) {
            if (const std::optional<QString> wrong = alert_.reachedTheScreen(event))
                fault(*wrong);
            return false;
        });
    }
    ~StreamExplorer()
    {
        Platform::current().keyboard->removeHandler(&screensWindow_);
        alert_.end();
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
        case Action::Kind::alert:
            alert(action);
            return;
        }
    }

    // An alert of another part over the game, answered by the learner's keys.
    void alert(const Action& action)
    {
        alertOverTheGame_ = !game_.isCovered();
        judgementAtAlert_ = InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning();
        alert_.open();
        observe();
        wait(action.holdMs);
        const StreamKey& first = action.keys[0];
        const bool closes = first.key == LogicalKeys::enter || first.key == LogicalKeys::escape;
        if (first.key == LogicalKeys::function(4)) {
            // A double F4 over it leaves nothing beneath.
            tap(first);
            wait(300);
        }
        tap(first);
        if (alert_.isOpen() && !closes) {
            wait(400);
            tap(action.keys[1]);
        }
        if (alert_.isOpen())
            fault(QStringLiteral("the alert does not close on ") + nameOf(closes ? first : action.keys[1]));
    }

    // As after the games list, the learner hears where they are: the instructions, or in a step
    // (noted as the alert closes, before the game answers it) the step.
    bool owedWhereTheLearnerIs() { return alertOverTheGame_ && !left_ && !game_.isCovered(); }
    void alertClosed()
    {
        silentMs_ = 0;
        if (owedWhereTheLearnerIs() && game_.controller().viewState().instructionPhase)
            instructionsOwed_ = true;
    }

    bool hasTheKeys() { return game_.hasKeys() && !game_.isCovered() && !left_ && !alert_.hasTheKeys(); }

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
        if (withKeys) {
            lastRelease_[key.key] = nowMs();
            lastKeyMs_ = nowMs();
        }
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
        if (type == KeyEvent::Type::Down)
            alert_.keyDown(key.key);
        Platform::current().keyboard->dispatch(event);
        // The field is the game's, in the screens' window.
        if (type == KeyEvent::Type::Down && !left_ && !alert_.wentDownOverTheAlert(key.key))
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
        const bool silent = heard().isEmpty() && fake_.dialogs.feedbackPicture().isEmpty() && !game_.isCovered()
            && !alert_.isOpen();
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
        if (fake_.speech.isSpeaking() && !alert_.isAlertSpeaking())
            now << QStringLiteral("say ") + fake_.speech.lastText();
        return now;
    }

    void observe()
    {
        if (left_)
            return;
        if (alert_.takeClosed())
            alertClosed();
        const bool owedBefore = instructionsOwed_;
        const QStringList now = heard();
        if (const std::optional<QString> wrong = alert_.check(now))
            fault(*wrong);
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
        // A key after it puts the step off until the key has had its effect.
        if (stepAskedAt_ && nowMs() - std::max(*stepAskedAt_, lastKeyMs_) > 8000) {
            if (state.stepIndex == stepAsked_)
                fault(QStringLiteral("F3 is not carried out: the step is not heard again"));
            stepAskedAt_.reset();
        }
        // Back from the alert in a step: the step (or the next, or the instructions) is heard.
        if (stepOwedAt_ && (state.instructionPhase || game_.isCovered()))
            stepOwedAt_.reset();
        if (stepOwedAt_ && nowMs() - *stepOwedAt_ > game_.silenceBoundMs(false).value_or(0)) {
            fault(QStringLiteral("back from the alert, the step is not heard"));
            stepOwedAt_.reset();
        }
    }

    void onLine(const QString& line)
    {
        if (telling_)
            std::cout << nowMs() - startMs_ << " " << line.toStdString() << "\n";
        if (line.startsWith(QLatin1String("replace ")) || line.startsWith(QLatin1String("popUntil "))) {
            // Only a judgement under way as the alert opened may take the learner on beneath it.
            if (!left_ && alert_.hasTheKeys() && !judgementAtAlert_)
                fault(QStringLiteral("the game beneath the alert left: ") + line);
            left_ = true;
        }
        if (line.startsWith(QLatin1String("push ")) || line.startsWith(QLatin1String("replace "))
            || line.startsWith(QLatin1String("popUntil ")))
            done_ << line;
        if (stepAskedAt_ && !left_ && game_.isStepInstruction(line))
            stepAskedAt_.reset();
        if (line == QStringLiteral("close dialog ") + Dialogs::alertDialogName && owedWhereTheLearnerIs()
            && !game_.controller().viewState().instructionPhase)
            stepOwedAt_ = nowMs();
        if (stepOwedAt_ && !left_ && game_.isStepInstruction(line))
            stepOwedAt_.reset();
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
    KeysFollowTheNavigator route_;
    AlertWatch alert_;
    QObject screensWindow_;
    bool alertOverTheGame_ = false;
    bool judgementAtAlert_ = false;
    // The learner came back from the alert in a step, then.
    std::optional<qint64> stepOwedAt_;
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
    // The last key released while the game had the keys.
    qint64 lastKeyMs_ = 0;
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

// Streams that failed once, by game, voice and seeds, with what they found.
struct KeptStream {
    const char* found;
    GameType type;
    Voice voice;
    std::vector<quint32> seeds;
};
const std::vector<KeptStream>& keptStreams()
{
    static const char* const listLeftUnderTheAlert
        = "an alert of another part in the second after the games list was left: the game went on beneath it";
    static const std::vector<KeptStream> kept {
        {"F10 held after a wait at START and the list left at once: the wait counted as silence owed",
            GameType::character_input, Voice::spoken, {721}},
        {listLeftUnderTheAlert, GameType::character_input, Voice::spoken,
            {57, 89, 138, 285, 435, 527, 543, 759}},
        {listLeftUnderTheAlert, GameType::character_input, Voice::recorded,
            {10010, 10026, 10146, 10208, 10271, 10277, 10419, 10424, 10452, 10465, 10516, 10544, 10572, 10765}},
        {listLeftUnderTheAlert, GameType::character_falling, Voice::spoken,
            {100015, 100064, 100089, 100109, 100120, 100188, 100203, 100227, 100242, 100247, 100263, 100330,
                100355, 100454, 100504, 100638, 100650, 100686, 100691, 100696, 100703, 100725}},
        {listLeftUnderTheAlert, GameType::character_falling, Voice::recorded,
            {110037, 110071, 110269, 110353, 110431, 110441, 110459, 110644, 110689, 110717}},
        {listLeftUnderTheAlert, GameType::word_input, Voice::spoken,
            {200081, 200193, 200201, 200283, 200302, 200448, 200470, 200581, 200607, 200744, 200774}},
        {listLeftUnderTheAlert, GameType::word_input, Voice::recorded,
            {210000, 210001, 210112, 210160, 210203, 210315, 210391, 210468, 210540, 210595, 210617, 210625}},
        {listLeftUnderTheAlert, GameType::word_puzzle, Voice::spoken,
            {300002, 300003, 300062, 300090, 300118, 300223, 300230, 300249, 300259, 300260, 300330, 300560,
                300709, 300733, 300760}},
        {listLeftUnderTheAlert, GameType::word_puzzle, Voice::recorded,
            {310184, 310222, 310233, 310236, 310242, 310448, 310485, 310507, 310540, 310640, 310672}},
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
        QStringList faults;
        {
            // It watches the game until the game goes: the game's going is none of the stream's.
            StreamExplorer explorer(fake(), game);
            if (tell)
                explorer.tell();
            faults = explorer.run(drawStream(seed, actionsPerStream));
        }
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
            for (const quint32 seed : kept.seeds)
                tryStream(seed, QString::fromUtf8(kept.found));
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
