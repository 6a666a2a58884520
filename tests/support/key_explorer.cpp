#include "support/key_explorer.h"

#include "core/platform/platform.h"
#include "core/platform/qt_key_adapter.h"
#include "core/util/input_flags.h"
#include "core/util/shortcut_key_implementation.h"
#include "support/other_part_alert.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <sstream>

namespace key_explorer {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underSanitizers = true;
#else
constexpr bool underSanitizers = false;
#endif
#else
constexpr bool underSanitizers = false;
#endif

// The clock moves in steps this long between the checks.
constexpr qint64 checkEveryMs = 50;
// A judgement and its dialog may keep the keys this long while nothing plays.
constexpr qint64 longestSilentBlockMs = 3500;
// An answer key's judging begins within this (its evaluation delay, a rolled key before it).
constexpr qint64 judgedWithinMs = 2600;
// A judgement under way when the window went may finish before the screen falls quiet.
constexpr qint64 quietAfterAwayMs = 8000;
constexpr qint64 doublePressWindowMs = 1499;

struct KeyName {
    Key key;
    const char* name;
};
constexpr std::array<KeyName, 32> keyNames {{
    {Key::control, "control"}, {Key::shift, "shift"}, {Key::altLeft, "altLeft"}, {Key::altRight, "altRight"},
    {Key::super, "super"}, {Key::capsLock, "capsLock"}, {Key::numLock, "numLock"}, {Key::insert, "insert"},
    {Key::menu, "menu"}, {Key::f1, "f1"}, {Key::f2, "f2"}, {Key::f3, "f3"}, {Key::f4, "f4"}, {Key::f5, "f5"},
    {Key::f6, "f6"}, {Key::f7, "f7"}, {Key::f8, "f8"}, {Key::f9, "f9"}, {Key::f10, "f10"}, {Key::f11, "f11"},
    {Key::f12, "f12"}, {Key::escape, "escape"}, {Key::backspace, "backspace"}, {Key::left, "left"},
    {Key::right, "right"}, {Key::up, "up"}, {Key::down, "down"}, {Key::tab, "tab"}, {Key::space, "space"},
    {Key::enter, "enter"}, {Key::rightAnswer, "rightAnswer"}, {Key::wrongAnswer, "wrongAnswer"},
}};

const char* nameOf(Key key)
{
    for (const KeyName& k : keyNames)
        if (k.key == key)
            return k.name;
    return "?";
}

const char* nameOf(Event::Kind kind)
{
    switch (kind) {
    case Event::Kind::press: return "press";
    case Event::Kind::hold: return "hold";
    case Event::Kind::roll: return "roll";
    case Event::Kind::burst: return "burst";
    case Event::Kind::doublePress: return "doublePress";
    case Event::Kind::wait: return "wait";
    case Event::Kind::away: return "away";
    case Event::Kind::dialog: return "dialog";
    }
    return "?";
}

// A key as the platform names it: Qt's key, its text, the X11 keycode where it tells sides apart.
struct QtKey {
    int key = 0;
    QString text {};
    quint32 x11 = 0;
};

QtKey qtKeyOf(quint64 logical, const QString& label, bool shift)
{
    switch (logical) {
    case LogicalKeys::controlLeft: return {Qt::Key_Control, {}, 37};
    case LogicalKeys::controlRight: return {Qt::Key_Control, {}, 105};
    case LogicalKeys::shiftLeft: return {Qt::Key_Shift, {}, 50};
    case LogicalKeys::shiftRight: return {Qt::Key_Shift, {}, 62};
    case LogicalKeys::altLeft: return {Qt::Key_Alt, {}, 64};
    case LogicalKeys::altRight: return {Qt::Key_AltGr, {}, 108};
    case LogicalKeys::metaLeft:
    case LogicalKeys::metaRight: return {Qt::Key_Super_L, {}, 133};
    case LogicalKeys::capsLock: return {Qt::Key_CapsLock, {}, 66};
    case LogicalKeys::enter: return {Qt::Key_Return, QStringLiteral("\r"), 36};
    case LogicalKeys::backspace: return {Qt::Key_Backspace, QStringLiteral("\b"), 22};
    case LogicalKeys::tab: return {Qt::Key_Tab, QStringLiteral("\t"), 23};
    case LogicalKeys::escape: return {Qt::Key_Escape, QString(QChar(0x1b)), 9};
    case LogicalKeys::deleteKey: return {Qt::Key_Delete, {}, 119};
    case LogicalKeys::arrowLeft: return {Qt::Key_Left, {}, 113};
    case LogicalKeys::arrowRight: return {Qt::Key_Right, {}, 114};
    case LogicalKeys::arrowUp: return {Qt::Key_Up, {}, 111};
    case LogicalKeys::arrowDown: return {Qt::Key_Down, {}, 116};
    case LogicalKeys::home: return {Qt::Key_Home, {}, 110};
    case LogicalKeys::end: return {Qt::Key_End, {}, 115};
    case LogicalKeys::pageUp: return {Qt::Key_PageUp, {}, 112};
    case LogicalKeys::pageDown: return {Qt::Key_PageDown, {}, 117};
    case LogicalKeys::space: return {Qt::Key_Space, QStringLiteral(" "), 65};
    default: break;
    }
    if (logical >= LogicalKeys::f1 && logical < LogicalKeys::f1 + 12)
        return {int(Qt::Key_F1 + (logical - LogicalKeys::f1)), {}, 0};
    if (logical >= 'a' && logical <= 'z') {
        const QChar c {char16_t(logical)};
        return {int(Qt::Key_A + (logical - 'a')), label.isEmpty() ? QString(shift ? c.toUpper() : c) : label, 0};
    }
    if (logical == 34)
        return {Qt::Key_Apostrophe, QStringLiteral("'"), 0};
    if (logical > 0x20 && logical < 0x7f)
        return {int(logical), label.isEmpty() ? QString(QChar(char16_t(logical))) : label, 0};
    return {int(logical), label, 0};
}

// The platform keys without a logical id of their own.
QtKey qtKeyOf(Key key)
{
    switch (key) {
    case Key::numLock: return {Qt::Key_NumLock, {}, 77};
    case Key::insert: return {Qt::Key_Insert, {}, 118};
    case Key::menu: return {Qt::Key_Menu, {}, 135};
    default: return {};
    }
}

std::optional<quint64> logicalOf(Key key)
{
    switch (key) {
    case Key::control: return LogicalKeys::controlLeft;
    case Key::shift: return LogicalKeys::shiftLeft;
    case Key::altLeft: return LogicalKeys::altLeft;
    case Key::altRight: return LogicalKeys::altRight;
    case Key::super: return LogicalKeys::metaLeft;
    case Key::capsLock: return LogicalKeys::capsLock;
    case Key::escape: return LogicalKeys::escape;
    case Key::backspace: return LogicalKeys::backspace;
    case Key::left: return LogicalKeys::arrowLeft;
    case Key::right: return LogicalKeys::arrowRight;
    case Key::up: return LogicalKeys::arrowUp;
    case Key::down: return LogicalKeys::arrowDown;
    case Key::tab: return LogicalKeys::tab;
    case Key::space: return LogicalKeys::space;
    case Key::enter: return LogicalKeys::enter;
    default: break;
    }
    if (key >= Key::f1 && key <= Key::f12)
        return LogicalKeys::function(int(key) - int(Key::f1) + 1);
    return std::nullopt;
}

// One stroke to send: its Qt key and the logical id the screens see.
struct Sent {
    QtKey qt;
    quint64 logical = 0;
    bool shift = false;
    bool control = false;
};

// One run of one stream.
class Run {
public:
    Run(FakePlatform& fake, ExploredScreen& adapter, std::mt19937_64& coverRng)
        : fake_(fake)
        , adapter_(adapter)
        , rng_(coverRng)
        , filter_(*Platform::current().keyboard)
        , route_(*Platform::current().keyboard, fake.navigator)
        , alert_(fake)
        , screen_(adapter.open())
        , startMs_(fake.scheduler.nowMs())
    {
        lastSoundOrKeyMs_ = lastKeyMs_ = fake.scheduler.nowMs();
        screen_->othersSpeech = OtherPartAlert::text;
        // Where a field of the screen takes a key going down, as ScreenOnTest::press does: a handler
        // of the screens' window, which no key pressed over the alert may reach.
        Platform::current().keyboard->addHandler(&hands_, [this](const KeyEvent& event) {
            if (const std::optional<QString> wrong = alert_.reachedTheScreen(event))
                fail(*wrong);
            if (event.isDown())
                screen_->keyWentDown(event);
            return false;
        });
    }
    ~Run()
    {
        Platform::current().keyboard->removeHandler(&hands_);
        fake_.windowFocus.setActive(true);
        alert_.end();
        screen_.reset();
        adapter_.close();
    }

