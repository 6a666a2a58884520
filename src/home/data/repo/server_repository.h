/*
 * Declares the server calls as const methods that answer through a callback. The object holds just
 * a pointer to a RemoteApi it does not own, so that RemoteApi must outlive it, and copies talk to
 * the same one. Most calls share the callback type Done; the exceptions name theirs in the
 * signature.
 */
#pragma once

#include "home/data/datasource/remote_api.h"

// The repository operations of the server calls: each passes its arguments unchanged to the call
// it names and its result back unchanged.
class ServerRepository {
public:
    // Taking a reference rules out a null argument and a temporary; its address is kept, so the
    // repository stays copyable and assignable.
    explicit ServerRepository(RemoteApi& api)
        : api_(&api)
    {
    }

    using Done = RemoteApi::Done;

    // The password comes first, then the user name; swapped QStrings would compile.
    void loginUser(const QString& password, const QString& username, const QObject* context, Done done) const;
    void signupUser(const UserDetailsEntity& user, const QString& username, const QObject* context, Done done) const;
    void checkUserName(const UserDetailsEntity& user, const QString& username, const QObject* context, Done done) const;
    void changePassword(const QString& newPassword, const QObject* context, Done done) const;
    // Has its own callback type and, unlike the two calls above that take a user, no separate user
    // name.
    void editUserOnServer(const UserDetailsEntity& user, const QObject* context, RemoteApi::EditDone done) const;
    void sendEmailForForgotPassword(const QString& username, const QObject* context, Done done) const;
    void refreshToken(const QString& notificationToken, const QObject* context, Done done) const;
    void logoutUser(const QObject* context, Done done) const;

    void fetchNotificationList(const QString& pageNumber, const QObject* context, Done done) const;
    void markNotificationAsReadOnServer(const QString& notificationId, const QObject* context, Done done) const;
    void fetchComplaintList(const QString& pageNumber, const QObject* context, Done done) const;
    void fetchComplaintDetails(const QString& complaintId, const QObject* context, Done done) const;
    void cancelComplaint(const QString& complaintId, const QObject* context, Done done) const;
    void sendComplaintData(const QString& lessonId, const QString& description, const QString& title,
        const QObject* context, Done done) const;
    void fetchCurrentLessonProgressListFromServer(const QString& pageNumber, const QObject* context, Done done) const;
    void fetchLessonProgressDetailsListFromServer(const QString& lessonId, const QObject* context, Done done) const;
    void getCertificatePath(bool isMasterTest, const QObject* context, Done done) const;
    // Needs a QUrl, so an address held as text has to be converted by the caller first.
    void downloadCertificate(
        const QUrl& url, const QString& fileName, const QObject* context, std::function<void(bool saved)> done) const;
    // Takes stored progress rows as they are, with no conversion by the caller.
    void saveCurrentSublessonProgressOnServer(
        const QList<UserProgressTableData>& rows, const QObject* context, Done done) const;

    void fetchLessonListFromServer(const QString& courseLanguage, const QObject* context, RemoteApi::ContentDone done) const;
    void fetchOtherMasterDataFromServer(
        const QString& courseLanguage, const QObject* context, RemoteApi::ContentDone done) const;
    void downloadMediaContent(const QString& courseLanguage, const QObject* context, RemoteApi::TextDone done) const;

private:
    // The methods are const because they only read this pointer; that says nothing about whether
    // the RemoteApi changes.
    RemoteApi* api_;
};
