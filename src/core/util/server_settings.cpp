/*
 * Resolves the content server's address, key, timeout and archive byte, and judges whether a given
 * address may be used. baseUrl() is the root: serverUrl() builds on it and isServerAddress()
 * compares with it, so an override or a changed preference reaches both together.
 * isAcceptedAddress() does not consult the settings and goes by scheme and host alone.
 */
#include "core/util/server_settings.h"

#include "core/platform/platform.h"
#include "core/platform/preferences.h"

#include <QHostAddress>

const QString ServerSettings::baseUrlKey = QStringLiteral("server_base_url");
const QString ServerSettings::apiKeyKey = QStringLiteral("server_api_key");
const QString ServerSettings::transferTimeoutKey = QStringLiteral("server_transfer_timeout_ms");
const QString ServerSettings::archiveKeyKey = QStringLiteral("content_archive_key");

// The local content server that scripts/run starts; a deployment stores its own address and key.
const QString ServerSettings::defaultBaseUrl = QStringLiteral("http://127.0.0.1:8080");
const QString ServerSettings::defaultApiKey = QStringLiteral("00000000000000000000000000000000");

namespace {

// A function-local static is built on first use, so the override does not depend on the order in
// which static objects are initialised.
std::optional<QUrl>& baseUrlOverride()
{
    static std::optional<QUrl> url;
    return url;
}

int portOf(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

QUrl ServerSettings::baseUrl()
{
    if (baseUrlOverride())
        return *baseUrlOverride();
    if (const auto stored = Platform::current().preferences->getString(baseUrlKey)) {
        const QUrl url(stored->trimmed());
        // The host check matters because "localhost:8080" parses with "localhost" as its scheme
        // and no host; such a text falls through to the default.
        if (url.isValid() && !url.host().isEmpty())
            return url;
    }
    return QUrl(defaultBaseUrl);
}

QString ServerSettings::apiKey()
{
    const auto stored = Platform::current().preferences->getString(apiKeyKey);
    return stored && !stored->isEmpty() ? *stored : defaultApiKey;
}

int ServerSettings::transferTimeoutMs()
{
    const auto stored = Platform::current().preferences->getInt(transferTimeoutKey);
    return stored && *stored > 0 ? *stored : defaultTransferTimeoutMs;
}

quint8 ServerSettings::archiveKey()
{
    const auto stored = Platform::current().preferences->getInt(archiveKeyKey);
    // The range is checked before narrowing: 256 cast to quint8 would silently become 0.
    return stored && *stored >= 0 && *stored <= 255 ? quint8(*stored) : defaultArchiveKey;
}

void ServerSettings::setBaseUrlOverride(const std::optional<QUrl>& url)
{
    baseUrlOverride() = url;
}

QUrl ServerSettings::serverUrl(const QString& pathAndQuery)
{
    QString base = baseUrl().toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    // Tolerant parsing keeps the query text as written, a second '?' included.
    return QUrl(base + pathAndQuery, QUrl::TolerantMode);
}

bool ServerSettings::isServerAddress(const QUrl& url)
{
    const QUrl base = baseUrl();
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && portOf(url) == portOf(base);
}

bool ServerSettings::isAcceptedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}