    std::optional<Failure> play(const Stream& stream)
    {
        for (size_t i = 0; i < stream.size(); ++i) {
            if (left())
                return std::nullopt;
            perform(stream[i]);
            if (!failure_)
                wait(stream[i].afterMs);
            if (failure_) {
                failure_->atEvent = int(i);
                return failure_;
            }
        }
        settle();
        return failure_;
    }

private:
    qint64 now() const { return fake_.scheduler.nowMs(); }
    bool left() const { return adapter_.hasLeft(*screen_); }
    // Another window or the alert has the keys.
    bool keysElsewhere() const { return !active_ || alert_.hasTheKeys(); }

    void fail(const QString& what)
    {
        if (failure_)
            return;
        // What the learner heard, saw and met last, to read the failure by.
        const QStringList lines = fake_.transcript.lines();
        failure_ = Failure {QStringLiteral("%1 (at %2 ms); last heard:\n  %3")
                                .arg(what)
                                .arg(now() - startMs_)
                                .arg(lines.mid(std::max<qsizetype>(0, lines.size() - 14)).join(QStringLiteral("\n  ")))
                                .toStdString()};
    }

    // ---------------------------------------------------------------- keys

    std::vector<Sent> strokesOf(Key key) const
    {
        std::vector<Sent> sent;
        if (key == Key::rightAnswer || key == Key::wrongAnswer) {
            for (const Stroke& s : key == Key::rightAnswer ? screen_->rightAnswer() : screen_->wrongAnswer())
                sent.push_back({qtKeyOf(s.key, s.label, s.shift), s.key, s.shift, s.control});
            return sent;
        }
        if (const std::optional<quint64> logical = logicalOf(key))
            sent.push_back({qtKeyOf(*logical, {}, false), *logical});
        else
            sent.push_back({qtKeyOf(key), 0});
        return sent;
    }

