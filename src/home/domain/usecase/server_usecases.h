/*
 * Binds each server operation to a use-case type of its own at compile time. The member pointer is
 * the template argument, so two operations with the same signature still give different types and
 * cannot be swapped by mistake where a use case is passed. A call goes from `call` through
 * std::invoke straight to the repository method; nothing is returned, and results reach the caller
 * through the callback it passed.
 */
#pragma once

#include "home/data/repo/server_repository.h"

#include <functional>
#include <utility>

// A use case of a server call: one repository, one operation. `call` takes the operation's
// arguments (ending with the context object and the callback of the result) and passes them on
// unchanged.
template <auto Operation>
class ServerUsecase {
public:
    // Takes the repository by value and keeps it, so the use case holds no reference to the
    // caller's object.
    explicit ServerUsecase(ServerRepository repository)
        : repository_(repository)
    {
    }

    // The constraint rejects arguments the operation cannot take at the call site. It tests
    // against a const repository, so an operation that is not a const method cannot be bound here.
    template <typename... Args>
        requires std::invocable<decltype(Operation), const ServerRepository&, Args...>
    void call(Args&&... args) const
    {
        // Forwarding keeps rvalues as rvalues, so a move-only argument can be handed on. A value
        // the operation returns is dropped.
        std::invoke(Operation, repository_, std::forward<Args>(args)...);
    }

private:
    ServerRepository repository_;
};

using LoginUserUsecase = ServerUsecase<&ServerRepository::loginUser>;
using SignupUserUsecase = ServerUsecase<&ServerRepository::signupUser>;
using UserNameCheckUsercase = ServerUsecase<&ServerRepository::checkUserName>;
using ChangePasswordUsecase = ServerUsecase<&ServerRepository::changePassword>;
using EditUserOnServerUseCase = ServerUsecase<&ServerRepository::editUserOnServer>;
using ForgotPasswordUsecase = ServerUsecase<&ServerRepository::sendEmailForForgotPassword>;
using RefreshTokenUsecase = ServerUsecase<&ServerRepository::refreshToken>;
using LogoutUserUsecase = ServerUsecase<&ServerRepository::logoutUser>;
using FetchNotificationListUsecase = ServerUsecase<&ServerRepository::fetchNotificationList>;
using MarkNotificationReadUsecase = ServerUsecase<&ServerRepository::markNotificationAsReadOnServer>;
using ContactDolmetStatusListUsecase = ServerUsecase<&ServerRepository::fetchComplaintList>;
using ContactDolmetDetailsCase = ServerUsecase<&ServerRepository::fetchComplaintDetails>;
using ContactDolmetCancelCase = ServerUsecase<&ServerRepository::cancelComplaint>;
using ContactDolmetUsercase = ServerUsecase<&ServerRepository::sendComplaintData>;
using UserLessonProgressStatusListUsecase = ServerUsecase<&ServerRepository::fetchCurrentLessonProgressListFromServer>;
using UserLessonProgressDetailsUsecase = ServerUsecase<&ServerRepository::fetchLessonProgressDetailsListFromServer>;
using GetCertificateUsecase = ServerUsecase<&ServerRepository::getCertificatePath>;
using DownloadCertificateUsecase = ServerUsecase<&ServerRepository::downloadCertificate>;
using SaveCurrentUserProgressOnServerUseCase = ServerUsecase<&ServerRepository::saveCurrentSublessonProgressOnServer>;
// The two content downloads deliver the body's JSON object; the caller parses it with the content
// model's fromJson.
using FetchLessonDataFromServerUsecase = ServerUsecase<&ServerRepository::fetchLessonListFromServer>;
using FetchOtherMasterDataUsecase = ServerUsecase<&ServerRepository::fetchOtherMasterDataFromServer>;
using DownloadMediaContentUsecase = ServerUsecase<&ServerRepository::downloadMediaContent>;
