#pragma once

#include <QObject>
#include <QString>

#include <functional>

class DioHandler;
class SpokenAlert;
class SetAsideProgressForNextLoginUsecase;
class SetAsideProgressUsecase;
struct UseCases;

// The one place where a learner's session ends, whoever ends it: the learner's logout from the
// lesson list, the splash for a learner who is not an individual user, the server (a 410, which
// the HTTP client reports with sessionEnded()), and the start of a program that finds a learner
// without an access token. The server logout (RemoteApi::logoutUser) has set aside what the server
// did not accept as the learner's pending progress; then the local session keys go, and the login
// screen becomes the only screen where one is due.
class SessionController final : public QObject {
    Q_OBJECT
public:
    // Ends the session on the server; calls done whatever the outcome, unless context has gone.
    using ServerLogout = std::function<void(const QObject* context, std::function<void()> done)>;

    // Said over the login screen when the server has ended the session.
    static const QString sessionEndedMessage;

    explicit SessionController(QObject* parent = nullptr);

    // The program's server logout (upload of the progress rows, session destroy), whose result
    // does not matter here.
    static ServerLogout serverLogoutOf(const UseCases& useCases);

    // Turns every sessionEnded() of the client into onSessionEndedByServer().
    void watch(DioHandler& http);

    // The server logout (when there is one) and then the local one, whatever the server answered
    // or when the call throws (logged with exceptionLog in front); afterwards runs then, unless
    // context has gone by the time the server answers. The server logout forgets the session
    // before anything else and marks the logout unfinished until the local one has ended: the
    // splash of a start after a logout cut short (the program closed meanwhile) finishes it.
    static void logout(const ServerLogout& serverLogout, QObject* context, const QString& exceptionLog,
        std::function<void()> afterwards);
    // Every screen is replaced by the login screen, now.
    static void showLoginOnly();

    // At start, before the first screen. A learner stored without an access token (a credential
    // store that kept it for the last run only, or lost it, or a logout whose record the
    // preferences refused) would look signed in while every call went out as "Bearer null": the
    // session ends here, locally, the progress rows set aside as that learner's, so the splash
    // opens the login screen. A token stored without a learner is forgotten; one stored for another
    // learner than the one stored signs nobody in. Rows found while no learner is stored (left by
    // an earlier version) are set aside as nobody's. A logout cut short is left to the splash. True
    // when a session was ended.
    static bool endSessionWithoutToken(const SetAsideProgressUsecase& setAsideProgress);
    // At start, instead of the above, when the preferences file was found damaged and moved aside:
    // the rows in the table are the progress of the learner who was signed in, whose id went with
    // the file. They are kept for the next login, which sends them as its own; how many.
    static int keepProgressOfLostLearner(const SetAsideProgressForNextLoginUsecase& setAsideForNextLogin);

    // The server has ended the session: the local session ends now; after the current event the
    // login screen replaces every screen and an alert over it says why (sessionEndedMessage).
    // Several ends in one burst give one login screen and one alert; without a navigator no screen
    // changes.
    void onSessionEndedByServer();

private:
    SpokenAlert* alert_; // a child
    bool loginScreenScheduled_ = false;
    bool alertShown_ = false;
};
