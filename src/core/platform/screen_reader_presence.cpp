/*
 * Works out from the accessibility bus whether some client listens to focus events. The
 * constructor asks the session bus for the accessibility bus's address, follow() connects there
 * and subscribes to the registry, and askRegistry() fetches the listener list at once and again
 * after each registration signal. take() turns a list into present or not and emits changed() when
 * that differs from before. The questions are asynchronous, so present_ stays unset until the
 * first answer arrives.
 */
#include "core/platform/screen_reader_presence.h"

#include "core/platform/log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <atomic>

namespace {

const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString registryInterface = QStringLiteral("org.a11y.atspi.Registry");

// An event's name in one spelling: "object:statechanged:focused".
QString plainEvent(const QString& event)
{
    // Lower case, no hyphens and no trailing colons: "Object:StateChanged:Focused" and
    // "object:state-changed:focused" become equal, "object:" becomes "object", and ":" becomes the
    // empty name of a listener to everything.
    QString plain = event.toLower();
    plain.remove(u'-');
    while (plain.endsWith(u':'))
        plain.chop(1);
    return plain;
}

// A reply of another shape gives an empty list, which take() reads as no listener.
QStringList eventsOf(const QDBusMessage& reply)
{
    QStringList events;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return events;
    const auto listeners = reply.arguments().constFirst().value<QDBusArgument>();
    // The signature is checked first because the extraction below fits only an array of string
    // pairs.
    if (listeners.currentSignature() != QLatin1String("a(ss)"))
        return events;
    listeners.beginArray();
    while (!listeners.atEnd()) {
        QString client;
        QString event;
        listeners.beginStructure();
        // The client's name is not used, but it comes first in the pair and must be read to reach
        // the event.
        listeners >> client >> event;
        listeners.endStructure();
        events << event;
    }
    listeners.endArray();
    return events;
}

} // namespace

ScreenReaderPresence::ScreenReaderPresence(const QDBusConnection& sessionBus, QObject* parent)
    : QObject(parent)
{
    // Qt shares connections by name, so each object needs its own; otherwise destroying one would
    // disconnect the other.
    static std::atomic<int> made = 0;
    connectionName_ = QStringLiteral("korumbela-accessibility-bus-%1").arg(++made);
    if (!sessionBus.isConnected())
        return;
    const QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Asked without waiting: a bus that is slow to answer must not hold up the start.
    auto* watcher = new QDBusPendingCallWatcher(sessionBus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QString> reply = *call;
        call->deleteLater();
        // On an error or an empty address nothing more is asked, and isPresent() stays unknown.
        if (!reply.isError() && !reply.value().isEmpty())
            follow(reply.value());
    });
}

// bus_ is set only after a successful connect; follow() itself gives up the name of a failed one.
ScreenReaderPresence::~ScreenReaderPresence()
{
    if (bus_)
        QDBusConnection::disconnectFromBus(connectionName_);
}

// Whole names are compared, not beginnings: "object:statechanged" matches,
// "object:statechanged:selected" does not.
bool ScreenReaderPresence::listensToFocus(const QStringList& events)
{
    // A listener of every event, of every object event or state change, or of the focus itself.
    static const QStringList focusEvents {QString(), QStringLiteral("object"), QStringLiteral("object:statechanged"),
        QStringLiteral("object:statechanged:focused"), QStringLiteral("focus")};
    for (const QString& event : events)
        if (focusEvents.contains(plainEvent(event)))
            return true;
    return false;
}

void ScreenReaderPresence::follow(const QString& address)
{
    // Qt's own bridge connects to the same bus on this thread, as soon as accessibility is on.
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    if (!bus.isConnected()) {
        Log::write(QStringLiteral("The accessibility bus could not be reached: a screen reader is taken to run while the desktop says so"));
        // A failed connection also stays registered under its name until it is removed.
        QDBusConnection::disconnectFromBus(connectionName_);
        return;
    }
    // Must be set before askRegistry(), which does nothing without it.
    bus_ = bus;
    // Subscribed before the first question, so a listener that comes after the answer was made up
    // leads to a new one. The slot takes no parameters, so the signals' arguments are dropped.
    for (const char* signal : {"EventListenerRegistered", "EventListenerDeregistered"})
        bus.connect(registryService, registryPath, registryInterface, QLatin1String(signal), this, SLOT(askRegistry()));
    askRegistry();
}

void ScreenReaderPresence::askRegistry()
{
    if (!bus_)
        return;
    // Each question is numbered. If two signals come quickly, questions 2 and 3 are both under
    // way; the answer to 2 no longer equals asked_ and is ignored.
    const quint64 question = ++asked_;
    const QDBusMessage get
        = QDBusMessage::createMethodCall(registryService, registryPath, registryInterface, QStringLiteral("GetRegisteredEvents"));
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        // A failed question leaves the last known presence in place.
        if (question != asked_ || call->isError())
            return;
        take(eventsOf(call->reply()));
    });
}

void ScreenReaderPresence::take(const QStringList& events)
{
    const bool present = listensToFocus(events);
    // An unset optional equals neither true nor false, so the first answer emits changed() even
    // when it is false. That matters to a listener that took "unknown" for present.
    if (present_ == present)
        return;
    present_ = present;
    emit changed();
}