    void deliver(QEvent::Type type, const Sent& key, bool autoRepeat = false)
    {
        Qt::KeyboardModifiers modifiers;
        if (key.shift)
            modifiers |= Qt::ShiftModifier;
        if (key.control)
            modifiers |= Qt::ControlModifier;
        QKeyEvent event(type, key.qt.key, modifiers, key.qt.x11, 0, 0, key.qt.text, autoRepeat);
        event.setTimestamp(ulong(now() - startMs_ + 1000));
        filter_.eventFilter(&target_, &event);
        afterEachKey();
    }

    void down(const Sent& key)
    {
        // A key that went down under a cover or before the keys came back is no key of the screen.
        if (screen_->hasKeys() && !screen_->isCovered() && !keysElsewhere())
            downOnScreen_.insert(key.logical);
        else
            downOnScreen_.erase(key.logical);
        alert_.keyDown(key.logical);
        deliver(QEvent::KeyPress, key);
    }

    // The release of a key: an answer's last key, down and released while the screen takes its
    // keys and answers, is owed a judgement; a command is owed its effect.
    void up(const Sent& key, std::optional<Key> command, bool answersTheStep)
    {
        const bool wentDownHere = downOnScreen_.erase(key.logical) > 0;
        const bool mine = screen_->hasKeys() && !screen_->isCovered() && !keysElsewhere();
        const bool free = mine && wentDownHere && !InputFlags::isKeyboardBlocked() && !InputFlags::isEvaluationRunning()
            && !screen_->isOwnDialogUp() && adapter_.takesAnswers(*screen_);
        const Commands commands = mine ? adapter_.commands(*screen_) : Commands {};
        const qint64 at = now();
        // A second release of the key inside the window is a double press: neither is an answer.
        for (auto e = owedJudgings_.begin(); e != owedJudgings_.end();)
            e = e->key == key.logical && at - e->releasedMs <= doublePressWindowMs ? owedJudgings_.erase(e) : e + 1;
        const bool doubled = lastRelease_.count(key.logical) && at - lastRelease_[key.logical] <= doublePressWindowMs;
        lastRelease_[key.logical] = at;
        // What the key is owed, noted before it goes: its effect may come at once.
        if (answersTheStep && free && !doubled && answers(key.logical))
            owedJudgings_.push_back({key.logical, at, screen_->currentStep()});
        if (mine)
            ++releasesSeen_;
        if (mine && !left())
            if (const std::optional<qint64> within = adapter_.keyHeardWithinMs(*screen_))
                soundOwedBy_ = at + *within;
        if (command == Key::f6 && commands.f6)
            oweTheInstruction();
        if (command == Key::f1 && commands.helpKeys)
            owedHelpKeys_ = true;
        if (command == Key::f10 && commands.gamesList)
            owedGamesList_ = true;
        lastKeyMs_ = at;
        deliver(QEvent::KeyRelease, key);
        lastSoundOrKeyMs_ = now();
        // The notice closes on Escape or Enter, as the real one does: a key of its window.
        if ((key.logical == LogicalKeys::escape || key.logical == LogicalKeys::enter)
            && fake_.dialogs.isHumanHelpNoticeOpen() && !alert_.wentDownOverTheAlert(key.logical))
            fake_.dialogs.closeHumanHelpNotice(true);
    }

