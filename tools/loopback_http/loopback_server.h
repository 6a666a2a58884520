#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <deque>
#include <functional>
#include <map>
#include <optional>

// An HTTP server on 127.0.0.1, on a given port or one of the system's choosing. It answers each
// method and path with scripted answers (the last one repeats), records every request, and can
// answer any status, hang without answering, or stand for a refused connection. The tests script
// it; the local content server answers through its responders.
class LoopbackServer final : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Request {
        QString method;
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QJsonValue json; // the body parsed as JSON, undefined when it is not JSON

        // The value of a header (any case); empty when it is absent or empty.
        QByteArray header(const QByteArray& name) const;
        // Tells an empty header from an absent one.
        bool hasHeader(const QByteArray& name) const;
    };

    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hang = false;
        // Kept back until releaseHeld() is called.
        bool hold = false;
        // Body offsets, ascending, at which sending stops until the next releaseHeld(): the body
        // arrives in parts (after the head, which a held answer also keeps back).
        QList<qsizetype> pauseAt;
        // When not negative: the connection closes once this many bytes of the body are sent,
        // though the head announced them all (a transfer cut off).
        qsizetype closeAt = -1;
        // The length the head announces instead of the body's.
        std::optional<qint64> announcedLength;
        // Without it the head announces no length: the body ends where the connection closes.
        bool announcesLength = true;

        static Answer json(const QJsonValue& value, int status = 200);
        static Answer hanging();
        static Answer held(Answer answer);
    };

    using Responder = std::function<Answer(const Request&)>;

    LoopbackServer();
    ~LoopbackServer() override;

    // Starts listening on port (0: one of the system's choosing); false when it could not be had.
    bool start(quint16 port = 0);
    quint16 port() const { return port_; }
    QUrl url(const QString& path = QString()) const;
    // An address on which nothing listens: a connection to it is refused.
    static QUrl refusedUrl();

    // Queues an answer for method and path ("GET", "/api/v2/users").
    void answer(const QString& method, const QString& path, Answer answer);
    // Queues an answer for the next request of method and path only, before the scripted ones and
    // the responder, which answer the later ones as before.
    void answerOnce(const QString& method, const QString& path, Answer answer);
    // Answers method and path by a function of the request.
    void respond(const QString& method, const QString& path, Responder responder);
    // The answer to requests that nothing was scripted for (404 by default).
    void setFallback(Responder responder) { fallback_ = std::move(responder); }

    // Called after each answer is sent (or held back), with the request and the answer's status.
    using Observer = std::function<void(const Request&, int status)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // A long-running server keeps no record of its requests.
    void setRecording(bool recording) { recording_ = recording; }

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requestsTo(const QString& path) const;
    // Waits, running the event loop, until count requests have arrived or timeoutMs passed. The
    // default holds on a machine with every core busy; the wait ends when the requests are there.
    bool waitForRequests(int count, int timeoutMs = 60000);
    // Sends every answer that is being held back; returns how many were sent.
    int releaseHeld();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    static QByteArray headOf(const Answer& answer);
    static void send(QTcpSocket* socket, const Answer& answer);
    // An answer on its way: the head is sent once, then the body up to the next pause.
    struct Sending {
        QPointer<QTcpSocket> socket;
        Answer answer;
        bool headSent = false;
        qsizetype bodySent = 0;
    };
    // Sends up to the next pause; true when the answer is complete.
    static bool sendPart(Sending& sending);

    quint16 port_ = 0;
    std::map<QString, std::deque<Answer>> scripted_;
    std::map<QString, std::deque<Answer>> once_;
    std::map<QString, Responder> responders_;
    Responder fallback_;
    Observer observer_;
    bool recording_ = true;
    QList<Request> requests_;
    QList<QPointer<QTcpSocket>> hanging_;
    QList<Sending> held_;
};
