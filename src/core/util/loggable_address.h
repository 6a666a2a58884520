#pragma once

#include <QString>
#include <QUrl>

class QNetworkReply;

// Addresses in log lines. A signed address (a media archive handed out by the server) carries its
// signature in the query, so a log line shows an address by its scheme, host, port and path only:
// never the query, the fragment or a user name and password.

// The address as a log line may show it.
QString loggableAddress(const QUrl& url);

// Free text (a network error) with every address in it cut down to what loggableAddress keeps.
QString withLoggableAddresses(const QString& text);

// The reply's error text for the log: Qt puts the whole address into it ("Error transferring
// https://…?signature=… - server replied: Forbidden").
QString loggableNetworkError(const QNetworkReply& reply);