    void stroke(Key key, int heldMs)
    {
        const std::vector<Sent> strokes = strokesOf(key);
        const bool answer = key == Key::rightAnswer || key == Key::wrongAnswer;
        // An answer of two presses of one key is a double press, not two answers.
        const bool twoPresses = strokes.size() >= 2 && strokes[strokes.size() - 1].logical == strokes[strokes.size() - 2].logical;
        for (size_t i = 0; i < strokes.size(); ++i) {
            down(strokes[i]);
            wait(heldMs);
            up(strokes[i], key, answer && i + 1 == strokes.size() && !twoPresses);
            if (i + 1 < strokes.size())
                wait(interruption_matrix::strokeGapMs);
        }
    }

    void perform(const Event& e)
    {
        switch (e.kind) {
        case Event::Kind::press:
            stroke(e.key, e.ms);
            break;
        case Event::Kind::doublePress: {
            const bool honoured = e.key == Key::f4 && screen_->hasKeys() && !screen_->isCovered()
                && !keysElsewhere() && adapter_.commands(*screen_).doubleF4;
            stroke(e.key, 80);
            wait(300);
            stroke(e.key, 80);
            owedLeaving_ = owedLeaving_ || (honoured && !left());
            break;
        }
        case Event::Kind::hold: {
            const std::vector<Sent> strokes = strokesOf(e.key);
            if (strokes.empty())
                break;
            const Sent key = strokes.back();
            for (size_t i = 0; i + 1 < strokes.size(); ++i) {
                down(strokes[i]);
                up(strokes[i], std::nullopt, false);
            }
            down(key);
            // X11 repeats after its delay with release/press pairs at one instant; Qt marks them
            // when it sees the press already queued, and not always.
            int heldFor = 500;
            wait(500);
            bool recognised = true;
            while (heldFor + 40 < e.ms) {
                recognised = !recognised || (rng_() % 3 != 0);
                deliver(QEvent::KeyRelease, key, recognised);
                deliver(QEvent::KeyPress, key, recognised);
                wait(40);
                heldFor += 40;
            }
            wait(std::max(0, e.ms - heldFor));
            const bool answer = e.key == Key::rightAnswer || e.key == Key::wrongAnswer;
            up(key, e.key, answer);
            break;
        }
        case Event::Kind::roll: {
            const std::vector<Sent> first = strokesOf(e.key);
            const std::vector<Sent> second = strokesOf(e.second);
            if (first.empty() || second.empty())
                break;
            const bool firstAnswers = e.key == Key::rightAnswer || e.key == Key::wrongAnswer;
            const bool secondAnswers = e.second == Key::rightAnswer || e.second == Key::wrongAnswer;
            down(first.back());
            wait(40);
            down(second.back());
            wait(40);
            up(first.back(), e.key, firstAnswers && first.size() == 1);
            wait(40);
            up(second.back(), e.second, secondAnswers && second.size() == 1);
            break;
        }
        case Event::Kind::burst:
            for (int i = 0; i < e.ms; ++i) {
                stroke(i % 2 == 0 ? e.key : e.second, 20);
                wait(30);
            }
            break;
        case Event::Kind::wait:
            wait(e.ms);
            break;
        case Event::Kind::away:
            away(e.ms);
            break;
        case Event::Kind::dialog:
            dialog(e);
            break;
        }
    }

