#include "core/platform/secret_store.h"

#include "core/platform/preferences.h"
#include "support/busy_machine.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/private_session_bus.h"
#include "support/scratch_daemon.h"

#include <gtest/gtest.h>

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <ostream>

namespace {

const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString loginKeyring = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QString readAliasCall = QStringLiteral("org.freedesktop.Secret.Service.ReadAlias /org/freedesktop/secrets");
const QString lockedCall
    = QStringLiteral("org.freedesktop.DBus.Properties.Get /org/freedesktop/secrets/collection/login Locked");

enum class AliasAnswer { Login, NoKeyring, NoAnswer, NoSuchMethod };
enum class LockedAnswer { Unlocked, Locked, NoAnswer, Error, NotABoolean };

// A stand-in for the desktop's secret service: it answers the question of the default keyring as
// told, answers what a keyring client asks to read (a plain session; no items, or an older token
// in the locked keyring) and a new item in the open keyring, refuses the rest, and writes down
// every call it gets. It serves on its own thread, so that a caller
// blocked on the bus is answered.
class SecretServiceStandIn final : public QDBusVirtualObject {
public:
    void setAnswers(AliasAnswer alias, LockedAnswer locked)
    {
        const QMutexLocker lock(&mutex_);
        alias_ = alias;
        locked_ = locked;
    }
    QStringList calls() const
    {
        const QMutexLocker lock(&mutex_);
        return calls_;
    }
    void clearCalls()
    {
        const QMutexLocker lock(&mutex_);
        calls_.clear();
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QMutexLocker lock(&mutex_);
        QString call = message.interface() + u'.' + message.member() + u' ' + message.path();
        if (message.member() == QStringLiteral("Get") && message.arguments().size() == 2)
            call += u' ' + message.arguments().at(1).toString();
        calls_.append(call);

        const QString member = message.member();
        QDBusConnection bus(connection);
        if (member == QStringLiteral("ReadAlias")) {
            switch (alias_) {
            case AliasAnswer::Login:
                return bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(loginKeyring))));
            case AliasAnswer::NoKeyring:
                return bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))));
            case AliasAnswer::NoAnswer:
                return true;
            case AliasAnswer::NoSuchMethod:
                break;
            }
        } else if (member == QStringLiteral("Get") && message.path() == loginKeyring) {
            switch (locked_) {
            case LockedAnswer::Unlocked:
            case LockedAnswer::Locked:
                return bus.send(message.createReply(
                    QVariant::fromValue(QDBusVariant(QVariant(locked_ == LockedAnswer::Locked)))));
            case LockedAnswer::NotABoolean:
                return bus.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant(QStringLiteral("yes"))))));
            case LockedAnswer::NoAnswer:
                return true;
            case LockedAnswer::Error:
                break;
            }
        } else if (member == QStringLiteral("GetAll")) {
            return bus.send(message.createReply(QVariant::fromValue(QVariantMap())));
        } else if (member == QStringLiteral("OpenSession")) {
            if (message.arguments().value(0).toString() == QStringLiteral("plain"))
                return bus.send(message.createReply({QVariant::fromValue(QDBusVariant(QVariant(QString()))),
                    QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/session/1")))}));
            return bus.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.NotSupported"), QStringLiteral("plain only")));
        } else if (member == QStringLiteral("CreateItem") && locked_ == LockedAnswer::Unlocked) {
            return bus.send(message.createReply({QVariant::fromValue(QDBusObjectPath(loginKeyring + QStringLiteral("/2"))),
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))}));
        } else if (member == QStringLiteral("SearchItems")) {
            // A locked keyring holds an older token: a client that reads it has to unlock it.
            QList<QDBusObjectPath> lockedItems;
            if (locked_ == LockedAnswer::Locked)
                lockedItems.append(QDBusObjectPath(loginKeyring + QStringLiteral("/1")));
            return bus.send(message.createReply(
                {QVariant::fromValue(QList<QDBusObjectPath>()), QVariant::fromValue(lockedItems)}));
        }
        return bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
    }

private:
    mutable QMutex mutex_;
    AliasAnswer alias_ = AliasAnswer::Login;
    LockedAnswer locked_ = LockedAnswer::Unlocked;
    QStringList calls_;
};

