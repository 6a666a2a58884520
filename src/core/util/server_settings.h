#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where the content server is and how requests to it are made. Each value is read from the
// preferences at the moment of use, so a change applies to the next request; an absent or unusable
// value gives the default below. These defaults are the only place the values are written down.
//
// Preference keys:
//   "server_base_url"             the base address; every path under /api/v2/ is appended to it
//   "server_api_key"              the value of the `Api-Key` header
//   "server_transfer_timeout_ms"  a request without any transfer for this long is given up
//   "content_archive_key"         the byte that scrambles a content archive file (0 to 255)
//
// The command line can override the base address for one run (setBaseUrlOverride); the override
// is not stored.
class ServerSettings {
public:
    static const QString baseUrlKey;
    static const QString apiKeyKey;
    static const QString transferTimeoutKey;

    static const QString defaultBaseUrl;
    static const QString defaultApiKey;
    static constexpr int defaultTransferTimeoutMs = 30000;
    static const QString archiveKeyKey;
    // The same byte as the one that scrambled the archives handed out to learners.
    static constexpr quint8 defaultArchiveKey = 0xA7;

    static QUrl baseUrl();
    static QString apiKey();
    static int transferTimeoutMs();
    // Never logged.
    static quint8 archiveKey();

    // For this run only; nothing restores the stored address.
    static void setBaseUrlOverride(const std::optional<QUrl>& url);

    // The base address followed by a path (with its query text, kept exactly as given).
    static QUrl serverUrl(const QString& pathAndQuery);
    // True when url has the scheme, host and port of the base address: only such requests carry
    // the session token and the `Api-Key`.
    static bool isServerAddress(const QUrl& url);
    // The addresses we send anything to: https, or http to this computer.
    static bool isAcceptedAddress(const QUrl& url);
};
