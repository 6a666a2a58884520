#include "core/platform/qt_navigator.h"

#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

QtNavigator::QtNavigator(QStackedWidget& host, RouteResolver resolver)
    : host_(host)
    , resolver_(std::move(resolver))
{
}

QtNavigator::~QtNavigator()
{
    for (auto& d : dialogs_)
        d.widget.reset();
    for (auto& s : screens_) {
        host_.removeWidget(s.widget.get());
        s.widget.reset();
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
    while (!dialogs_.empty())
        dispose(takeTop().widget);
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
    // The replacing screen inherits the result handler of the one it replaces.
    Entry old = std::move(screens_.back());
    screens_.pop_back();
    host_.removeWidget(old.widget.get());
    add({name, factory(), old.context, old.hasContext, std::move(old.onResult)});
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
    w->show();
    w->setFocus();
}

void QtNavigator::closeDialog(const QVariant& result)
{
    if (dialogs_.empty())
        return;
    Entry top = std::move(dialogs_.back());
    dialogs_.pop_back();
    top.widget->hide();
    dispose(std::move(top.widget));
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
    deliver(entry, result);
    return true;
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
    host_.addWidget(entry.widget.get());
    screens_.push_back(std::move(entry));
    showTop();
}

QtNavigator::Entry QtNavigator::takeTop()
{
    Entry top = std::move(screens_.back());
    screens_.pop_back();
    host_.removeWidget(top.widget.get());
    return top;
}

void QtNavigator::dispose(std::unique_ptr<QWidget> widget)
{
    // A screen often closes itself from its own handler: it is deleted once that handler returns.
    if (widget)
        widget.release()->deleteLater();
}

void QtNavigator::showTop()
{
    if (screens_.empty())
        return;
    QWidget* w = screens_.back().widget.get();
    host_.setCurrentWidget(w);
    w->setFocus();
}

void QtNavigator::deliver(Entry& entry, const QVariant& result)
{
    if (entry.onResult && (!entry.hasContext || entry.context))
        entry.onResult(result);
}
