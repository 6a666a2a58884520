/*
 * Checks how QtNavigator keeps a stack of screens in a QStackedWidget, with dialogs above it,
 * while most calls go through the Navigator interface. A resolver callback turns a Route into a
 * widget, and the tests read back the route names, the host's current widget, the results handed
 * to callbacks, and which window or control has the keyboard. Small fixtures provide shown
 * windows, a fake for whether the program is active, and screens that record focus or show events.
 * Deferred deletions are flushed by hand where a test depends on them, and waits for the window
 * system are bounded by busyMachineLimitMs.
 */
#include "app_services.h"
#include "core/platform/qt_navigator.h"
#include "home/presentation/view/route_generator.h"
#include "support/busy_machine.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

namespace {

// The route name becomes the object name, so a test can tell which screen is in front through
// host.currentWidget()->objectName().
std::unique_ptr<QWidget> labelled(const QString& name)
{
    auto w = std::make_unique<QLabel>(name);
    w->setObjectName(name);
    return w;
}

TEST(QtNavigator, PushesPopsAndDeliversResultsToLiveContexts)
{
    QStackedWidget host;
    // The resolver is the navigator's way to build a screen: it receives the Route and hands over
    // ownership of the widget it returns.
    QtNavigator qtNavigator(host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("Lesson list screen"));
    QVariant received;
    QObject context;
    navigator.push(QStringLiteral("games"), &context, [&](const QVariant& r) { received = r; });
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("games"));
    navigator.pop(QStringLiteral("exitfromgtlist"));
    EXPECT_EQ(received.toString(), QStringLiteral("exitfromgtlist"));
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("Lesson list screen"));

    {
        // Destroyed at the end of this block, while its screen is still on the stack. The pop
        // below must then skip the callback, or received would change from "exitfromgtlist" to
        // "late".
        QObject gone;
        navigator.push(QStringLiteral("tests"), &gone, [&](const QVariant&) { received = QStringLiteral("late"); });
    }
    navigator.pop(QStringLiteral("x"));
    EXPECT_EQ(received.toString(), QStringLiteral("exitfromgtlist")) << "a dead context hears nothing";

    // One route is left here, so this pop has nothing it may remove: the stack must not become
    // empty.
    navigator.pop();
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("Lesson list screen")}) << "the first screen stays";
}

TEST(QtNavigator, ReplacesPopsUntilAndShowsDialogsAboveScreens)
{
    QStackedWidget host;
    QtNavigator qtNavigator(host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("a"));
    navigator.push(QStringLiteral("b"));
    navigator.push(QStringLiteral("c"));
    // Replaces the top entry and leaves those below: a, b, c becomes a, b, d.
    navigator.replace(QStringLiteral("d"));
    EXPECT_EQ(navigator.routeStack(), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
    navigator.popUntil(QStringLiteral("nowhere"));
    EXPECT_EQ(navigator.routeStack().size(), 3) << "an unknown name pops nothing";
    navigator.popUntil(QStringLiteral("a"));
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("a")});
    // No events have been processed since popUntil, so the popped screens must be out of the
    // stacked widget by the time it returns, whether or not they are deleted yet.
    EXPECT_EQ(host.count(), 1);

    QVariant result;
    // A null context ties the callback to no object's lifetime; the result is still expected to
    // arrive.
    navigator.showDialog(QStringLiteral("confirm"), [] { return labelled(QStringLiteral("confirm")); }, nullptr,
        [&](const QVariant& r) { result = r; });
    EXPECT_TRUE(navigator.hasDialog());
    navigator.closeDialog(true);
    EXPECT_FALSE(navigator.hasDialog());
    // An untouched QVariant converts to false, so true here proves that the callback ran with the
    // value given to closeDialog.
    EXPECT_TRUE(result.toBool());

    navigator.replaceAll(QStringLiteral("login"));
    // No event loop runs in this test, so objects given to deleteLater would stay alive; this
    // delivers their deletion before the widgets are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("login")});
    EXPECT_EQ(host.count(), 1);
}