    // ---------------------------------------------------------------- covers and the window

    // A learner who opened the help keys or a list comes back from it after a while (not while an
    // alert over it has the keys).
    void comeBackFromACover()
    {
        if (!screen_->isCovered() || failure_ || alert_.isOpen())
            return;
        owedHelpKeys_ = owedGamesList_ = false;
        wait(300 + qint64(rng_() % 2200), false);
        if (fake_.dialogs.areHelpKeysOpen())
            fake_.dialogs.returnFromHelpKeys();
        else
            fake_.navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
        lastSoundOrKeyMs_ = now();
        // The return owes what the learner was on.
        if (!left())
            oweTheInstruction();
    }

    void away(int ms)
    {
        const bool wasMine = !left() && !screen_->isCovered();
        fake_.windowFocus.setActive(false);
        active_ = false;
        owedJudgings_.clear();
        const qint64 from = now();
        for (qint64 spent = 0; spent < ms && !failure_; spent += checkEveryMs) {
            screen_->advance(checkEveryMs);
            if (now() - from > quietAfterAwayMs && screen_->isSomethingHeard())
                fail(QStringLiteral("heard while another window has the keyboard: ") + screen_->soundsHeard().join(u','));
            check();
        }
        fake_.windowFocus.setActive(true);
        active_ = true;
        lastSoundOrKeyMs_ = now();
        if (wasMine && !left() && !screen_->isCovered())
            oweTheInstruction();
    }

    // An alert of another part over the screen, answered by the learner's keys.
    void dialog(const Event& e)
    {
        alertOverMine_ = !left() && !screen_->isCovered();
        judgementAtAlert_ = InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning();
        owedJudgings_.clear();
        alert_.open();
        check();
        wait(e.ms);
        const bool closes = e.key == Key::enter || e.key == Key::escape;
        const Key closing = closes ? e.key : e.second == Key::escape ? Key::escape : Key::enter;
        if (e.key == Key::f4) {
            // A double F4 over it leaves nothing beneath.
            stroke(Key::f4, 80);
            wait(300);
        }
        stroke(e.key, 80);
        if (alert_.isOpen() && !closes) {
            wait(400);
            stroke(closing, 80);
        }
        if (alert_.isOpen())
            fail(QStringLiteral("the alert does not close on %1").arg(QString::fromLatin1(nameOf(closing))));
    }

    void alertClosed()
    {
        lastSoundOrKeyMs_ = now();
        // As after another window: the learner hears where they are.
        if (alertOverMine_ && !left() && !screen_->isCovered() && active_)
            oweTheInstruction();
    }

    // ---------------------------------------------------------------- what is owed

    void oweTheInstruction()
    {
        owedInstruction_ = true;
        owedOnStep_ = screen_->currentStep();
        // Its time runs from now.
        lastKeyMs_ = std::max(lastKeyMs_, now());
        screen_->beginWatch();
    }

