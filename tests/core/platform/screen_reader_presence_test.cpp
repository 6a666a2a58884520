// A screen reader followed on the accessibility bus, not only by the desktop's setting: against the
// desktop's own accessibility bus (at-spi2-core's launcher and registry, started on demand by a
// session bus of the test's own), with a stand-in screen reader that listens to the focus there as
// Orca does, and goes as Orca ended by its process id goes: its connection closes.
#include "core/platform/qt_system_services.h"
#include "core/platform/screen_reader_presence.h"
#include "support/private_session_bus.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSignalSpy>

namespace {

TEST(ScreenReaderPresence, AListenerOfTheFocusIsAScreenReader)
{
    const struct {
        QStringList events;
        bool screenReader;
    } cases[] = {
        {{}, false},
        {{"Window:Activate", "Object:ChildrenChanged"}, false},
        {{"Object:StateChanged:Focused"}, true},
        {{"object:state-changed:focused"}, true},
        {{"Object:StateChanged:Selected", "Object:StateChanged:"}, true},
        {{"Object:StateChanged:Selected"}, false},
        {{"Object:"}, true},
        {{"focus:"}, true},
        {{""}, true}, // every event
        {{"Object:TextChanged"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenReaderPresence::listensToFocus(c.events), c.screenReader) << c.events.join(u' ').toStdString();
}

class ScreenReaderOnTheBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        session = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), sessionName));
        ASSERT_TRUE(session->isConnected());
        const QDBusMessage reply = session->call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << "no accessibility bus (the at-spi2-core package): " << reply.errorMessage().toStdString();
        accessibilityBus = reply.arguments().value(0).toString();
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(readerName);
        session.reset();
        QDBusConnection::disconnectFromBus(sessionName);
    }

    // The desktop's setting, as the desktop's control centre or Orca's own start changes it.
    void setScreenReaderEnabled(bool on)
    {
        QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled") << QVariant::fromValue(QDBusVariant(on));
        const QDBusMessage reply = session->call(set);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // A screen reader comes: a client of the accessibility bus that listens to these events.
    void screenReaderListensTo(const QString& event)
    {
        QDBusConnection reader = QDBusConnection::connectToBus(accessibilityBus, readerName);
        ASSERT_TRUE(reader.isConnected());
        QDBusMessage registration = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration << event << QStringList {} << QString();
        const QDBusMessage reply = reader.call(registration);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    // It goes without a word: its connection closes, as when it is ended by its process id.
    void screenReaderGoes() { QDBusConnection::disconnectFromBus(readerName); }

    const QString sessionName = QStringLiteral("presence-test-session");
    const QString readerName = QStringLiteral("presence-test-screen-reader");
    PrivateSessionBus bus {PrivateSessionBus::Services::desktops};
    std::unique_ptr<QDBusConnection> session;
    QString accessibilityBus;
};

TEST_F(ScreenReaderOnTheBus, IsPresentWhileItListensToTheFocus)
{
    ScreenReaderPresence presence(*session);
    QSignalSpy changes(&presence, &ScreenReaderPresence::changed);
    ASSERT_TRUE(waitUntil([&] { return presence.isPresent() == false; })) << "the registry answered: nobody listens";

    screenReaderListensTo(QStringLiteral("window:activate"));
    screenReaderListensTo(QStringLiteral("object:state-changed:focused"));
    ASSERT_TRUE(waitUntil([&] { return presence.isPresent() == true; }));
    screenReaderGoes();
    ASSERT_TRUE(waitUntil([&] { return presence.isPresent() == false; })) << "gone with its connection";
    EXPECT_EQ(changes.count(), 3);
}

// The program takes over when the screen reader goes, though the desktop's setting stays on; and it
// follows the setting as before while a screen reader is there.
TEST_F(ScreenReaderOnTheBus, RunsWhileTheSettingIsOnAndAScreenReaderIsThere)
{
    setScreenReaderEnabled(true);
    screenReaderListensTo(QStringLiteral("object:state-changed:focused"));
    DesktopScreenReaderStatus status(*session);
    QSignalSpy changes(&status, &ScreenReaderStatus::runningChanged);
    ASSERT_TRUE(waitUntil([&] { return status.isRunning(); }));

    screenReaderGoes();
    ASSERT_TRUE(waitUntil([&] { return !status.isRunning(); })) << "the setting alone stays on";
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().value(0).toBool(), false);

    screenReaderListensTo(QStringLiteral("object:state-changed:focused"));
    ASSERT_TRUE(waitUntil([&] { return status.isRunning(); })) << "a screen reader started again";
    setScreenReaderEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return !status.isRunning(); })) << "the desktop's setting turned off";
}

} // namespace
