/*
 * Raises a one-button alert through the platform's navigator and judges, step by step, what is
 * heard and which keys arrive beneath it. AlertWatch notes the clock, the transcript and the
 * finished utterances before it builds the alert, and check() then measures the fakes against
 * those starting points. keyDown() has to see a press before reachedTheScreen() is asked about it,
 * since the second reads the set that the first fills. KeysFollowTheNavigator swaps the keyboard
 * hub's route for its lifetime, so that keys go to the window on top.
 */
#include "support/other_part_alert.h"

#include "core/platform/dialogs.h"
#include "core/platform/platform.h"
#include "core/util/input_flags.h"
#include "core/util/screen_voices.h"

#include <QWidget>

const QString OtherPartAlert::text = QStringLiteral("Progress cannot be saved on this computer");

OtherPartAlert::OtherPartAlert()
{
    Platform::current().navigator->showDialog(
        Dialogs::alertDialogName,
        [this] {
            // A window of its own above the screens' one: the route gives it the keys.
            auto window = std::make_unique<QWidget>(nullptr, Qt::Dialog);
            window->setObjectName(Dialogs::alertDialogName);
            window_ = window.get();
            // The window may outlive the alert, so its handler holds a guarded pointer: once the
            // alert is gone a key is still taken, but closes nothing.
            Platform::current().keyboard->addHandler(window.get(), [alert = QPointer<OtherPartAlert>(this)](const KeyEvent& event) {
                const bool enter = event.logicalKey == LogicalKeys::enter && event.isDown();
                const bool escape = event.logicalKey == LogicalKeys::escape && event.isUp();
                if (alert && (enter || escape))
                    alert->close();
                return true;
            });
            return window;
        },
        this, [this](const QVariant&) {
            // Cleared here too, because the navigator may end the dialog without close(); a later
            // close() then asks it for nothing.
            open_ = false;
            voice_.stop();
            // Its window goes later, with the navigator's closed dialogs.
            if (window_)
                Platform::current().keyboard->removeHandler(window_);
        });
    voice_.say(text);
}

OtherPartAlert::~OtherPartAlert()
{
    close();
}

void OtherPartAlert::close()
{
    // The destructor calls this even after a key has closed the alert, and open_ stops the second
    // request. window_ turns null by itself when the widget is deleted.
    if (open_ && window_)
        Platform::current().navigator->closeThisDialog(window_);
    open_ = false;
}

KeysFollowTheNavigator::KeysFollowTheNavigator(KeyboardHub& hub, const Navigator& navigator)
    : hub_(hub)
    , previous_(hub.route())
{
    // The navigator is asked at each call, so the route follows dialogs opened later. It is held
    // by reference and has to live until the old route is back.
    hub.setRoute([&navigator] { return navigator.dialogWithKeys().window; });
}

KeysFollowTheNavigator::~KeysFollowTheNavigator()
{
    hub_.setRoute(previous_);
}

AlertWatch::AlertWatch(FakePlatform& fake)
    : fake_(fake)
{
}

AlertWatch::~AlertWatch() = default;

void AlertWatch::open()
{
    // These marks come before the alert is built, because its constructor already speaks. With 12
    // lines in the transcript now, mid(12) in check() starts at the first line that the alert
    // causes.
    openedMs_ = fake_.scheduler.nowMs();
    linesAtOpen_ = fake_.transcript.lines().size();
    spokenAtOpen_ = fake_.speech.spokenToTheEnd.size();
    voiced_ = ScreenVoices::programSays(ScreenPart::dialogs);
    firstHeardChecked_ = false;
    textCut_ = false;
    judgementMaySound_ = InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning();
    keysFreeSince_.reset();
    alert_ = std::make_unique<OtherPartAlert>();
}

bool AlertWatch::hasTheKeys() const
{
    return isOpen() && fake_.navigator.dialogWithKeys().window == alert_->window();
}

bool AlertWatch::takeClosed()
{
    if (!alert_ || alert_->isOpen())
        return false;
    alert_.reset();
    return true;
}

void AlertWatch::end()
{
    alert_.reset();
}

bool AlertWatch::isAlertSpeaking() const
{
    return isOpen() && fake_.speech.isSpeaking() && fake_.speech.lastText() == OtherPartAlert::text;
}

std::optional<QString> AlertWatch::check(const QStringList& screenHeard)
{
    if (!isOpen())
        return std::nullopt;
    const qint64 now = fake_.scheduler.nowMs();
    // The alert says its text as it opens, as the program's dialogs are said: nothing of the screen
    // may begin before it.
    if (voiced_ && !std::exchange(firstHeardChecked_, true)) {
        // Runs once for each open(), as std::exchange has just stored true. Lines that begin with
        // neither "say" nor "play" are passed over.
        const QStringList lines = fake_.transcript.lines().mid(linesAtOpen_);
        const auto first = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QLatin1String("say ")) || line.startsWith(QLatin1String("play "));
        });
        // Language, rate and text are compared as one line, so the right text in another voice
        // fails too.
        if (first == lines.end() || *first != QStringLiteral("say en-US 0.5 \"%1\"").arg(OtherPartAlert::text))
            return QStringLiteral("the alert's text is not the first thing heard as it opens: %1")
                .arg(first == lines.end() ? QStringLiteral("nothing") : *first);
    }
    if (judgementMaySound_) {
        const bool holding = InputFlags::isKeyboardBlocked() || InputFlags::isEvaluationRunning();
        if (holding)
            keysFreeSince_.reset();
        else if (!keysFreeSince_)
            keysFreeSince_ = now;
        // With the keys free since 1000 ms, a check at 1150 still allows the judgement (150 is not
        // more than 150) and one at 1200 ends it. The second bound ends it even if the keys never
        // come free.
        if ((keysFreeSince_ && now - *keysFreeSince_ > quietAfterFreeMs) || now - openedMs_ > quietWithinMs)
            judgementMaySound_ = false;
    }
    if (!screenHeard.isEmpty() && !judgementMaySound_)
        return QStringLiteral("heard beneath the alert %1 ms after it opened: %2")
            .arg(now - openedMs_)
            .arg(screenHeard.join(QStringLiteral(", ")));
    // Counted from the opening, so that an earlier alert's text, spoken whole, does not pass for
    // this one's.
    const bool heardWhole = fake_.speech.spokenToTheEnd.mid(spokenAtOpen_).contains(OtherPartAlert::text);
    if (voiced_ && !isAlertSpeaking() && !heardWhole) {
        // A judgement under way may sound over it, and it is said again once the screen is quiet;
        // nothing else may cut it.
        if (judgementMaySound_)
            textCut_ = true;
        else if (textCut_)
            return QStringLiteral("the alert's text, cut by a judgement under way, is not heard whole once the screen is quiet");
        else
            return QStringLiteral("the alert's text is cut before its end");
    }
    return std::nullopt;
}

void AlertWatch::keyDown(quint64 key)
{
    if (hasTheKeys())
        overTheAlert_.insert(key);
    else
        overTheAlert_.remove(key);
}

std::optional<QString> AlertWatch::reachedTheScreen(const KeyEvent& event) const
{
    if (!overTheAlert_.contains(event.logicalKey))
        return std::nullopt;
    // Indexed by the event's type, so the order has to be that of its enumerators.
    static const char* const types[] {"down", "up", "repeat"};
    return QStringLiteral("the key %1, pressed over the alert, reached the screen beneath (%2)")
        .arg(event.logicalKey)
        .arg(QString::fromLatin1(types[int(event.type)]));
}