// The stand-in on its own connection and thread, as "org.freedesktop.secrets" on the bus.
class StandInService {
public:
    explicit StandInService(const QString& address)
        : connection_(QDBusConnection::connectToBus(address, QStringLiteral("secret-service-stand-in")))
    {
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        // Registered before it moves, so that what the bus hangs on it moves along.
        registered_ = connection_.registerVirtualObject(servicePath, standIn_.get(), QDBusConnection::SubPath);
        standIn_->moveToThread(&thread_);
        thread_.start();
        registered_ = registered_ && connection_.registerService(QStringLiteral("org.freedesktop.secrets"));
    }
    ~StandInService()
    {
        connection_.unregisterObject(servicePath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("secret-service-stand-in"));
        thread_.quit();
        thread_.wait();
    }
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    bool ready() const { return connection_.isConnected() && registered_; }
    QString uniqueName() const { return connection_.baseService(); }
    void leaveTheBusName() { connection_.unregisterService(QStringLiteral("org.freedesktop.secrets")); }
    SecretServiceStandIn& standIn() { return *standIn_; }

private:
    QDBusConnection connection_;
    QThread thread_;
    std::unique_ptr<SecretServiceStandIn> standIn_ = std::make_unique<SecretServiceStandIn>();
    bool registered_ = false;
};

// The calls that are not the question of the default keyring: a keyring client's reads and
// writes, and the Unlock that opens the prompt.
QStringList callsBeyondTheQuestion(const QStringList& calls)
{
    QStringList beyond;
    for (const QString& call : calls)
        if (call != readAliasCall && call != lockedCall)
            beyond.append(call);
    return beyond;
}

// ---- the question, asked on a connection of the test's own ----

struct QuestionCase {
    const char* name;
    AliasAnswer alias;
    LockedAnswer locked;
    DefaultKeyring expected;
    QStringList expectedCalls;
};

void PrintTo(const QuestionCase& c, std::ostream* os)
{
    *os << c.name;
}

