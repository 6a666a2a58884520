#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class Preferences;
class SecretStore;

// The reinforcement texts and their recordings of one course language, as the shared lists hold them.
struct ReinforcementLists {
    QStringList initialText;
    QStringList finalText;
    QStringList initialAudio;
    QStringList finalAudio;

    bool operator==(const ReinforcementLists&) const = default;
};

// A session as its logout took it over: whose it was and the token its last calls carry.
struct EndingSession {
    std::optional<qint64> learner;
    std::optional<QString> token;
};

// Typed access to the preferences that survive a restart, and the session rules. Holds no state
// of its own: construct one wherever needed. The access token lives in the OS credential store,
// never in the plain preferences file.
class LocalSfStorage {
public:
    // On the current platform's preferences and credential store.
    LocalSfStorage();
    LocalSfStorage(Preferences& preferences, SecretStore& secrets);

    static const QString currentCourseLanguageKey;
    static const QString userIdKey;
    static const QString userObjectKey;
    static const QString accessTokenKey;
    // Whose the stored token is, beside it in the credential store.
    static const QString tokenLearnerKey;
    static const QString fcmTokenKey;
    static const QString fontSizeKey;
    static const QString foregroundColorKey;
    static const QString backgroundColorKey;
    static const QString deleteKeyRowPositionKey;
    static const QString backslashKeyRowPositionKey;
    static const QString progressOnServerKey;
    static const QString progressLeftInTableKey;
    static const QString logoutUnfinishedKey;
    static const QString logoutLearnerKey;

    static constexpr double defaultFontSize = 26.0;
    static const QString defaultForegroundColor;
    static const QString defaultBackgroundColor;

    std::optional<QString> getCurrentCourseLanguage() const;
    void changeCourseLanguage(const QString& courseLanguageCode);

    // A session is live exactly when a user id is stored.
    bool isUserSessionLive() const;
    std::optional<qint64> fetchCurrentActiveUserId() const;

    // After a successful login: stores `data`.`user` (without the PIN and the secret answer) and its
    // integer `id`. False, with no user id stored, when the body holds no integer id.
    bool createUserSession(const QJsonObject& loginBody);
    // After a profile update: replaces the stored user record by `data`.`user`, without the PIN and
    // the secret answer. A body without a user record changes nothing and gives false.
    bool updateUserData(const QJsonObject& profileUpdateBody);
    // The stored user record; nothing when none is stored or the text is not a JSON object.
    std::optional<QJsonObject> getUserObject() const;
    // Removes the user record, the tokens, the user id and the mark of a logout under way, in one
    // write of the preferences. Course language, theme, key rows and reinforcement lists stay. True
    // when no session is live afterwards.
    bool terminateUserSession();

    // A logout begins: before any step of it that can fail or wait, the session is forgotten. The
    // token leaves the credential store (and memory) first, which does not share the disk of the
    // preferences; then one write of the preferences removes the learner (no session is live from
    // here on) and marks the logout unfinished for that learner, so a start that finds the mark
    // finishes it for them before anyone is signed in. Whichever of the two stores takes its part,
    // the next start signs nobody in. Gives what the logout's own calls need; a logout finished
    // at a start takes the learner of its mark.
    EndingSession beginLogout();
    // A logout has begun and has not ended the local session yet.
    bool isLogoutUnfinished() const;
    // Whose it is: the learner of the mark, or the stored one (a mark of an earlier version).
    std::optional<qint64> unfinishedLogoutLearner() const;

    std::optional<QString> getAccessToken();
    // A renewed token keeps its learner; a login's names the learner it is for.
    void setAccessToken(const QString& token, std::optional<qint64> learner = std::nullopt);
    // Whether the stored token may sign in the stored learner: it was stored for them (or by an
    // earlier version, which did not say for whom). A token stored for a learner whose login the
    // preferences refused is not the stored learner's.
    bool tokenIsTheStoredLearners() const;
    void setFcmToken(const QString& token);

    void setFontSize(double size);
    std::optional<double> getFontSize() const;
    void setForegroundColor(const QString& colorName);
    std::optional<QString> getForegroundColor() const;
    void setBackgroundColor(const QString& colorName);
    std::optional<QString> getBackgroundColor() const;
    // Unless all three theme keys exist, stores all three defaults.
    void setThemeIfEmpty();

    void setDubiousKeys(int backslashKeyRow, int deleteKeyRow);
    std::optional<int> getBackSlashKeyRowPosition() const;
    std::optional<int> getDeleteKeyRowPosition() const;

    // The progress rows that the server has taken while they stay in the local table (the progress
    // store names each row in its own way).
    QStringList getProgressRowsOnServer() const;
    void setProgressRowsOnServer(const QStringList& marks);
    // The progress rows that stay in the local table only because it would not delete them, each
    // with the one they are kept for (see HomeRemoteDatasource::setAsideProgress).
    QStringList getProgressRowsLeftInTable() const;
    void setProgressRowsLeftInTable(const QStringList& entries);

    // Whether everything set so far reaches the next run (the preferences' disk took it).
    bool isSaved() const;
    // Whose the table's rows are to the next start, as the preferences on disk say: the learner of
    // an unfinished logout, else the one stored; nobody known without either.
    std::optional<qint64> learnerTheNextStartFinds() const;

    void saveReinforcementData(const QString& courseLanguageCode, const ReinforcementLists& lists);
    // An absent list reads as empty. Logs what was read.
    ReinforcementLists loadReinforcementData(const QString& courseLanguageCode) const;

    // The four keys of a course language: the code trimmed and lower-cased, after each prefix.
    static QStringList reinforcementKeys(const QString& courseLanguageCode);

private:
    // A token left in the plain preferences by an earlier version goes into the credential store.
    void moveAccessTokenOutOfPreferences();
    void storeUserRecord(const QJsonObject& body);
    // An empty list is no key.
    void setListOrRemove(const QString& key, const QStringList& list);

    Preferences& preferences_;
    SecretStore& secrets_;
};