// Three screens are popped at once, but "lesson" was pushed without a callback, so two endings are
// recorded. The topmost reports first: "test lesson", then "tests:none".
TEST(QtNavigator, PopUntilEndsEveryPoppedScreenWithAnEmptyResultTopFirst)
{
    QStackedWidget host;
    QtNavigator qtNavigator(host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("Lesson list screen"));
    QObject lesson;
    QStringList ended;
    navigator.push(QStringLiteral("lesson"));
    navigator.push(QStringLiteral("tests"), &lesson, [&](const QVariant& r) {
        // An invalid QVariant is written as "none", which keeps "ended without a result" apart
        // from a result that is an empty string.
        ended << QStringLiteral("tests:") + (r.isValid() ? r.toString() : QStringLiteral("none"));
    });
    navigator.push(QStringLiteral("test lesson"), &lesson, [&](const QVariant&) { ended << QStringLiteral("test lesson"); });
    navigator.popUntil(QStringLiteral("Lesson list screen"));
    EXPECT_EQ(ended, (QStringList {QStringLiteral("test lesson"), QStringLiteral("tests:none")}));
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("Lesson list screen")});
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("Lesson list screen"));
}

TEST(QtNavigator, UnknownRoutesOfTheGeneratorOpenTheErrorPage)
{
    QStackedWidget host;
    AppServices services;
    // Declared before the navigator, whose resolver refers to it, so that it is destroyed after
    // the navigator.
    const RouteGenerator routes(services);
    QtNavigator navigator(host, [&](const Route& route) { return routes.generateRoute(route); });
    navigator.replaceAll(QStringLiteral("lessontypename.help"));
    // qobject_cast gives null for a widget of another class, so this checks the kind of page that
    // was built and not just that some page was.
    EXPECT_NE(qobject_cast<ErrorRouteScreen*>(navigator.currentScreen()), nullptr);
}

TEST(QtNavigator, TheScreenIsBuiltFromTheWholeRouteAndKeptUnderItsName)
{
    QStackedWidget host;
    QList<Route> built;
    // Records the routes it is asked for: three navigation calls must give three entries, in call
    // order, with "welcome" at index 1 and "games" at index 2.
    QtNavigator qtNavigator(host, [&](const Route& route) {
        built.append(route);
        return labelled(route.name);
    });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("lessons"));
    navigator.push(Route(QStringLiteral("welcome"), {{QStringLiteral("startsNewLesson"), true}}));
    navigator.replace(Route(QStringLiteral("games"), {{QStringLiteral("category"), 1}}));
    // Fatal on purpose: at() below must not be reached with a list that is too short.
    ASSERT_EQ(built.size(), 3);
    EXPECT_EQ(built.at(1).arguments.value(QStringLiteral("startsNewLesson")), QVariant(true));
    EXPECT_EQ(built.at(2).arguments.value(QStringLiteral("category")), QVariant(1));
    // routeStack gives names without their arguments, and "games" stands where "welcome" was.
    EXPECT_EQ(navigator.routeStack(), (QStringList {QStringLiteral("lessons"), QStringLiteral("games")}));
}

} // namespace