class DefaultKeyringQuestion : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(DefaultKeyringQuestion, IsAskedWithoutAnyCallThatPrompts)
{
    const QuestionCase& c = GetParam();
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    StandInService service(bus.address());
    ASSERT_TRUE(service.ready());
    service.standIn().setAnswers(c.alias, c.locked);
    {
        QDBusConnection asker = QDBusConnection::connectToBus(bus.address(), QStringLiteral("asker"));
        ASSERT_TRUE(asker.isConnected());
        // A service that does not answer is waited for a short while only; one that answers is
        // given all the time a busy machine may need.
        const bool answers = c.alias != AliasAnswer::NoAnswer && c.locked != LockedAnswer::NoAnswer;
        QElapsedTimer clock;
        clock.start();
        const DefaultKeyring state = askDefaultKeyring(asker, answers ? busyMachineLimitMs : 300);
        EXPECT_EQ(state, c.expected);
        // The bus's own time-out (25 s) would hold up the start-up that long.
        if (!answers) {
            EXPECT_LT(clock.elapsed(), 20000);
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("asker"));
    EXPECT_EQ(service.standIn().calls(), c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(Answers, DefaultKeyringQuestion,
    ::testing::Values(
        QuestionCase {"open", AliasAnswer::Login, LockedAnswer::Unlocked, DefaultKeyring::Open, {readAliasCall, lockedCall}},
        QuestionCase {"locked", AliasAnswer::Login, LockedAnswer::Locked, DefaultKeyring::Locked, {readAliasCall, lockedCall}},
        QuestionCase {"missing", AliasAnswer::NoKeyring, LockedAnswer::Unlocked, DefaultKeyring::Missing, {readAliasCall}},
        QuestionCase {"alias unanswered", AliasAnswer::NoAnswer, LockedAnswer::Unlocked, DefaultKeyring::Silent, {readAliasCall}},
        QuestionCase {"lock unanswered", AliasAnswer::Login, LockedAnswer::NoAnswer, DefaultKeyring::Silent,
            {readAliasCall, lockedCall}},
        QuestionCase {"lock refused", AliasAnswer::Login, LockedAnswer::Error, DefaultKeyring::Unclear, {readAliasCall, lockedCall}},
        QuestionCase {"lock not a yes or no", AliasAnswer::Login, LockedAnswer::NotABoolean, DefaultKeyring::Unclear,
            {readAliasCall, lockedCall}},
        QuestionCase {"no aliases", AliasAnswer::NoSuchMethod, LockedAnswer::Unlocked, DefaultKeyring::NoService, {readAliasCall}}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(DefaultKeyringQuestion, WithoutAServiceOrABusLeavesTheChoiceToTheKeychain)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    {
        QDBusConnection asker = QDBusConnection::connectToBus(bus.address(), QStringLiteral("asker"));
        ASSERT_TRUE(asker.isConnected());
        EXPECT_EQ(askDefaultKeyring(asker, busyMachineLimitMs), DefaultKeyring::NoService);
        const QDBusConnection noBus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + bus.address().mid(10) + QStringLiteral("-none"), QStringLiteral("no-bus"));
        ASSERT_FALSE(noBus.isConnected());
        EXPECT_EQ(askDefaultKeyring(noBus, busyMachineLimitMs), DefaultKeyring::NoService);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("asker"));
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

// ---- the store, with the stand-in as the session's secret service ----

// The process's session bus (and the keychain library's) is the private one: both connect once,
// on first use, so every store test of a process shares one bus and one stand-in.
class KeychainStoreOnAPrivateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus_ = std::make_unique<PrivateSessionBus>();
        if (!bus_->start())
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
        service_ = std::make_unique<StandInService>(bus_->address());
    }
    static void TearDownTestSuite()
    {
        service_.reset();
        bus_.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(service_ && service_->ready()) << bus_->error().toStdString();
        QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
        ASSERT_TRUE(names && names->serviceOwner(QStringLiteral("org.freedesktop.secrets")).value() == service_->uniqueName())
            << "the session bus was connected elsewhere before this test: run it in a process of its own";
        service_->standIn().clearCalls();
    }
    SecretServiceStandIn& standIn() { return service_->standIn(); }

    // Runs a keychain read of the test's own to its end, the keyring open so that the read itself
    // asks nothing to be unlocked. The keychain runs its jobs one after the other, so a job that a
    // store queued before has reached the service by then.
    void readThroughTheKeychain()
    {
        standIn().setAnswers(AliasAnswer::Login, LockedAnswer::Unlocked);
        QKeychain::ReadPasswordJob job(QStringLiteral("korumbela-test"));
        job.setAutoDelete(false);
        job.setKey(QStringLiteral("barrier"));
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(busyMachineLimitMs, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
    }

    static std::unique_ptr<PrivateSessionBus> bus_;
    static std::unique_ptr<StandInService> service_;
};

std::unique_ptr<PrivateSessionBus> KeychainStoreOnAPrivateBus::bus_;
std::unique_ptr<StandInService> KeychainStoreOnAPrivateBus::service_;

const QString token = QStringLiteral("token-7f3a9c");

bool logMentions(const LogCapture& log, const QString& text)
{
    for (const QString& line : log.lines())
        if (line.contains(text))
            return true;
    return false;
}

struct OutOfUseCase {
    AliasAnswer alias;
    LockedAnswer locked;
    const char* why;
};

TEST_F(KeychainStoreOnAPrivateBus, AKeyringThatWouldPromptIsNeverUsedAndTheTokenLivesInMemory)
{
    const OutOfUseCase cases[] = {
        {AliasAnswer::Login, LockedAnswer::Locked, "the default keyring is locked"},
        {AliasAnswer::NoKeyring, LockedAnswer::Unlocked, "the secret service has no default keyring"},
        {AliasAnswer::Login, LockedAnswer::Error, "the secret service does not say whether its default keyring is locked"},
        {AliasAnswer::NoAnswer, LockedAnswer::Unlocked, "the secret service did not answer"},
    };
    for (const OutOfUseCase& c : cases) {
        SCOPED_TRACE(c.why);
        standIn().clearCalls();
        standIn().setAnswers(c.alias, c.locked);
        LogCapture log;
        FakePreferences preferences;
        KeychainSecretStore store(QStringLiteral("korumbela"), preferences);
        store.preload({QStringLiteral("access_token")});
        EXPECT_EQ(store.read(QStringLiteral("access_token")), std::nullopt);
        EXPECT_TRUE(log.contains(QStringLiteral("No credential store (") + QString::fromLatin1(c.why)
            + QStringLiteral("): secrets are kept in memory for this run and not persisted")))
            << log.lines().join(u'\n').toStdString();

        store.write(QStringLiteral("access_token"), token);
        EXPECT_EQ(store.read(QStringLiteral("access_token")), token);
        store.remove(QStringLiteral("access_token"));
        EXPECT_EQ(store.read(QStringLiteral("access_token")), std::nullopt);
        store.write(QStringLiteral("access_token"), token);
        readThroughTheKeychain();

        // Asked once; no read, write or unlock of the store's own ever reached the service.
        EXPECT_EQ(store.read(QStringLiteral("access_token")), token);
        const QStringList calls = standIn().calls();
        EXPECT_EQ(calls.count(readAliasCall), 1) << calls.join(u'\n').toStdString();
        for (const QString& call : callsBeyondTheQuestion(calls)) {
            EXPECT_FALSE(call.contains(QStringLiteral("Unlock")) || call.contains(QStringLiteral("CreateItem"))
                || call.contains(QStringLiteral("/collection/")))
                << call.toStdString();
        }
        EXPECT_FALSE(logMentions(log, token));
    }
}

TEST_F(KeychainStoreOnAPrivateBus, AnOpenKeyringIsReadAndOneLockedDuringTheRunIsLeftAlone)
{
    standIn().setAnswers(AliasAnswer::Login, LockedAnswer::Unlocked);
    LogCapture log;
    FakePreferences preferences;
    KeychainSecretStore store(QStringLiteral("korumbela"), preferences);
    store.preload({QStringLiteral("access_token")});
    // The keychain asked the service for the token and found none.
    EXPECT_TRUE(callsBeyondTheQuestion(standIn().calls()).contains(
        QStringLiteral("org.freedesktop.Secret.Service.SearchItems /org/freedesktop/secrets")))
        << standIn().calls().join(u'\n').toStdString();
    EXPECT_EQ(store.read(QStringLiteral("access_token")), std::nullopt);
    EXPECT_FALSE(log.hasLineStartingWith(QStringLiteral("No credential store")))
        << log.lines().join(u'\n').toStdString();

    // Locked while the program runs (the learner locked it, or the desktop did): the login's token
    // stays in memory instead of bringing up the keyring's prompt.
    standIn().setAnswers(AliasAnswer::Login, LockedAnswer::Locked);
    standIn().clearCalls();
    store.write(QStringLiteral("access_token"), token);
    readThroughTheKeychain();
    EXPECT_EQ(store.read(QStringLiteral("access_token")), token);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "No credential store (the default keyring is locked): secrets are kept in memory for this run and not persisted")));
    for (const QString& call : callsBeyondTheQuestion(standIn().calls())) {
        EXPECT_FALSE(call.contains(QStringLiteral("Unlock")) || call.contains(QStringLiteral("CreateItem"))
            || call.contains(QStringLiteral("/collection/")))
            << call.toStdString();
    }
    EXPECT_FALSE(logMentions(log, token));
}

