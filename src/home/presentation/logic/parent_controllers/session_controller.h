#pragma once

#include <QObject>
#include <QString>

#include <functional>

class DioHandler;
struct UseCases;

// The one place where a learner's session ends, whoever ends it: the learner's logout from the
// lesson list, the splash for a learner who is not an individual user, and the server (a 410,
// which the HTTP client reports with sessionEnded()). The local session keys go, and the login
// screen becomes the only screen where one is due.
class SessionController final : public QObject {
    Q_OBJECT
public:
    // Ends the session on the server; calls done whatever the outcome, unless context has gone.
    using ServerLogout = std::function<void(const QObject* context, std::function<void()> done)>;

    explicit SessionController(QObject* parent = nullptr);

    // The program's server logout (upload of the progress rows, session destroy), whose result
    // does not matter here.
    static ServerLogout serverLogoutOf(const UseCases& useCases);

    // Turns every sessionEnded() of the client into onSessionEndedByServer().
    void watch(DioHandler& http);

    // The server logout (when there is one) and then the local one, whatever the server answered
    // or when the call throws (logged with exceptionLog in front); afterwards runs then, unless
    // context has gone by the time the server answers.
    static void logout(const ServerLogout& serverLogout, QObject* context, const QString& exceptionLog,
        std::function<void()> afterwards);
    // Every screen is replaced by the login screen, now.
    static void showLoginOnly();

    // The server has ended the session: the local session ends now; after the current event the
    // login screen replaces every screen. Several ends in one burst give one login screen; without
    // a navigator no screen changes.
    void onSessionEndedByServer();

private:
    bool loginScreenScheduled_ = false;
};