    void checkOwed()
    {
        if (left()) {
            owedInstruction_ = owedHelpKeys_ = owedGamesList_ = owedLeaving_ = false;
            owedJudgings_.clear();
            return;
        }
        // The human-help notice holds every command until the learner closes it.
        if (fake_.dialogs.isHumanHelpNoticeOpen())
            lastKeyMs_ = now();
        const qint64 due = lastKeyMs_ + adapter_.heardWithinMs(*screen_);
        if (owedInstruction_) {
            if (screen_->currentStep() != owedOnStep_ || screen_->isCovered() || screen_->heardCurrentInFull())
                owedInstruction_ = false;
            else if (now() > due)
                fail(QStringLiteral("what the learner asked for (%1) is not heard").arg(screen_->currentStep()));
        }
        if (owedHelpKeys_ && now() > due)
            fail(QStringLiteral("F1 never opened the help keys"));
        if (owedGamesList_ && now() > due)
            fail(QStringLiteral("F10 never opened the games list"));
        if (owedLeaving_ && now() > due)
            fail(QStringLiteral("a double F4 never left the screen"));
        if (!owedJudgings_.empty() && (screen_->isCovered() || keysElsewhere()))
            owedJudgings_.clear();
        // A key released as its step ended may be judged against the next step; where it answers
        // nothing there it changes nothing, and is owed no judgement.
        std::erase_if(owedJudgings_, [this](const OwedJudging& owed) {
            return screen_->currentStep() != owed.step && !answers(owed.key);
        });
        for (const OwedJudging& owed : owedJudgings_)
            if (now() - owed.releasedMs > judgedWithinMs)
                fail(QStringLiteral("the answer key %1, released while the screen took answers, is never judged").arg(owed.key));
    }

    // ---------------------------------------------------------------- the invariants

    void afterEachKey()
    {
        check();
        comeBackFromACover();
    }

    void check()
    {
        if (failure_)
            return;
        if (alert_.takeClosed())
            alertClosed();
        if (const std::optional<QString> wrong = alert_.check(screen_->soundsHeard()))
            fail(*wrong);
        // Only a judgement under way as it opened may take the learner on beneath it.
        if (alert_.hasTheKeys() && left() && !judgementAtAlert_)
            fail(QStringLiteral("the screen beneath the alert left"));
        if (!screen_->soundsAtOnce.isEmpty())
            fail(QStringLiteral("two sounds at once: ") + screen_->soundsAtOnce.join(QStringLiteral(" / ")));
        const QStringList heard = screen_->soundsHeard();
        if (heard.size() > 1)
            fail(QStringLiteral("two sounds at once: ") + heard.join(QStringLiteral(" with ")));
        if (!screen_->soundingBehind.isEmpty())
            fail(QStringLiteral("heard behind a covering screen: ") + screen_->soundingBehind.join(QStringLiteral(" / ")));
        if (screen_->isCovered())
            owedHelpKeys_ = owedGamesList_ = false;
        if (fake_.dialogs.areHelpKeysOpen())
            owedHelpKeys_ = false;
        // Judgings: each of a key the screen saw go, the owed ones as themselves and in turn.
        while (judgedSeen_ < screen_->judged.size()) {
            ++judgedSeen_;
            if (judgedSeen_ > releasesSeen_)
                fail(QStringLiteral("%1 judgings of %2 keys").arg(judgedSeen_).arg(releasesSeen_));
            if (owedJudgings_.empty())
                continue;
            // The first answer owed is judged, unless a key released before it was; the keys
            // released after it meet the judgement under way and are refused while it is heard.
            const std::optional<quint64> key = adapter_.lastJudgedKey(*screen_);
            const OwedJudging first = owedJudgings_.front();
            const bool earlier = key && lastRelease_.count(*key) && lastRelease_[*key] < first.releasedMs;
            if (key && *key != first.key && !earlier)
                fail(QStringLiteral("the key %1 is judged while the key %2 released before it is not")
                         .arg(*key)
                         .arg(first.key));
            owedJudgings_.clear();
        }
        const bool here = !left() && !screen_->isCovered() && !keysElsewhere();
        // A cover or another window takes the keys held from the screen: their releases are no
        // keys of it.
        if (!here)
            downOnScreen_.clear();
        const bool heardNow = screen_->isSomethingHeard();
        if (!here || heardNow)
            lastSoundOrKeyMs_ = now();
        if (here && !heardNow && !adapter_.mayStayQuiet(*screen_)
            && now() - lastSoundOrKeyMs_ > adapter_.silenceBoundMs(*screen_))
            fail(QStringLiteral("silent for %1 ms on %2").arg(now() - lastSoundOrKeyMs_).arg(screen_->currentStep()));
        if (!here || heardNow)
            soundOwedBy_.reset();
        else if (soundOwedBy_ && now() > *soundOwedBy_)
            fail(QStringLiteral("a key on %1 is answered by silence").arg(screen_->currentStep()));
        // Measured on the clock: a check also follows every key event.
        if (here && InputFlags::isKeyboardBlocked() && !heardNow && !screen_->isSomethingUp()) {
            if (!silentBlockedSince_)
                silentBlockedSince_ = now();
            if (now() - *silentBlockedSince_ > longestSilentBlockMs)
                fail(QStringLiteral("the keys are blocked for %1 ms while nothing plays").arg(now() - *silentBlockedSince_));
        } else {
            silentBlockedSince_.reset();
        }
        checkOwed();
    }

