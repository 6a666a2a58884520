/*
 * Forwards each server call to the RemoteApi behind api_, with the outcome arriving through done
 * and not as a return value. No request, callback or result is stored here, so calls do not depend
 * on one another in this layer. The context object travels next to done unchanged. Five methods go
 * to a RemoteApi call of another name, so a search for one name will not find both ends.
 */
#include "home/data/repo/server_repository.h"

#include <utility>

void ServerRepository::loginUser(const QString& password, const QString& username, const QObject* context, Done done) const
{
    // done is moved away here and in the other methods, so it must not be used after the
    // forwarding call.
    api_->loginUser(password, username, context, std::move(done));
}

void ServerRepository::signupUser(
    const UserDetailsEntity& user, const QString& username, const QObject* context, Done done) const
{
    api_->signupUser(user, username, context, std::move(done));
}

void ServerRepository::checkUserName(
    const UserDetailsEntity& user, const QString& username, const QObject* context, Done done) const
{
    api_->checkUserName(user, username, context, std::move(done));
}

void ServerRepository::changePassword(const QString& newPassword, const QObject* context, Done done) const
{
    // Only the new password is passed; neither a user nor the old password is a parameter here.
    api_->changePassword(newPassword, context, std::move(done));
}

void ServerRepository::editUserOnServer(const UserDetailsEntity& user, const QObject* context, RemoteApi::EditDone done) const
{
    api_->editUserOnServer(user, context, std::move(done));
}

void ServerRepository::sendEmailForForgotPassword(const QString& username, const QObject* context, Done done) const
{
    api_->sendEmailForForgotPassword(username, context, std::move(done));
}

void ServerRepository::refreshToken(const QString& notificationToken, const QObject* context, Done done) const
{
    // The token passed on is the one for notifications, not a login token.
    api_->refreshToken(notificationToken, context, std::move(done));
}

void ServerRepository::logoutUser(const QObject* context, Done done) const
{
    api_->logoutUser(context, std::move(done));
}

void ServerRepository::fetchNotificationList(const QString& pageNumber, const QObject* context, Done done) const
{
    api_->fetchNotificationList(pageNumber, context, std::move(done));
}

void ServerRepository::markNotificationAsReadOnServer(const QString& notificationId, const QObject* context, Done done) const
{
    // Same operation under a different word order in RemoteApi.
    api_->markAsReadNotificationOnServer(notificationId, context, std::move(done));
}

void ServerRepository::fetchComplaintList(const QString& pageNumber, const QObject* context, Done done) const
{
    // The page number is text and goes on unchecked, so an empty or non-numeric one is not stopped
    // here.
    api_->fetchComplaintList(pageNumber, context, std::move(done));
}

void ServerRepository::fetchComplaintDetails(const QString& complaintId, const QObject* context, Done done) const
{
    api_->fetchComplaintDetails(complaintId, context, std::move(done));
}

void ServerRepository::cancelComplaint(const QString& complaintId, const QObject* context, Done done) const
{
    api_->cancelComplaint(complaintId, context, std::move(done));
}

void ServerRepository::sendComplaintData(const QString& lessonId, const QString& description, const QString& title,
    const QObject* context, Done done) const
{
    // The description comes before the title. All three texts are QString, so a swap would compile
    // and send them in each other's place.
    api_->postComplaintData(lessonId, description, title, context, std::move(done));
}

void ServerRepository::fetchCurrentLessonProgressListFromServer(
    const QString& pageNumber, const QObject* context, Done done) const
{
    // Takes a page number, while the next method takes a lesson id; both are QString and easy to
    // confuse.
    api_->fetchUserLessonProgressList(pageNumber, context, std::move(done));
}

void ServerRepository::fetchLessonProgressDetailsListFromServer(
    const QString& lessonId, const QObject* context, Done done) const
{
    // Called "attempts" in RemoteApi and "details" here.
    api_->fetchLessonProgressAttemptsListFromServer(lessonId, context, std::move(done));
}

void ServerRepository::getCertificatePath(bool isMasterTest, const QObject* context, Done done) const
{
    // RemoteApi calls the result a URL where this name says path; downloadCertificate below takes
    // a QUrl, not text.
    api_->getCertificateUrl(isMasterTest, context, std::move(done));
}

void ServerRepository::downloadCertificate(
    const QUrl& url, const QString& fileName, const QObject* context, std::function<void(bool saved)> done) const
{
    // The callback receives only whether the file was saved, with no reason for a failure.
    api_->downloadCertificate(url, fileName, context, std::move(done));
}

void ServerRepository::saveCurrentSublessonProgressOnServer(
    const QList<UserProgressTableData>& rows, const QObject* context, Done done) const
{
    // The list goes on as given: an empty one is not held back and a long one is not split.
    api_->saveCurrentSublessonProgressOnServer(rows, context, std::move(done));
}

void ServerRepository::fetchLessonListFromServer(
    const QString& courseLanguage, const QObject* context, RemoteApi::ContentDone done) const
{
    // Uses ContentDone, as does the reference data call below, so a callback of the plain Done
    // type is not what is expected.
    api_->fetchLessonListFromServer(courseLanguage, context, std::move(done));
}

void ServerRepository::fetchOtherMasterDataFromServer(
    const QString& courseLanguage, const QObject* context, RemoteApi::ContentDone done) const
{
    api_->fetchOtherMasterDataFromServer(courseLanguage, context, std::move(done));
}

void ServerRepository::downloadMediaContent(
    const QString& courseLanguage, const QObject* context, RemoteApi::TextDone done) const
{
    // Answers through TextDone, a third callback type next to Done and ContentDone.
    api_->downloadMediaContent(courseLanguage, context, std::move(done));
}