TEST_F(KeychainStoreOnAPrivateBus, ATokenChangedWhileTheKeyringWasLockedIsNeverReadFromItLater)
{
    const QString searchCall = QStringLiteral("org.freedesktop.Secret.Service.SearchItems /org/freedesktop/secrets");
    // What a run with the keyring locked does to the token: a login, or a logout.
    const std::pair<const char*, std::function<void(KeychainSecretStore&)>> lockedRuns[] = {
        {"login", [](KeychainSecretStore& store) { store.write(QStringLiteral("access_token"), token); }},
        {"logout", [](KeychainSecretStore& store) { store.remove(QStringLiteral("access_token")); }},
    };
    for (const auto& [name, change] : lockedRuns) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString preferencesFile = folder.filePath(QStringLiteral("preferences.ini"));
        LogCapture log;

        standIn().setAnswers(AliasAnswer::Login, LockedAnswer::Locked);
        {
            QtPreferences preferences(preferencesFile);
            KeychainSecretStore store(QStringLiteral("korumbela"), preferences);
            store.preload({QStringLiteral("access_token")});
            change(store);
        }

        // The next run finds the keyring open, holding what an earlier run wrote: it reads nothing.
        standIn().setAnswers(AliasAnswer::Login, LockedAnswer::Unlocked);
        standIn().clearCalls();
        {
            QtPreferences preferences(preferencesFile);
            KeychainSecretStore store(QStringLiteral("korumbela"), preferences);
            store.preload({QStringLiteral("access_token")});
            EXPECT_EQ(store.read(QStringLiteral("access_token")), std::nullopt);
            EXPECT_FALSE(standIn().calls().contains(searchCall)) << standIn().calls().join(u'\n').toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("The keyring's copy of access_token is older than the last one: not read")));

            // The learner logs in: the keyring has the newest token once more.
            store.write(QStringLiteral("access_token"), QStringLiteral("token-2b81"));
            readThroughTheKeychain();
            EXPECT_EQ(standIn().calls().filter(QStringLiteral("org.freedesktop.Secret.Collection.CreateItem ")).size(), 1)
                << standIn().calls().join(u'\n').toStdString();
        }

        // And the run after reads it.
        standIn().clearCalls();
        {
            QtPreferences preferences(preferencesFile);
            KeychainSecretStore store(QStringLiteral("korumbela"), preferences);
            store.preload({QStringLiteral("access_token")});
            EXPECT_TRUE(standIn().calls().contains(searchCall)) << standIn().calls().join(u'\n').toStdString();
        }
        EXPECT_FALSE(logMentions(log, token));
    }
}

} // namespace
