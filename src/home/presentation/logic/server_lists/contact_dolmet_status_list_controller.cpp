/*
 * Connects a paged list of contact requests to the server and to navigation. The list gets two
 * functions, one that asks for a page and one that turns the answer into items and a total; the
 * first load starts in the constructor. Both ways of opening a screen first check that this list
 * is on top, and both pass the closing result to reloadAfter, which decides whether to load again.
 */
#include "home/presentation/logic/server_lists/contact_dolmet_status_list_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/route_names.h"
#include "home/domain/usecase/use_cases.h"

ContactDolmetStatusListController::ContactDolmetStatusListController(const UseCases& useCases, QObject* parent)
    : QObject(parent)
    , list_(
          [server = useCases.contactDolmetStatusList](
              const QString& page, const QObject* context, std::function<void(const APIResponse&)> done) {
              // The use case was copied into this function, which therefore needs no reference to
              // useCases later.
              server.call(page, context, std::move(done));
          },
          [](const QJsonObject& data) {
              const auto model = ContactDolmetStatusListModel::fromJson(data);
              return PagedList<ContactDolmetDetailsModel>::Page {model.complaints, model.totalCount};
          })
{
    list_.fetchComplaintStatusListFromServer();
}

bool ContactDolmetStatusListController::isTopMost() const
{
    const Navigator& navigator = *Platform::current().navigator;
    const QStringList stack = navigator.routeStack();
    // The check for an empty stack must come before last(), which may not be called on an empty
    // list.
    return !navigator.hasDialog() && !stack.isEmpty() && stack.last() == RouteNames::contactDolmetStatusList;
}

void ContactDolmetStatusListController::reloadAfter(const QVariant& result)
{
    // The back action closes a screen without a result: nothing changed.
    if (result.isValid())
        list_.refreshDataAfterPop();
}

void ContactDolmetStatusListController::navigateToContactDolmetScreen()
{
    if (!isTopMost())
        return;
    Platform::current().navigator->push(
        Route(RouteNames::contactDolmet), this, [this](const QVariant& result) { reloadAfter(result); });
}

void ContactDolmetStatusListController::onTicketTapped(int index)
{
    if (!isTopMost())
        return;
    const auto& items = list_.state().items;
    if (!items)
        return;
    // Rows count from 0: with ten items shown, index 9 is the last accepted and 10 is only logged.
    if (index < 0 || index >= items->size()) {
        Log::write(QStringLiteral("An unknown error occurred ") + QStringLiteral("no request at row %1").arg(index));
        return;
    }
    Platform::current().navigator->push(
        Routes::contactDolmetDetails(items->at(index).id), this, [this](const QVariant& result) { reloadAfter(result); });
}

QString ContactDolmetStatusListController::ticketHeading(const ContactDolmetDetailsModel& request)
{
    return u'#' + request.uniqueId + QStringLiteral(" \n \n ") + request.title;
}

QString ContactDolmetStatusListController::createdOnDate(const QDateTime& createdAt)
{
    // Nothing is padded with zeros: 31 December 2023 gives "12/ 31/2023". An invalid date gives
    // zeros for all three numbers.
    const QDate day = createdAt.date();
    return QStringLiteral("%1/ %2/%3").arg(day.month()).arg(day.day()).arg(day.year());
}
