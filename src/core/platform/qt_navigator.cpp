#include "core/platform/qt_navigator.h"

#include "core/platform/platform.h"
#include "core/platform/system_services.h"

#include <QApplication>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

QtNavigator::QtNavigator(QStackedWidget& host, RouteResolver resolver, const WindowFocus* windowFocus)
    : host_(host)
    , resolver_(std::move(resolver))
    , windowFocus_(windowFocus)
{
    // A dialog shown while the learner was in another program waits for them: back in the window
    // it blocks, the keys would reach no window.
    if (windowFocus_)
        connect(windowFocus_, &WindowFocus::activeChanged, this, [this](bool active) {
            if (active && !dialogs_.empty())
                activateTopWindow();
        });
}

bool QtNavigator::programHasKeyboard() const
{
    return !windowFocus_ || windowFocus_->isActive();
}

QtNavigator::~QtNavigator()
{
    closeEverything();
}

void QtNavigator::closeEverything()
{
    // Each entry leaves the lists before it goes: its end may ask the navigator to close its own
    // dialog, which is then no longer open.
    while (!dialogs_.empty()) {
        std::unique_ptr<QWidget> dialog = std::move(dialogs_.back().widget);
        dialogs_.pop_back();
        dialog->hide();
    }
    std::vector<Entry> screens;
    screens.swap(screens_);
    while (!screens.empty()) {
        host_.removeWidget(screens.back().widget.get());
        screens.pop_back();
    }
}

void QtNavigator::push(const Route& route, const QObject* context, ResultHandler onResult)
{
    pushScreen(route.name, [this, route] { return resolver_(route); }, context, std::move(onResult));
}

void QtNavigator::replace(const Route& route)
{
    replaceScreen(route.name, [this, route] { return resolver_(route); });
}

void QtNavigator::replaceAll(const Route& route)
{
    // Everything goes, the dialogs first; none is answered.
    while (!dialogs_.empty()) {
        Entry dialog = std::move(dialogs_.back());
        dialogs_.pop_back();
        dialog.widget->hide();
        dispose(std::move(dialog.widget));
    }
    std::vector<Entry> old;
    old.swap(screens_);
    add({route.name, resolver_(route), {}, false, {}});
    for (auto& e : old) {
        host_.removeWidget(e.widget.get());
        dispose(std::move(e.widget));
    }
}

void QtNavigator::pushScreen(const QString& name, ScreenFactory factory, const QObject* context, ResultHandler onResult)
{
    add({name, factory(), context, context != nullptr, std::move(onResult)});
}

void QtNavigator::replaceScreen(const QString& name, ScreenFactory factory)
{
    if (screens_.empty()) {
        add({name, factory(), {}, false, {}});
        return;
    }
    // The replacing screen inherits the result handler of the one it replaces. It is shown before
    // the old one leaves the stack widget, so the screen below never comes to the front between
    // them (it would take the focus and speak over the new screen).
    Entry old = std::move(screens_.back());
    screens_.pop_back();
    add({name, factory(), old.context, old.hasContext, std::move(old.onResult)});
    host_.removeWidget(old.widget.get());
    dispose(std::move(old.widget));
}

void QtNavigator::pop(const QVariant& result)
{
    if (!dialogs_.empty()) {
        closeDialog(result);
        return;
    }
    if (screens_.size() <= 1)
        return;
    Entry top = takeTop();
    showTop();
    dispose(std::move(top.widget));
    deliver(top, result);
}

void QtNavigator::popUntil(const QString& routeName)
{
    const bool known = std::any_of(screens_.begin(), screens_.end(), [&](const Entry& e) { return e.name == routeName; });
    if (!known)
        return;
    while (!dialogs_.empty())
        closeDialog({});
    std::vector<Entry> popped;
    while (!screens_.empty() && screens_.back().name != routeName) {
        popped.push_back(takeTop());
        dispose(std::move(popped.back().widget));
    }
    showTop();
    for (Entry& entry : popped)
        deliver(entry, {});
}

void QtNavigator::showDialog(const QString& name, ScreenFactory factory, const QObject* context, ResultHandler onResult)
{
    Entry entry {name, factory(), context, context != nullptr, std::move(onResult)};
    QWidget* w = entry.widget.get();
    // A dialog that draws its own frame (or none, like the right/wrong picture) stays frameless.
    w->setParent(host_.window(), Qt::Dialog | (w->windowFlags() & Qt::FramelessWindowHint));
    w->setWindowModality(Qt::ApplicationModal);
    dialogs_.push_back(std::move(entry));
    // Shown while another program has the keyboard, it does not take it from that program.
    const bool activate = programHasKeyboard();
    w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    w->show();
    if (activate)
        w->activateWindow();
    w->setFocus();
    emit dialogsChanged();
}