TEST(QtNavigator, ADialogClosesItselfWhereverItStandsAndOnlyOnce)
{
    QWidget window;
    // The host sits inside a window here because the dialog's parent is checked below: it must be
    // the window and not the stacked widget. The window owns the host and, being declared first,
    // outlives the navigator.
    auto* host = new QStackedWidget(&window);
    QtNavigator qtNavigator(*host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("lessons"));

    QPointer<QWidget> lower;
    QVariant lowerResult;
    navigator.showDialog(QStringLiteral("right"), [&] {
        auto w = labelled(QStringLiteral("right"));
        // Set before the navigator gets the widget. QWidget::setParent without flags resets the
        // window flags, so a dialog stays frameless only if they are carried over when it is given
        // its parent.
        w->setWindowFlags(Qt::FramelessWindowHint);
        // Taken while the widget is still owned here; the QPointer later turns null by itself when
        // the dialog is deleted.
        lower = w.get();
        return w;
    }, nullptr, [&](const QVariant& r) { lowerResult = r; });
    EXPECT_TRUE(lower->windowFlags().testFlag(Qt::FramelessWindowHint)) << "a frameless dialog stays frameless";
    EXPECT_EQ(lower->parentWidget(), &window);
    navigator.showDialog(QStringLiteral("notice"), [] { return labelled(QStringLiteral("notice")); });

    // Closes by identity, not by position: "notice" is above this dialog and must stay open, while
    // the result goes to the callback of the lower one.
    EXPECT_TRUE(navigator.closeThisDialog(lower, QStringLiteral("done")));
    EXPECT_EQ(lowerResult.toString(), QStringLiteral("done"));
    EXPECT_TRUE(navigator.hasDialog()) << "the dialog above stays open";
    EXPECT_FALSE(navigator.closeThisDialog(lower, {})) << "a closed dialog closes nothing";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lower.isNull());
    // Closes the topmost dialog, which is now "notice", the last one open.
    navigator.closeDialog({});
    EXPECT_FALSE(navigator.hasDialog());
}

namespace {

// The program's window with the lesson list, and another program's window, both on show.
struct TwoPrograms {
    // Members are initialised in declaration order: focus and window exist before the host and the
    // navigator that use them, and exposed is already true when the body runs. Both windows belong
    // to this process, so the fake focus is what tells the navigator whether the program has the
    // keyboard.
    TwoPrograms()
        : host(new QStackedWidget(&window))
        , qtNavigator(*host, [](const Route& route) { return labelled(route.name); }, &focus)
    {
        navigator().replaceAll(QStringLiteral("lessons"));
        for (QWidget* shown : {&window, &other}) {
            shown->show();
            // A failure is kept in the flag, since a fatal assertion cannot be used in a
            // constructor; tests assert it before going on. After one failure the remaining wait
            // is skipped.
            exposed = exposed && QTest::qWaitForWindowExposed(shown, busyMachineLimitMs);
        }
    }
    Navigator& navigator() { return qtNavigator; }
    // Asks for activation and waits for it, since the window system grants it asynchronously;
    // false means it did not come in time.
    bool activate(QWidget& shown)
    {
        shown.activateWindow();
        return QTest::qWaitForWindowActive(&shown, busyMachineLimitMs);
    }

    FakeWindowFocus focus;
    QWidget window;
    QStackedWidget* host;
    QtNavigator qtNavigator;
    QWidget other;
    bool exposed = true;
};

} // namespace

// Closing a dialog gives the keyboard back to the window under it while the program has the
// keyboard; closed while another program has it (the learner turned to it during a judgement's
// picture), the dialog leaves it there.
TEST(QtNavigator, AClosedDialogTakesTheKeyboardBackOnlyWhileTheProgramHasIt)
{
    for (const bool programHasKeyboard : {true, false}) {
        SCOPED_TRACE(programHasKeyboard ? "the program has the keyboard" : "another program has it");
        TwoPrograms programs;
        ASSERT_TRUE(programs.exposed);
        programs.navigator().showDialog(QStringLiteral("wrong"), [] { return labelled(QStringLiteral("wrong")); });
        // Done in both passes, so that the program's window being active after the close is not
        // simply left over from before.
        ASSERT_TRUE(programs.activate(programs.other));
        programs.focus.setActive(programHasKeyboard);
        programs.navigator().closeDialog({});
        if (programHasKeyboard) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&programs.window, busyMachineLimitMs));
        } else {
            // There is no event to wait for when nothing should happen, so pending events are run
            // first; an activation already posted would then show in the checks.
            QCoreApplication::processEvents();
            EXPECT_TRUE(programs.other.isActiveWindow());
            EXPECT_FALSE(programs.window.isActiveWindow());
        }
    }
}

