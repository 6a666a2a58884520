#include "core/util/loggable_address.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

QString loggableAddress(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
}

QString withLoggableAddresses(const QString& text)
{
    // Up to the first blank: an address written into a sentence ends there.
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://\S+)"));
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = address.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        QString found = match.captured();
        // Whatever follows a query or fragment mark is dropped, even when the rest is no valid address.
        const qsizetype mark = found.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (mark >= 0)
            found.truncate(mark);
        result += loggableAddress(QUrl(found));
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString loggableNetworkError(const QNetworkReply& reply)
{
    QString text = reply.errorString();
    // Qt writes the address in a decoded form that may hold blanks: replace the reply's own
    // addresses whole before looking for any other.
    for (const QUrl& url : {reply.url(), reply.request().url()}) {
        if (url.isEmpty())
            continue;
        const QString safe = loggableAddress(url);
        for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()}) {
            if (!form.isEmpty())
                text.replace(form, safe);
        }
    }
    return withLoggableAddresses(text);
}
