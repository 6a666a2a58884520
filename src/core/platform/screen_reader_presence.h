#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <optional>

// Whether a screen reader is on the desktop's accessibility bus (AT-SPI) now: a client that listens
// to the focus there, as a screen reader does to say where it went. The bus's registry of event
// listeners is asked when this is made and again each time a listener comes or goes; a client's
// listeners go with its connection, so a screen reader that ended without telling the desktop
// (ended by its process id, or crashed) is gone from here at once.
class ScreenReaderPresence final : public QObject {
    Q_OBJECT
public:
    // Over the session bus, on which the accessibility bus's launcher tells its address.
    explicit ScreenReaderPresence(const QDBusConnection& sessionBus, QObject* parent = nullptr);
    ~ScreenReaderPresence() override;

    // Unknown until the registry has answered, and for good without an accessibility bus.
    std::optional<bool> isPresent() const { return present_; }

    // Whether one of the events registered (as the registry names them, "Object:StateChanged:Focused",
    // or as a client asks for them, "object:state-changed:focused") takes in the focus's.
    static bool listensToFocus(const QStringList& events);

signals:
    void changed();

private slots:
    void askRegistry();

private:
    void follow(const QString& address);
    void take(const QStringList& events);

    QString connectionName_;
    std::optional<QDBusConnection> bus_;
    std::optional<bool> present_;
    quint64 asked_ = 0; // the last question asked: an older answer is passed over
};