// A new start (the session ended, a logout) with dialogs open ends them with every screen.
TEST(QtNavigator, AllReplacedWithDialogsOpenLeavesTheNewScreenAlone)
{
    TwoPrograms programs;
    ASSERT_TRUE(programs.exposed);
    programs.navigator().push(QStringLiteral("notifications"));
    bool answered = false;
    QPointer<QWidget> dialogs[2];
    // The factory captures a reference to the array element, so the two dialogs fill separate
    // slots although they share one name.
    for (QPointer<QWidget>& dialog : dialogs)
        programs.navigator().showDialog(QStringLiteral("alert"), [&dialog] {
            auto made = labelled(QStringLiteral("alert"));
            dialog = made.get();
            return made;
        }, &programs.window, [&](const QVariant&) { answered = true; });
    programs.navigator().replaceAll(QStringLiteral("login"));
    EXPECT_EQ(programs.navigator().routeStack(), QStringList {QStringLiteral("login")});
    EXPECT_FALSE(programs.navigator().hasDialog());
    EXPECT_EQ(programs.host->currentWidget()->objectName(), QStringLiteral("login"));
    // The dialog may be deleted or just hidden; the wait accepts either and runs events meanwhile.
    for (const QPointer<QWidget>& dialog : dialogs)
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, busyMachineLimitMs));
    // The context, programs.window, is still alive, so the silence does not come from a dead
    // context: replaceAll drops the dialogs' callbacks, whereas popUntil ends popped screens with
    // an empty result. Checked after the waits, so a late call would count too.
    EXPECT_FALSE(answered);
}

// Follows one dialog from being shown without taking the keyboard to receiving it on the program's
// return, then shows a second dialog to check that the choice is made anew for the state at that
// moment.
TEST(QtNavigator, ADialogShownWhileAnotherProgramHasTheKeyboardWaitsForTheLearnersReturn)
{
    TwoPrograms programs;
    ASSERT_TRUE(programs.exposed);
    ASSERT_TRUE(programs.activate(programs.other));
    programs.focus.setActive(false);
    programs.navigator().showDialog(QStringLiteral("wrong"), [] { return labelled(QStringLiteral("wrong")); });
    // The dialog is found as the active modal widget, so this also relies on the navigator showing
    // it modally.
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    // The window system is asked not to hand it the keyboard (this test's platform hands it to any
    // window shown).
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_ShowWithoutActivating));
    // Repeated because showing the dialog may have activated it on this platform; the learner has
    // to be in the other window again before coming back.
    ASSERT_TRUE(programs.activate(programs.other));
    // The learner comes back to the program's window, which the dialog blocks: the keys go to the
    // dialog, else they would reach no window.
    ASSERT_TRUE(programs.activate(programs.window));
    ASSERT_EQ(QGuiApplication::focusWindow(), programs.window.windowHandle());
    // The focus is still on the blocked window, as just asserted. Reporting the program as active
    // is the signal on which the navigator must pass it to the dialog, which may take some events,
    // hence the wait.
    programs.focus.setActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, busyMachineLimitMs));
    // Shown while the program has the keyboard, a dialog takes it as any window does.
    programs.navigator().showDialog(QStringLiteral("right"), [] { return labelled(QStringLiteral("right")); });
    EXPECT_FALSE(QApplication::activeModalWidget()->testAttribute(Qt::WA_ShowWithoutActivating));
}