    void wait(qint64 ms, bool coversEnd = true)
    {
        for (qint64 spent = 0; spent < ms && !failure_; spent += checkEveryMs) {
            screen_->advance(std::min(checkEveryMs, ms - spent));
            check();
            if (coversEnd)
                comeBackFromACover();
            if (left())
                return;
        }
    }

    // The learner stops pressing keys: what is owed comes, or the screen may stay quiet.
    void settle()
    {
        if (failure_ || left())
            return;
        if (fake_.dialogs.isHumanHelpNoticeOpen()) {
            const Sent escape {qtKeyOf(LogicalKeys::escape, {}, false), LogicalKeys::escape};
            down(escape);
            up(escape, Key::escape, false);
        }
        wait(std::max(adapter_.heardWithinMs(*screen_), adapter_.silenceBoundMs(*screen_)) + 2000);
    }

    struct OwedJudging {
        quint64 key;
        qint64 releasedMs;
        QString step;
    };

    // The key answers the step shown now, right or wrong: it ends one of its answers, or the step
    // is answered by one key, any key.
    bool answers(quint64 key) const
    {
        const std::vector<Stroke> right = screen_->rightAnswer();
        const std::vector<Stroke> wrong = screen_->wrongAnswer();
        if (right.size() == 1 && wrong.size() == 1)
            return true;
        return (!right.empty() && right.back().key == key) || (!wrong.empty() && wrong.back().key == key);
    }

    FakePlatform& fake_;
    ExploredScreen& adapter_;
    std::mt19937_64& rng_;
    QtKeyEventFilter filter_;
    KeysFollowTheNavigator route_;
    AlertWatch alert_;
    bool alertOverMine_ = false;
    bool judgementAtAlert_ = false;
    QWidget target_;
    QObject hands_;
    std::unique_ptr<ScreenOnTest> screen_;
    const qint64 startMs_;
    std::optional<Failure> failure_;
    bool active_ = true;
    qint64 lastSoundOrKeyMs_ = 0;
    qint64 lastKeyMs_ = 0;
    std::optional<qint64> silentBlockedSince_;
    std::map<quint64, qint64> lastRelease_;
    std::set<quint64> downOnScreen_;
    std::vector<OwedJudging> owedJudgings_;
    size_t judgedSeen_ = 0;
    size_t releasesSeen_ = 0;
    bool owedInstruction_ = false;
    QString owedOnStep_;
    bool owedHelpKeys_ = false;
    bool owedGamesList_ = false;
    bool owedLeaving_ = false;
    std::optional<qint64> soundOwedBy_;
};

std::optional<Failure> runWithSeed(FakePlatform& fake, ExploredScreen& screen, const Stream& stream)
{
    // The learner's time under a cover comes from the stream, so a replay is the same run.
    std::mt19937_64 rng(stream.size() * 7919 + 17);
    // The voice is shared: a run starts from the program's, not from what the run before set.
    fake.platform.speech->settings() = SpeechSettings {};
    Run run(fake, screen, rng);
    return run.play(stream);
}

// Removes events while the stream still fails: the minimal case to keep.
Stream shrink(FakePlatform& fake, ExploredScreen& screen, Stream stream)
{
    int budget = underSanitizers ? 20 : 120;
    for (bool smaller = true; smaller && budget > 0;) {
        smaller = false;
        for (size_t i = stream.size(); i-- > 0 && budget > 0;) {
            Stream candidate = stream;
            candidate.erase(candidate.begin() + qsizetype(i));
            --budget;
            if (runWithSeed(fake, screen, candidate)) {
                stream = std::move(candidate);
                smaller = true;
            }
        }
    }
    return stream;
}

} // namespace

