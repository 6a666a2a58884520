/*
 * Serves HTTP on the local host with prepared or computed answers. Each request is copied into a
 * plain record, looked up by method and path, and answered by the first source that has something:
 * one-time answers, scripted ones, a responder, the fallback, then a plain 404. Ordinary answers
 * are written at once and the connection is closed. Held or paused ones wait in a list that each
 * release moves on by one part. Nothing here is locked, so calls belong on the thread whose event
 * loop serves the requests.
 */
#include "loopback_http/loopback_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {
QString key(const QString& method, const QString& path)
{
    // Only the method's case is evened out: "get" and "/a" give "GET /a", while "/A" stays a
    // different key.
    return method.toUpper() + u' ' + path;
}

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}
}

QByteArray LoopbackServer::Request::header(const QByteArray& name) const
{
    // When a header is repeated, the first one sent wins.
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool LoopbackServer::Request::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers.begin(), headers.end(),
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

LoopbackServer::Answer LoopbackServer::Answer::json(const QJsonValue& value, int status)
{
    Answer a;
    a.status = status;
    // A value that is neither array nor object, such as a string or a number, becomes an empty
    // object, so the body is {}.
    a.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return a;
}

LoopbackServer::Answer LoopbackServer::Answer::hanging()
{
    Answer a;
    a.hang = true;
    return a;
}

LoopbackServer::Answer LoopbackServer::Answer::held(Answer answer)
{
    answer.hold = true;
    return answer;
}

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer()
{
    // The pointers turn null when a socket is deleted elsewhere, hence the check before each
    // abort.
    for (const auto& socket : hanging_)
        if (socket)
            socket->abort();
    for (const auto& sending : held_)
        if (sending.socket)
            sending.socket->abort();
}

bool LoopbackServer::start(quint16 port)
{
    port_ = listen(QHostAddress::LocalHost, port);
    return port_ != 0;
}

QUrl LoopbackServer::url(const QString& path) const
{
    // The port is filled in before the path, so a sequence such as %20 in the path is not taken
    // for a place marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

QUrl LoopbackServer::refusedUrl()
{
    // Take a free port and give it back at once: nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The port must be read before close(), after which it reads as 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void LoopbackServer::answer(const QString& method, const QString& path, Answer answer)
{
    scripted_[key(method, path)].push_back(std::move(answer));
}

void LoopbackServer::answerOnce(const QString& method, const QString& path, Answer answer)
{
    once_[key(method, path)].push_back(std::move(answer));
}

void LoopbackServer::respond(const QString& method, const QString& path, Responder responder)
{
    // A second call for the same key replaces the responder, whereas answer() and answerOnce() add
    // to a queue.
    responders_[key(method, path)] = std::move(responder);
}

QList<LoopbackServer::Request> LoopbackServer::requestsTo(const QString& path) const
{
    QList<Request> found;
    for (const auto& r : requests_)
        if (r.path == path)
            found << r;
    return found;
}

bool LoopbackServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The count covers every request recorded so far, not just those since the call. With
    // recording off it does not grow, and the wait runs to its timeout.
    while (requests_.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return requests_.size() >= count;
}

int LoopbackServer::releaseHeld()
{
    int sent = 0;
    // The list is emptied first, so unfinished answers can be put back without changing the list
    // being walked. Those whose socket is gone are dropped uncounted.
    auto held = std::exchange(held_, {});
    for (auto& sending : held) {
        if (!sending.socket)
            continue;
        ++sent;
        if (!sendPart(sending))
            held_.append(sending);
    }
    return sent;
}

bool LoopbackServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    Request r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    r.query = request.query();
    r.headers = request.headers();
    r.body = request.body();
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
    if (error.error == QJsonParseError::NoError)
        r.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    if (recording_)
        requests_ << r;

    const QString k = key(r.method, r.path);
    Answer answer;
    if (auto o = once_.find(k); o != once_.end() && !o->second.empty()) {
        answer = o->second.front();
        o->second.pop_front();
    } else if (auto s = scripted_.find(k); s != scripted_.end() && !s->second.empty()) {
        // The last answer stays in the queue: with A and B scripted, three requests get A, B, B. A
        // responder for the same key is therefore not reached once anything is scripted.
        answer = s->second.front();
        if (s->second.size() > 1)
            s->second.pop_front();
    } else if (auto f = responders_.find(k); f != responders_.end()) {
        answer = f->second(r);
    } else if (fallback_) {
        answer = fallback_(r);
    } else {
        answer.status = 404;
        answer.body = R"({"message":"not found"})";
    }
    if (observer_)
        observer_(r, answer.status);
    if (answer.hang) {
        hanging_ << socket;
        return true;
    }
    if (answer.hold || !answer.pauseAt.isEmpty() || answer.closeAt >= 0) {
        Sending sending {socket, answer};
        // A held answer is stored before even its head is written; a paused one sends its first
        // part now and is stored only if more remains.
        if (answer.hold || !sendPart(sending))
            held_.append(sending);
        return true;
    }
    send(socket, answer);
    return true;
}

void LoopbackServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    Answer a;
    a.status = 404;
    send(socket, a);
}

bool LoopbackServer::sendPart(Sending& sending)
{
    const Answer& answer = sending.answer;
    if (!sending.headSent) {
        sending.socket->write(headOf(answer));
        sending.headSent = true;
    }
    const qsizetype end = answer.closeAt >= 0 ? std::min(answer.closeAt, answer.body.size()) : answer.body.size();
    qsizetype until = end;
    // Relies on ascending offsets. A 10-byte body with pauses at 4 and 7 goes out as 4, 3 and 3
    // bytes over three calls; with closeAt 6 it goes out as 4 and 2, then closes. A pause at 0 has
    // no effect.
    for (const qsizetype pause : answer.pauseAt)
        if (pause > sending.bodySent && pause < until) {
            until = pause;
            break;
        }
    sending.socket->write(answer.body.mid(sending.bodySent, until - sending.bodySent));
    sending.socket->flush();
    sending.bodySent = until;
    if (until < end)
        return false;
    sending.socket->disconnectFromHost();
    return true;
}

QByteArray LoopbackServer::headOf(const Answer& answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    // Without an override the whole body's length is announced, even when closeAt will cut it
    // short.
    if (answer.announcesLength)
        head += "Content-Length: " + QByteArray::number(answer.announcedLength.value_or(answer.body.size())) + "\r\n";
    for (const auto& [k, v] : answer.headers)
        head += k + ": " + v + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

void LoopbackServer::send(QTcpSocket* socket, const Answer& answer)
{
    socket->write(headOf(answer) + answer.body);
    // Qt closes the connection only after the pending bytes are written.
    socket->disconnectFromHost();
}