namespace {

// A screen like the lists: a menu button first in the Tab order (it would speak when focused), a
// field, and the rows it names as its initial control. It counts the focus the menu button gets.
class ListLikeScreen final : public QWidget {
public:
    // The three child widgets are owned by the screen through their Qt parent, so the raw pointers
    // last as long as it does.
    explicit ListLikeScreen(const QString& name, bool namesInitialControl)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        // Created before the others: Qt's default Tab order follows creation, which makes this
        // button the place where focus lands if it is simply passed to the first Tab stop.
        menu = new QToolButton(this);
        menu->setFocusPolicy(Qt::StrongFocus);
        field = new QLineEdit(this);
        rows = new QListWidget(this);
        rows->addItem(QStringLiteral("1. first"));
        for (QWidget* w : {static_cast<QWidget*>(menu), static_cast<QWidget*>(field), static_cast<QWidget*>(rows)})
            layout->addWidget(w);
        menu->installEventFilter(this);
        // With a focus proxy, setFocus on the screen goes to the rows; this is how a screen names
        // its initial control.
        if (namesInitialControl)
            setFocusProxy(rows);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts and passes the event on, so watching does not change how the button takes focus.
        if (watched == menu && event->type() == QEvent::FocusIn)
            ++menuFocused;
        return QWidget::eventFilter(watched, event);
    }

    QToolButton* menu;
    QLineEdit* field;
    QListWidget* rows;
    int menuFocused = 0;
};

// Both casts are unchecked: use it only with a QtNavigator whose resolver builds ListLikeScreen,
// as in the two tests below.
ListLikeScreen* screenOf(Navigator& navigator)
{
    return static_cast<ListLikeScreen*>(static_cast<QtNavigator&>(navigator).currentScreen());
}

// A navigator over the stack of a shown window.
struct NavigatorWindow {
    // The window is declared first, so it exists when the host is made its child and is destroyed
    // after the navigator.
    explicit NavigatorWindow(QtNavigator::RouteResolver resolver)
        : host(new QStackedWidget(&window))
        , qtNavigator(*host, std::move(resolver))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(host);
        window.show();
        // Only a request. QApplication::focusWidget needs an active window, so the tests wait for
        // activation before they look at the focus.
        window.activateWindow();
    }
    QWidget window;
    QStackedWidget* host;
    QtNavigator qtNavigator;
};

TEST(QtNavigator, TheScreenOnTopHasItsInitialControlFocusedAndGetsItsLastFocusBack)
{
    NavigatorWindow shown([](const Route& route) {
        // The route name decides the kind of screen: "plain" gets no focus proxy, the others do.
        return std::make_unique<ListLikeScreen>(route.name, route.name != QStringLiteral("plain"));
    });
    Navigator& navigator = shown.qtNavigator;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window, busyMachineLimitMs));

    navigator.replaceAll(QStringLiteral("lessons"));
    ListLikeScreen* lessons = screenOf(navigator);
    // Checked without running events in between, so the focus has to be in place when the
    // navigation call returns.
    EXPECT_EQ(QApplication::focusWidget(), lessons->rows) << "first show: the initial control";

    // The learner moved to the field; another screen comes and goes.
    lessons->field->setFocus(Qt::TabFocusReason);
    navigator.push(QStringLiteral("tests"));
    ListLikeScreen* tests = screenOf(navigator);
    EXPECT_EQ(QApplication::focusWidget(), tests->rows) << "a pushed screen: its initial control, not its first Tab stop";
    EXPECT_EQ(tests->menuFocused, 0) << "the menu button of a list that appears is not focused on the way";
    navigator.pop();
    EXPECT_EQ(QApplication::focusWidget(), lessons->field) << "back: the control that had the focus";
    EXPECT_EQ(lessons->menuFocused, 0) << "a screen going away does not hand the focus on to the next Tab stop";

    // A control that gave the focus up: back to the initial control, not to the screen itself.
    lessons->field->clearFocus();
    navigator.push(QStringLiteral("tests"));
    navigator.pop();
    EXPECT_EQ(QApplication::focusWidget(), lessons->rows);

    // A screen that names no initial control but focuses one of its own while being built keeps it.
    navigator.push(Route(QStringLiteral("plain")), nullptr, {});
    ListLikeScreen* plain = screenOf(navigator);
    // With no initial control named, the navigator must not fall back to the first Tab stop, which
    // is the menu button.
    EXPECT_EQ(plain->menuFocused, 0);
    navigator.replace(QStringLiteral("tests"));
    EXPECT_EQ(QApplication::focusWidget(), screenOf(navigator)->rows) << "a replacing screen is shown for the first time";
    EXPECT_EQ(screenOf(navigator)->menuFocused, 0);
}