int streamsPerScreen()
{
    return underSanitizers ? 3 : 16;
}

Stream generate(quint64 seed, int index)
{
    std::mt19937_64 rng(seed * 1000003ULL + quint64(index));
    const auto below = [&rng](int n) { return int(rng() % quint64(n)); };
    const auto anyKey = [&]() {
        const int roll = below(100);
        if (roll < 28)
            return Key::rightAnswer;
        if (roll < 42)
            return Key::wrongAnswer;
        return keyNames.at(size_t(below(int(keyNames.size()) - 2))).key;
    };
    const auto pause = [&]() {
        const int roll = below(100);
        if (roll < 70)
            return 50 + below(1450);
        if (roll < 90)
            return 1500 + below(4500);
        if (roll < 98)
            return 6000 + below(14000);
        return 20000 + below(30000);
    };
    Stream stream;
    const int events = 10 + below(20);
    for (int i = 0; i < events; ++i) {
        Event e {Event::Kind::press, anyKey(), anyKey(), 40 + below(200), pause()};
        const int kind = below(100);
        if (kind < 8) {
            e.kind = Event::Kind::hold;
            e.ms = 600 + below(1800);
        } else if (kind < 16) {
            e.kind = Event::Kind::roll;
        } else if (kind < 21) {
            e.kind = Event::Kind::burst;
            e.ms = 3 + below(5);
        } else if (kind < 29) {
            e.kind = Event::Kind::doublePress;
            if (below(2) == 0)
                e.key = below(2) == 0 ? Key::f4 : Key::f11;
        } else if (kind < 33) {
            e.kind = Event::Kind::away;
            e.ms = 1000 + below(6000);
        } else if (kind < 40) {
            e.kind = Event::Kind::wait;
            e.ms = pause();
        } else if (kind < 45) {
            // Heard for a while or answered at once; mostly by its own keys.
            e.kind = Event::Kind::dialog;
            e.ms = below(3) == 0 ? 50 + below(700) : 800 + below(5000);
            const int answer = below(100);
            e.key = answer < 35 ? Key::enter : answer < 55 ? Key::escape : answer < 70 ? Key::f4 : e.key;
            e.second = below(2) == 0 ? Key::enter : Key::escape;
        }
        stream.push_back(e);
    }
    return stream;
}

std::string asCode(const Stream& stream)
{
    std::ostringstream out;
    out << "{\n";
    for (const Event& e : stream)
        out << "    {Event::Kind::" << nameOf(e.kind) << ", Key::" << nameOf(e.key) << ", Key::" << nameOf(e.second)
            << ", " << e.ms << ", " << e.afterMs << "},\n";
    out << "}";
    return out.str();
}

std::optional<Failure> run(FakePlatform& fake, ExploredScreen& screen, const Stream& stream)
{
    return runWithSeed(fake, screen, stream);
}

int explore(FakePlatform& fake, ExploredScreen& screen, const std::string& name, quint64 seed, int streams)
{
    int failed = 0;
    for (int i = 0; i < streams; ++i) {
        const Stream stream = generate(seed, i);
        const std::optional<Failure> failure = runWithSeed(fake, screen, stream);
        if (!failure)
            continue;
        ++failed;
        // The first failure is shrunk and told in full; the others are counted.
        if (failed > 1)
            continue;
        const Stream minimal = shrink(fake, screen, stream);
        const std::optional<Failure> minimalFailure = runWithSeed(fake, screen, minimal);
        ADD_FAILURE() << name << ", stream " << i << " of seed " << seed << ": " << failure->what
                      << "\nminimal case (" << (minimalFailure ? minimalFailure->what : std::string("passes alone"))
                      << "), keep it as a named case:\n"
                      << asCode(minimal);
    }
    if (failed > 1)
        ADD_FAILURE() << name << ": " << failed << " of " << streams << " streams failed";
    return failed;
}

void replay(FakePlatform& fake, ExploredScreen& screen, const Stream& stream)
{
    if (const std::optional<Failure> failure = runWithSeed(fake, screen, stream))
        ADD_FAILURE() << failure->what << " after event " << failure->atEvent << " of\n" << asCode(stream);
}

} // namespace key_explorer
