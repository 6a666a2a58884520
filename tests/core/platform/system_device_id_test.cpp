/*
 * Pins down the device id that is derived from a machine id. A table compares the keyed hash with
 * known values; further tests build SystemDeviceId with a lambda in place of the machine's own id
 * and check that the result is stable, or made once and kept in the preferences when there is no
 * machine id. The last test follows the id through a login to the loopback server's recorded
 * request.
 */
#include "core/platform/qt_system_services.h"

#include "home/data/datasource/local_sf_storage.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

struct DerivedCase {
    const char* machineId;
    const char* deviceId;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DerivedCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const DerivedCase& c, std::ostream* out)
{
    *out << "machine id \"" << c.machineId << '"';
}

class ApplicationSpecificIdTable : public ::testing::TestWithParam<DerivedCase> {};

// The expected values are those of `systemd-id128 machine-id --app-specific=0e35d6f3aa084be4b8517139775f6786`
// on a machine with that id (the same HMAC-SHA256, keyed by the machine id's 16 bytes).
TEST_P(ApplicationSpecificIdTable, IsTheKeyedHashOfTheMachineId)
{
    const QByteArray machineId(GetParam().machineId);
    const QString derived = SystemDeviceId::applicationSpecificId(machineId);
    EXPECT_EQ(derived, QString::fromLatin1(GetParam().deviceId));
    // Dashes are removed on both sides and case is ignored, so a different grouping or spelling of
    // the digits cannot hide a copy of the machine id.
    EXPECT_FALSE(QString(derived).remove(u'-').contains(QString::fromLatin1(machineId).remove(u'-'), Qt::CaseInsensitive));
}

// The first three rows spell one id with and without a trailing newline or dashes and must agree.
// The last is not hex at all and still has to give a fixed id.
INSTANTIATE_TEST_SUITE_P(MachineIds, ApplicationSpecificIdTable,
    ::testing::Values(DerivedCase {"b08dfa6083e7567a1921a715000001fb", "97acc062-b6a9-46a9-a6c6-a27d5e1cb7c0"},
        DerivedCase {"b08dfa6083e7567a1921a715000001fb\n", "97acc062-b6a9-46a9-a6c6-a27d5e1cb7c0"},
        // Windows gives its machine GUID in text form: the same 16 bytes.
        DerivedCase {"b08dfa60-83e7-567a-1921-a715000001fb", "97acc062-b6a9-46a9-a6c6-a27d5e1cb7c0"},
        DerivedCase {"00112233445566778899aabbccddeeff", "e1d75e1a-4537-4b39-9fa8-042ff30b3eb1"},
        DerivedCase {"not-a-hex-id", "d50c58c6-ff2d-4e28-ae26-6abce166a844"}));

TEST(SystemDeviceId, IsStableAndNeverTheMachineIdItself)
{
    FakePlatform fake;
    const QByteArray machineId = "b08dfa6083e7567a1921a715000001fb";
    const SystemDeviceId device(fake.preferences, [&] { return machineId; });
    const QString id = device.deviceId();
    EXPECT_EQ(device.deviceId(), id);
    EXPECT_EQ(SystemDeviceId(fake.preferences, [&] { return machineId; }).deviceId(), id) << "the same on the next run";
    EXPECT_NE(id.toLatin1().replace('-', QByteArray()), machineId);
    // Only the last hex digit differs, fc instead of fb, and that is enough for another id.
    EXPECT_NE(SystemDeviceId(fake.preferences, [] { return QByteArray("b08dfa6083e7567a1921a715000001fc"); }).deviceId(), id);
}

TEST(SystemDeviceId, WithoutAMachineIdAnIdIsMadeOnceAndKept)
{
    FakePlatform fake;
    const SystemDeviceId device(fake.preferences, [] { return QByteArray(); });
    const QString made = device.deviceId();
    EXPECT_FALSE(made.isEmpty());
    // The two objects share nothing but the preferences, so an equal id can only have come from
    // there.
    EXPECT_EQ(SystemDeviceId(fake.preferences, [] { return QByteArray(); }).deviceId(), made);
}

TEST(SystemDeviceId, TheServerGetsTheDerivedIdAtLogin)
{
    ServerHarness h;
    const QByteArray machineId = "b08dfa6083e7567a1921a715000001fb";
    h.fake.platform.deviceId = std::make_unique<SystemDeviceId>(h.fake.preferences, [&] { return machineId; });
    // Answers whatever is requested with a token, so that the login call gets a reply and done is
    // called.
    h.server.setFallback([](const auto&) {
        return LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("token"), QStringLiteral("t")}}}});
    });
    awaitResult<APIResponse>(
        [&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); });
    // An assertion that ends the test, because first() below needs a request to be there.
    ASSERT_EQ(h.server.requests().size(), 1);
    EXPECT_EQ(h.server.requests().first().json.toObject().value(QLatin1String("device_id")).toString(),
        QStringLiteral("97acc062-b6a9-46a9-a6c6-a27d5e1cb7c0"));
    // Searches the raw body and not just device_id, so the machine id may not turn up in another
    // field either.
    EXPECT_FALSE(h.server.requests().first().body.contains(machineId));
}

} // namespace