// Covers the time between pop and the actual deletion, when the old screen still exists and its
// code can still ask for focus.
TEST(QtNavigator, AScreenThatWentAwayTakesTheFocusNoMoreBeforeItIsDeleted)
{
    NavigatorWindow shown([](const Route& route) { return std::make_unique<ListLikeScreen>(route.name, true); });
    Navigator& navigator = shown.qtNavigator;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window, busyMachineLimitMs));
    navigator.replaceAll(QStringLiteral("lessons"));
    ListLikeScreen* lessons = screenOf(navigator);

    navigator.push(QStringLiteral("progress"));
    // A QPointer, because the test must see both that the screen survives the pop and that it is
    // gone after the flush.
    const QPointer<ListLikeScreen> progress = screenOf(navigator);
    navigator.pop();
    ASSERT_TRUE(progress) << "deleted later: a screen often closes itself from its own handler";
    // The answer it was waiting for arrives now, and it focuses what it shows.
    progress->field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), lessons->rows);
    // Deleting a widget can also move the focus, so it is checked once more after the deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(progress);
    EXPECT_EQ(QApplication::focusWidget(), lessons->rows) << "and the keys still reach the screen on top";
}

} // namespace

namespace {

// Writes, when it is first shown, which route the navigator has on top.
class TopAskingScreen final : public QWidget {
public:
    TopAskingScreen(Navigator& navigator, QStringList& heard)
        : navigator_(navigator)
        , heard_(heard)
    {
    }

protected:
    // Adds an entry at each show event, not just the first, so a screen that came to the front
    // again would leave an extra one.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        const QStringList stack = navigator_.routeStack();
        // last() must not be called on an empty list; "(none)" also makes a screen that is shown
        // before its route is on the stack visible in the result.
        heard_ << (stack.isEmpty() ? QStringLiteral("(none)") : stack.last());
    }

private:
    Navigator& navigator_;
    QStringList& heard_;
};

TEST(QtNavigator, AScreenShownIsAlreadyTheTopRouteWhenItAsks)
{
    QWidget window;
    auto* host = new QStackedWidget(&window);
    QStringList heard;
    // Declared before it is filled because the resolver dereferences it to give the screens their
    // navigator. This works as long as the resolver first runs after the assignment, as it does
    // with the first replace below.
    std::unique_ptr<QtNavigator> qtNavigator;
    qtNavigator = std::make_unique<QtNavigator>(
        *host, [&](const Route&) { return std::make_unique<TopAskingScreen>(*qtNavigator, heard); });
    Navigator& navigator = *qtNavigator;
    // Shown before any navigation, so that a screen gets its show event as soon as the host brings
    // it to the front.
    window.show();
    // The splash replaced by the list (the stack is empty for a moment), then a screen pushed.
    navigator.replace(QStringLiteral("splash"));
    navigator.replace(QStringLiteral("lessons"));
    navigator.push(QStringLiteral("welcome"));
    EXPECT_EQ(heard, (QStringList {QStringLiteral("splash"), QStringLiteral("lessons"), QStringLiteral("welcome")}));
    // The welcome screen replaced by its lesson: the list below never comes to the front between
    // them (it would take the focus and speak over the lesson).
    navigator.replace(QStringLiteral("lesson"));
    // Skips the three entries checked above. Exactly one may follow: if the list had appeared
    // between "welcome" and "lesson", its own show event would have added another.
    EXPECT_EQ(heard.mid(3), QStringList {QStringLiteral("lesson")});
}

} // namespace