void QtNavigator::activateTopWindow()
{
    // A window manager need not hand the keyboard back to the window under a closed dialog: the
    // keys would reach no window at all. The window on top asks for it, only while the program has
    // the keyboard: a dialog that closes while another program has it (the learner turned to it
    // during a judgement's picture) would take the keyboard from that program.
    if (!programHasKeyboard())
        return;
    QWidget* top = dialogs_.empty() ? host_.window() : dialogs_.back().widget.get();
    if (top && top->isVisible())
        top->activateWindow();
}

void QtNavigator::closeDialog(const QVariant& result)
{
    if (dialogs_.empty())
        return;
    Entry top = std::move(dialogs_.back());
    dialogs_.pop_back();
    top.widget->hide();
    dispose(std::move(top.widget));
    activateTopWindow();
    emit dialogsChanged();
    deliver(top, result);
}

bool QtNavigator::closeThisDialog(const QWidget* dialog, const QVariant& result)
{
    const auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const Entry& e) { return e.widget.get() == dialog; });
    if (!dialog || it == dialogs_.end())
        return false;
    Entry entry = std::move(*it);
    dialogs_.erase(it);
    entry.widget->hide();
    dispose(std::move(entry.widget));
    activateTopWindow();
    emit dialogsChanged();
    deliver(entry, result);
    return true;
}

Navigator::DialogWithKeys QtNavigator::dialogWithKeys() const
{
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
        if (it->widget && !leavesKeysBeneath(*it->widget))
            return {true, it->widget.get(), it->context.data()};
    return {};
}

const QWidget* QtNavigator::windowWithKeys() const
{
    if (const QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return dialogWithKeys().window;
}

QStringList QtNavigator::routeStack() const
{
    QStringList names;
    for (const auto& e : screens_)
        names << e.name;
    return names;
}

QWidget* QtNavigator::currentScreen() const
{
    return screens_.empty() ? nullptr : screens_.back().widget.get();
}

void QtNavigator::add(Entry entry)
{
    QWidget* screen = entry.widget.get();
    // Listed before the stack may show it (an empty stack shows what it is given at once): a
    // screen that asks on its first show whether it is on top is told that it is.
    screens_.push_back(std::move(entry));
    host_.addWidget(screen);
    showTop();
}

QtNavigator::Entry QtNavigator::takeTop()
{
    parkFocus(nullptr);
    Entry top = std::move(screens_.back());
    screens_.pop_back();
    host_.removeWidget(top.widget.get());
    return top;
}

void QtNavigator::dispose(std::unique_ptr<QWidget> widget)
{
    // A screen often closes itself from its own handler: it is deleted once that handler returns.
    // Until then it takes no focus: an answer that arrives for it in between would draw the keys
    // into a page that is about to go, and leave them nowhere.
    if (!widget)
        return;
    widget->setEnabled(false);
    widget.release()->deleteLater();
}

void QtNavigator::parkFocus(const QWidget* keeper)
{
    // A focus left inside a page that goes away or under another would be moved by Qt to the next
    // Tab stop it finds (a control that may speak, like a menu button); it waits on the host while
    // the screens change, and the screen on top then gets it from focusScreen.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != &host_ && host_.isAncestorOf(focused) && !(keeper && keeper->isAncestorOf(focused)))
        host_.setFocus(Qt::OtherFocusReason);
}

void QtNavigator::focusScreen(Entry& entry)
{
    QWidget* screen = entry.widget.get();
    const bool firstShow = !entry.shown;
    entry.shown = true;
    // On its first show the screen's initial control (its focus proxy), unless the screen gave the
    // focus to a control itself while it was being shown; on its return, the control that had it.
    QWidget* last = screen->focusWidget();
    const bool lastUsable = last && last != screen && screen->isAncestorOf(last) && last->isVisibleTo(screen)
        && last->isEnabled();
    if (lastUsable && (!firstShow || !screen->focusProxy() || last == screen->focusProxy()))
        last->setFocus(Qt::OtherFocusReason);
    else
        screen->setFocus(Qt::OtherFocusReason);
}

void QtNavigator::showTop()
{
    if (screens_.empty())
        return;
    parkFocus(screens_.back().widget.get());
    host_.setCurrentWidget(screens_.back().widget.get());
    focusScreen(screens_.back());
}

void QtNavigator::deliver(Entry& entry, const QVariant& result)
{
    if (entry.onResult && (!entry.hasContext || entry.context))
        entry.onResult(result);
}

void closeScreens(Platform& platform, QtNavigator& navigator)
{
    Q_ASSERT(platform.navigator.get() == &navigator);
    navigator.closeEverything();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform.dialogs.reset();
    platform.navigator.reset();
}
