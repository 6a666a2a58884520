#pragma once

#include "loopback_http/loopback_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>

// The local stand-in for the content server: it answers the routes the program calls with the
// sample course (one folder per course language, each holding lessons.json and
// other_master.json), the media archives (<CODE>.zip), and accounts, sessions and progress kept
// in memory for as long as it runs (contact requests too, each learner seeing only their own). The course language of a content request is its `Locale`
// header; media archive addresses point back at this server over http on 127.0.0.1. A signed-in
// learner's certificate (of the first or the master test) is a small PDF made on request, handed
// out under a signed address on this server, as the real server hands out its own.
class SampleContentServer {
public:
    struct Folders {
        QString course; // <course>/<CODE>/lessons.json, <course>/<CODE>/other_master.json
        QString media; // <media>/<CODE>.zip
    };

    SampleContentServer(LoopbackServer& http, Folders folders);

    // The course languages found in the course folder, in upper case.
    QStringList courseLanguages() const { return courseLanguages_; }

    // The next `count` requests for the lessons are answered with a server error (500), so a
    // failed refresh can be shown and tried.
    void failLessonRequests(int count) { lessonFailures_ = count; }
    // The answers to the requests for the lessons are kept back this long (milliseconds), and a
    // media archive is sent in two halves, each kept back this long, so the waiting states of a
    // refresh and the progress of a download can be heard.
    void holdLessonAnswers(int ms) { lessonHoldMs_ = ms; }
    void holdMediaAnswers(int ms) { mediaHoldMs_ = ms; }

    // The pages of the notifications, the contact requests and the progress are answered that many
    // milliseconds late, so the screens' waiting state can be heard.
    void slowLists(int ms) { slowListsMs_ = ms; }

    // The progress records kept for an account, in the order they came; none for an unknown name.
    QJsonArray progressOf(const QString& username) const;

private:
    struct Account {
        qint64 id = 0;
        QString username;
        QString pin;
        QJsonObject user; // the record the server gives back
    };

    struct LessonName {
        qint64 number = 0;
        QString name;
    };

    using Request = LoopbackServer::Request;
    using Answer = LoopbackServer::Answer;

    // The answer as the lists are answered: late when asked to be.
    Answer late(Answer answer);

    void addAccountRoutes();
    void addContentRoutes();
    void addProgressRoutes();
    void addCertificateRoutes();
    void addComplaintRoutes();

    Answer signUp(const Request& request);
    Answer checkUsername(const Request& request) const;
    Answer logIn(const Request& request);
    Answer refresh(const Request& request);
    Answer logOut(const Request& request);
    Answer saveProgress(const Request& request);
    Answer progressPage(const Request& request) const;
    Answer attemptsOf(const Request& request, qint64 lessonId) const;
    Answer notificationPage(const Request& request) const;
    Answer markNotificationRead(const Request& request, qint64 id);
    // A new notification for the learner, first in the list.
    void notify(qint64 accountId, const QString& title, const QString& description);
    Answer createComplaint(const Request& request);
    Answer complaintPage(const Request& request) const;
    Answer complaintDetails(const Request& request, qint64 id) const;
    Answer cancelComplaint(const Request& request, qint64 id);
    Answer courseFile(const Request& request, const QString& fileName) const;
    // The answer, kept back for ms milliseconds when that is above 0, and each of its parts (those
    // after its pauses) as long again.
    Answer heldFor(Answer answer, int ms);
    Answer archiveAddress(const Request& request) const;
    Answer certificateAddress(const Request& request);
    Answer certificateFile(const Request& request) const;
    // A one-page PDF naming the learner and the test.
    static QByteArray certificatePdf(const QString& learnerName, bool isMaster);

    // The account of the request's bearer token, or nothing.
    const Account* accountOf(const Request& request) const;
    QString newToken(qint64 accountId);
    QStringList usernameSuggestions(const QString& username) const;
    static QString courseLanguageOf(const Request& request);

    LoopbackServer& http_;
    Folders folders_;
    QStringList courseLanguages_;
    QHash<QString, QHash<qint64, LessonName>> lessonNames_; // course language -> lesson id -> number, name
    std::map<QString, Account> accounts_; // by username, compared in lower case
    QHash<QString, qint64> tokens_; // bearer token -> account id
    QHash<qint64, QJsonArray> progress_; // account id -> progress rows as uploaded
    QHash<qint64, QJsonArray> notifications_; // account id -> notifications, newest first
    qint64 notificationCounter_ = 0;
    QHash<qint64, QJsonArray> complaints_; // account id -> contact requests, newest first
    qint64 complaintCounter_ = 0;
    struct Certificate {
        QString learnerName;
        bool isMaster = false;
    };
    QHash<QString, Certificate> certificates_; // signature of a handed-out address -> its certificate
    qint64 nextAccountId_ = 1;
    int lessonFailures_ = 0;
    int lessonHoldMs_ = 0;
    int mediaHoldMs_ = 0;
    int slowListsMs_ = 0;
    quint64 tokenCounter_ = 0;
};
