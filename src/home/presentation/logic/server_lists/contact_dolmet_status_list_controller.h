#pragma once

#include "home/data/model/server_list_models.h"
#include "home/presentation/logic/server_lists/paged_list.h"

#include <QDateTime>

struct UseCases;

// The contact requests the learner has sent, ten a page. A new request is made on the form above
// this list, an existing one is opened in its details; when either closes with a result (a request
// was sent or cancelled) the list is loaded again from page 1.
class ContactDolmetStatusListController : public QObject {
    Q_OBJECT
public:
    ContactDolmetStatusListController(const UseCases& useCases, QObject* parent = nullptr);

    PagedList<ContactDolmetDetailsModel>& list() { return list_; }

    // "Create Request": the new-request form.
    void navigateToContactDolmetScreen();
    // The details of the request at index of the shown items; ignored while a dialog or another
    // screen is above the list.
    void onTicketTapped(int index);

    // "#R12 \n \n App  related issue": the number and the reason, as a row shows them.
    static QString ticketHeading(const ContactDolmetDetailsModel& request);
    // "3/ 5/2024" for 5 March 2024: the month first, the day as the server wrote it.
    static QString createdOnDate(const QDateTime& createdAt);

private:
    bool isTopMost() const;
    void reloadAfter(const QVariant& result);

    PagedList<ContactDolmetDetailsModel> list_;
};
