#pragma once

// An alert that another part of the program raises over whatever screen is on top (a refused
// write, the session ended by the server), and what the screen beneath owes it. The explorers raise
// it at random moments of their streams.

#include "core/platform/keyboard_hub.h"
#include "home/presentation/logic/components/dialog_voice.h"
#include "support/fakes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

// The alert: a dialog window on the platform's navigator, opened for itself (no screen's object),
// its text heard through the program's dialog voice until it closes. Its keys are those of the
// program's one-button alert: Enter closes it as it goes down (the focused Okay button takes it),
// Escape as it comes up (the dialog's cancelling action); every other key it takes and does nothing
// with. It closes through the navigator.
class OtherPartAlert final : public QObject {
    Q_OBJECT
public:
    static const QString text;

    // Opens it.
    OtherPartAlert();
    // Closes it if it is still open.
    ~OtherPartAlert() override;

    bool isOpen() const { return open_; }
    // Its window while it is open.
    const QWidget* window() const { return window_; }

private:
    void close();

    QPointer<QWidget> window_;
    bool open_ = true;
    DialogVoice voice_;
};

// While it lives, the keys follow the window on top of the fake navigator, as main routes them
// after the real one; the route before comes back afterwards.
class KeysFollowTheNavigator {
public:
    KeysFollowTheNavigator(KeyboardHub& hub, const Navigator& navigator);
    ~KeysFollowTheNavigator();
    KeysFollowTheNavigator(const KeysFollowTheNavigator&) = delete;
    KeysFollowTheNavigator& operator=(const KeysFollowTheNavigator&) = delete;

private:
    KeyboardHub& hub_;
    KeyboardHub::Route previous_;
};

// What the screen beneath owes the alert, from the moment it opens:
//  - the alert's text is the first thing heard, in the dialogs' own voice (English, at the normal
//    rate), and heard to its end unless the learner closes the alert first; a judgement under way
//    may sound over it, and then it is said again, whole, once the screen has fallen quiet;
//  - nothing of the screen is heard while it is open: the screen falls quiet at once, or, when a
//    judgement held the keys as the alert opened, once the keys have been free for the screen's look
//    again (it looks every 100 ms), and in any case within the bound another window has;
//  - no key that went down while the alert had the keys reaches a handler of the screens' window,
//    its release and repeats neither (they go where the press went).
class AlertWatch {
public:
    // A judgement under way when another window or a dialog takes the keys may finish first.
    static constexpr qint64 quietWithinMs = 8000;
    // The screen looks this often whether what held the keys has ended, plus one step of the clock.
    static constexpr qint64 quietAfterFreeMs = 100 + 50;

    explicit AlertWatch(FakePlatform& fake);
    ~AlertWatch();

    // Raises the alert now.
    void open();
    bool isOpen() const { return alert_ && alert_->isOpen(); }
    // The alert has the keys now (it is the navigator's dialog with the keys).
    bool hasTheKeys() const;
    // It closed (by the learner's key) since the last call; it is forgotten.
    bool takeClosed();
    // Closes it if it is still open (the stream ended).
    void end();

    // While it is open, after every event and step of the clock; screenHeard is what the learner
    // hears of the screen now (the alert's own voice aside). Returns what is wrong, if anything.
    std::optional<QString> check(const QStringList& screenHeard);
    // The speech heard now is the alert's.
    bool isAlertSpeaking() const;

    // A key goes down: over the alert, it is no key of the screen until it goes down again.
    void keyDown(quint64 key);
    bool wentDownOverTheAlert(quint64 key) const { return overTheAlert_.contains(key); }
    // A key event reached a handler of the screens' window: what is wrong, if anything.
    std::optional<QString> reachedTheScreen(const KeyEvent& event) const;

private:
    FakePlatform& fake_;
    std::unique_ptr<OtherPartAlert> alert_;
    qint64 openedMs_ = 0;
    qsizetype linesAtOpen_ = 0;
    qsizetype spokenAtOpen_ = 0;
    bool voiced_ = false;
    bool firstHeardChecked_ = false;
    // A judgement held the keys as it opened, and may still sound.
    bool judgementMaySound_ = false;
    std::optional<qint64> keysFreeSince_;
    // A judgement's sound cut the alert's text: it is owed again, whole.
    bool textCut_ = false;
    QSet<quint64> overTheAlert_;
};
