/*
 * Checks how the server address, key and timeout are resolved from an override, stored preferences
 * and defaults, and how addresses are sorted into the server's own and accepted ones. Each test
 * builds a FakePlatform first and writes preferences through it; a changed value shows at the next
 * call. The address override is set by a static call apart from the preferences, so the test that
 * sets it also takes it back.
 */
#include "core/util/server_settings.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerSettings, DefaultsStoredValuesAndTheRunsOverride)
{
    FakePlatform fake;
    EXPECT_EQ(ServerSettings::baseUrl(), QUrl(ServerSettings::defaultBaseUrl));
    EXPECT_EQ(ServerSettings::apiKey(), ServerSettings::defaultApiKey);
    EXPECT_EQ(ServerSettings::transferTimeoutMs(), ServerSettings::defaultTransferTimeoutMs);

    fake.preferences.setString(QStringLiteral("server_base_url"), QStringLiteral("https://content.example.org/"));
    fake.preferences.setString(QStringLiteral("server_api_key"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    fake.preferences.setInt(QStringLiteral("server_transfer_timeout_ms"), 5000);
    EXPECT_EQ(ServerSettings::baseUrl(), QUrl(QStringLiteral("https://content.example.org/")));
    EXPECT_EQ(ServerSettings::apiKey(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(ServerSettings::transferTimeoutMs(), 5000);
    // The stored address ends in a slash and the path begins with one, yet the joined address has
    // a single slash between them.
    EXPECT_EQ(ServerSettings::serverUrl(QStringLiteral("/api/v2/users")),
        QUrl(QStringLiteral("https://content.example.org/api/v2/users")));

    // The override wins over the stored address. Clearing it brings back the stored address, not
    // the default.
    ServerSettings::setBaseUrlOverride(QUrl(QStringLiteral("http://127.0.0.1:9000")));
    EXPECT_EQ(ServerSettings::baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:9000")));
    ServerSettings::setBaseUrlOverride(std::nullopt);
    EXPECT_EQ(ServerSettings::baseUrl(), QUrl(QStringLiteral("https://content.example.org/")));

    // Unusable stored values count as not stored: text that is no address, an empty key and a
    // timeout of 0 each give the default.
    fake.preferences.setString(QStringLiteral("server_base_url"), QStringLiteral("not an address"));
    fake.preferences.setString(QStringLiteral("server_api_key"), QString());
    fake.preferences.setInt(QStringLiteral("server_transfer_timeout_ms"), 0);
    EXPECT_EQ(ServerSettings::baseUrl(), QUrl(ServerSettings::defaultBaseUrl));
    EXPECT_EQ(ServerSettings::apiKey(), ServerSettings::defaultApiKey);
    EXPECT_EQ(ServerSettings::transferTimeoutMs(), ServerSettings::defaultTransferTimeoutMs);
}

TEST(ServerSettings, TheDictionaryQueryTextIsKeptAsWritten)
{
    FakePlatform fake;
    // The second question mark and the empty last value must survive. Comparing the encoded bytes
    // would show any escaping or reordering.
    const QUrl url = ServerSettings::serverUrl(QStringLiteral("/api/v2/dictionary/lessons?Locale=HI?Accept=application/json&Api-Key="));
    EXPECT_EQ(url.toEncoded(),
        QByteArray("http://127.0.0.1:8080/api/v2/dictionary/lessons?Locale=HI?Accept=application/json&Api-Key="));
}

TEST(ServerSettings, WhichAddressesGetCredentialsAndWhichAreSentAtAll)
{
    FakePlatform fake;
    fake.preferences.setString(QStringLiteral("server_base_url"), QStringLiteral("https://content.example.org"));
    // The server's own address must match in scheme, host and port: capitals in the host do not
    // matter, and 443 equals no port under https. Another https host is accepted without being the
    // server, while plain http is accepted for loopback hosts but not for 10.0.0.1.
    const struct {
        const char* url;
        bool server;
        bool accepted;
    } cases[] = {
        {"https://content.example.org/api/v2/users", true, true},
        {"https://CONTENT.example.org:443/x", true, true},
        {"https://content.example.org:8443/x", false, true},
        {"http://content.example.org/x", false, false},
        {"https://cdn.example.org/a.zip", false, true},
        {"http://127.0.0.1:8080/a.zip", false, true},
        {"http://localhost/a.zip", false, true},
        {"http://[::1]:9/a.zip", false, true},
        {"http://10.0.0.1/a.zip", false, false},
        {"ftp://127.0.0.1/a.zip", false, false},
        {"file:///etc/passwd", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QLatin1String(c.url));
        EXPECT_EQ(ServerSettings::isServerAddress(url), c.server);
        EXPECT_EQ(ServerSettings::isAcceptedAddress(url), c.accepted);
    }
}

} // namespace
