#pragma once

// The generated walk of the screens a screen reader reads: each screen or dialog is opened in the
// program's own window (offscreen), over the loopback server in one of the waiting states it can
// cause, with a screen reader listening, and walked with navigation keys. After every key, and
// when the server's held answers come, the judge of the Orca roads looks at what the screen reader
// was told (ScreenReaderHearing) and what the program said:
//  - each line is heard once, by one voice (the program's or the screen reader's);
//  - nothing is silent after a key or an answer that moves the focus or changes the screen;
//  - arriving on a screen with a title says the title;
//  - no role is said without a name, and no place is named that is not the learner's (a form, a
//    panel, a layered pane).
// A screen is one WalkEntry (how to open it, its keys, the waiting states that reach it), so the
// screens of other parts of the program join the walk as entries of their own. A case is a list of
// steps and prints as a line that replays it; a case that ever failed is kept as a named case.

#include "app_services.h"
#include "core/platform/qt_key_adapter.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"
#include "home/presentation/view/common/enter_presses_buttons.h"
#include "support/real_screens.h"
#include "support/screen_reader_hearing.h"
#include "support/server_harness.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The states the server can leave a screen in while it waits for an answer.
enum class ServerWait {
    answers, // every answer comes at once
    slow, // every answer is held until the walk lets it come (the step "answer")
    fails, // every answer is a server error
    sessionEnds, // every answer says the session has ended (410)
};
QString nameOf(ServerWait wait);

// A key of the walk, by the name a case prints.
struct WalkKey {
    QString name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = {};
};
// Tab, Shift+Tab, Up, Down, Home, End, Page Up, Page Down, Escape and Enter.
const QList<WalkKey>& navigationKeys();
// Left, Right, and Space (which opens a drop-down's list).
const QList<WalkKey>& neighbourKeys();
// A letter or digit typed (a search field, a closed drop-down, a text field).
WalkKey typed(QChar c);
// The key of that name, of the navigation keys or a single character.
std::optional<WalkKey> walkKeyNamed(const QString& name);

class WalkWorld;

struct WalkEntry {
    QString name;
    // Opens the screen or dialog over the walk's base screen.
    std::function<void(WalkWorld&)> open;
    // The keys it is walked with.
    QList<WalkKey> keys;
    // The waiting states that reach it (a screen that asks the server nothing has only `answers`).
    QList<ServerWait> waits {ServerWait::answers};
    // Where the learner is on it, heard as the learner arrives (as it opens, and as the first answer
    // fills it) while it is what the learner is on, whatever the server's speed.
    QString title = {};
};

// One walk: the entry opened in a waiting state, then its steps: key names, or "answer" for the
// held answers let come.
struct WalkCase {
    QString entry;
    ServerWait wait = ServerWait::answers;
    QStringList steps;

    // The line that replays it as a named case.
    QString replay() const;
};

// The program's window, screens and dialogs over the loopback server in one waiting state, a
// learner signed in, a screen reader listening.
class WalkWorld {
public:
    explicit WalkWorld(ServerWait wait);
    ~WalkWorld();
    WalkWorld(const WalkWorld&) = delete;
    WalkWorld& operator=(const WalkWorld&) = delete;

    FakePlatform& fake() { return harness_.fake; }
    AppServices& services() { return services_; }
    const UseCases& useCases() const { return services_.useCases(); }
    QtNavigator& navigator() { return screens_->navigator(); }
    Dialogs& dialogs() { return *harness_.fake.platform.dialogs; }
    // A context for the callbacks of dialogs an entry opens.
    QObject& caller() { return caller_; }

    void press(const WalkKey& key);
    // Lets the held answers come.
    void answer();
    // Runs the events, the fake clock and the server's answers (but the held ones) until nothing
    // more happens.
    void settle();

    // Where the learner is: the window, the focus, the current item of a focused list, the screens
    // and dialogs; a step that changes it must be heard.
    QString whereTheLearnerIs() const;
    // Whether the learner is still on the entry's screen or a dialog over it (not on the base
    // screen, and not on a screen that replaced every other).
    bool onTheEntry() const;
    // What was heard since the last take: the screen reader's, then the program's.
    QList<ScreenReaderHearing::Told> takeHeard();
    // What the program's own lines are about.
    static inline const QString programSays = QStringLiteral("the program");

private:
    ServerHarness harness_;
    AppServices services_;
    std::unique_ptr<RealScreens> screens_;
    SessionController session_;
    QtKeyEventFilter keyFilter_;
    EnterPressesButtons enterPressesButtons_;
    std::unique_ptr<ScreenReaderHearing> hearing_;
    QObject caller_;
    ServerWait wait_;
    int held_ = 0;
    qsizetype transcriptSeen_ = 0;
};

// The faults of one case, each naming its step and what was heard there.
QStringList walk(const WalkEntry& entry, const WalkCase& walkCase);

// The cases of an entry in a wait: every key of the entry alone (twice; while held, once before the
// answer and once after), then `sequences` seeded sequences of a few keys, the answer among them.
QList<WalkCase> casesOf(const WalkEntry& entry, ServerWait wait, int sequences, quint32 seed);

// The cases that walk every control's neighbours in both directions: for each Tab stop of the entry
// as it opens (reached by Tab), Tab and Shift+Tab there and back, Down and Up there and back, Left,
// Right, Home and End; on a drop-down also its open list (Space, Down, a choice with Enter; opened
// again and left with Escape).
QList<WalkCase> neighbourCasesOf(const WalkEntry& entry, ServerWait wait);

// How many seeded sequences a suite walks per entry and wait: fewer under the sanitizers.
int walkSequences();
